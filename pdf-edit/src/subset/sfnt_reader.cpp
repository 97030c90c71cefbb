// Reading the table directory of a face.
//
// Checked:   the collection header and the face's offset; the sfnt version
//            (TrueType, 'true' or 'OTTO'); the directory and every table lie
//            inside the file; no tag appears twice; non-empty tables do not
//            overlap (a face whose tables share bytes was not written by a
//            font tool, and copying it would hide the damage).
// Tolerated: table checksums are not verified (they are recomputed on
//            writing); records need not be sorted.
// Bounded:   the directory has at most 65535 records, each of which must fit
//            in the file, so the work is linear in the input.
#include "subset/sfnt_reader.hpp"

#include <algorithm>

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::size_t kDirectoryHeader = 12;
constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kCollectionHeader = 12;

bool fits(std::string_view file, std::uint64_t offset, std::uint64_t length) {
    return offset <= file.size() && length <= file.size() - offset;
}

bool known_version(std::uint32_t version) {
    return version == kTrueTypeVersion || version == make_tag("true") || version == make_tag("OTTO");
}

std::optional<std::uint32_t> directory_offset(std::string_view file, std::uint32_t face_index) {
    if (!fits(file, 0, 4)) return std::nullopt;
    if (read_u32(file, 0) != make_tag("ttcf")) {
        if (face_index != 0) return std::nullopt;
        return 0;
    }
    if (!fits(file, 0, kCollectionHeader)) return std::nullopt;
    const std::uint32_t faces = read_u32(file, 8);
    if (face_index >= faces) return std::nullopt;
    const std::uint64_t entry = kCollectionHeader + std::uint64_t{face_index} * 4;
    if (!fits(file, entry, 4)) return std::nullopt;
    return read_u32(file, entry);
}

bool tables_disjoint(std::vector<TableRecord> records) {
    std::sort(records.begin(), records.end(), [](const TableRecord& a, const TableRecord& b) { return a.tag < b.tag; });
    if (std::adjacent_find(records.begin(), records.end(),
                           [](const TableRecord& a, const TableRecord& b) { return a.tag == b.tag; }) != records.end())
        return false;
    std::erase_if(records, [](const TableRecord& r) { return r.length == 0; });
    std::sort(records.begin(), records.end(),
              [](const TableRecord& a, const TableRecord& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (std::uint64_t{records[i - 1].offset} + records[i - 1].length > records[i].offset) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> SfntFace::table(std::uint32_t tag) const {
    for (const TableRecord& record : tables) {
        if (record.tag == tag) return file.substr(record.offset, record.length);
    }
    return std::nullopt;
}

std::optional<SfntFace> read_sfnt_face(std::string_view file, std::uint32_t face_index) {
    const auto start = directory_offset(file, face_index);
    if (!start || !fits(file, *start, kDirectoryHeader)) return std::nullopt;
    SfntFace face;
    face.file = file;
    face.version = read_u32(file, *start);
    if (!known_version(face.version)) return std::nullopt;
    const std::uint16_t count = read_u16(file, *start + 4);
    if (!fits(file, std::uint64_t{*start} + kDirectoryHeader, std::uint64_t{count} * kRecordSize)) return std::nullopt;
    face.tables.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t at = *start + kDirectoryHeader + std::size_t{i} * kRecordSize;
        TableRecord record{read_u32(file, at), read_u32(file, at + 8), read_u32(file, at + 12)};
        if (!fits(file, record.offset, record.length)) return std::nullopt;
        face.tables.push_back(record);
    }
    if (!tables_disjoint(face.tables)) return std::nullopt;
    return face;
}

}  // namespace deckforge::edit
