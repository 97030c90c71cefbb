/*
 * Wraps FreeType for the face code: a shared library handle, faces opened from in-memory bytes,
 * raw table reads, big-endian readers, choice of a Unicode cmap, and decoding of name records into
 * UTF-8. Each Face keeps the library pointer and the bytes it was opened from. FreeType reads a
 * memory face in place, so both must outlive the FT_Face, and the destructor frees the face before
 * they go. Opening retries once with a patched copy when a face fails only because its unitsPerEm
 * is zero.
 */
#include "faces/freetype.hpp"

#include <array>
#include <utility>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

#include "utf8.hpp"

namespace deckforge::typeset::ft {
namespace {

// FreeType reads bits 16 and up of a face index as a named instance of a
// variable font; those are never faces of their own here.
constexpr std::uint32_t kMaxFaceIndex = 0xFFFF;

// A name record longer than this is damage, not a family or PostScript name.
constexpr FT_UInt kMaxNameBytes = 1024;

// UTF-16BE to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string from_utf16be(const FT_Byte* data, FT_UInt length) {
    std::string out;
    // A trailing odd byte is ignored.
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        char32_t unit = static_cast<char32_t>(data[i] << 8 | data[i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < length) {
            const char32_t low = static_cast<char32_t>(data[i + 2] << 8 | data[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example, the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // This is reached by a low surrogate on its own, or by a high surrogate that has no valid
        // low unit after it.
        if (unit >= 0xD800 && unit < 0xE000) unit = 0xFFFD;
        append_utf8(out, unit);
    }
    return out;
}

std::optional<std::string> from_ascii(const FT_Byte* data, FT_UInt length) {
    std::string out;
    for (FT_UInt i = 0; i < length; ++i) {
        // One byte at 0x80 or above rejects the whole string, and name_records then drops the
        // record.
        if (data[i] >= 0x80) return std::nullopt;
        out += static_cast<char>(data[i]);
    }
    return out;
}

}  // namespace

std::shared_ptr<Library> Library::create() {
    FT_Library library = nullptr;
    // Callers get null when FreeType cannot start. Face::open refuses a null library.
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    return std::shared_ptr<Library>(new Library(library));
}

Library::~Library() { FT_Done_FreeType(library_); }

namespace {

// FT_OPEN_MEMORY makes FreeType read from the caller's buffer without copying, so `bytes` must
// stay alive as long as the face does.
FT_Face open_face(FT_Library library, const FontBytes& bytes, std::uint32_t index) {
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = reinterpret_cast<const FT_Byte*>(bytes.view().data());
    args.memory_size = static_cast<FT_Long>(bytes.size());
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, static_cast<FT_Long>(index), &face) != 0) return nullptr;
    return face;
}

// Where the face's head.unitsPerEm lies in the file, read from the table
// directory (of the collection's face when the file is a collection).
std::optional<std::size_t> units_per_em_offset(std::string_view bytes, std::uint32_t index) {
    std::size_t directory = 0;
    // In a collection, the low half of numFonts is read at 10, and face `index`'s table directory
    // offset is read as two 16-bit halves at 12 + 4 * index. For example, index 1 reads bytes 16
    // to 19.
    if (bytes.substr(0, 4) == "ttcf") {
        const auto count = read_u16(bytes, 10);
        const auto high = read_u16(bytes, 12 + 4 * std::size_t{index});
        const auto low = read_u16(bytes, 14 + 4 * std::size_t{index});
        if (!count || index >= *count || !high || !low) return std::nullopt;
        directory = std::size_t{*high} << 16 | *low;
    } else if (index != 0) {
        return std::nullopt;
    }
    // numTables is at offset 4 of the directory, and the 16-byte table records start at offset 12.
    const auto tables = read_u16(bytes, directory + 4);
    if (!tables) return std::nullopt;
    for (std::size_t i = 0; i < *tables; ++i) {
        const std::size_t record = directory + 12 + 16 * i;
        if (record + 16 > bytes.size()) return std::nullopt;
        if (bytes.substr(record, 4) != "head") continue;
        // The record bound checked above guarantees that both halves of the head offset can be
        // read.
        const std::size_t at = std::size_t{*read_u16(bytes, record + 8)} << 16 | *read_u16(bytes, record + 10);
        // head must hold at least 20 bytes from its start, because unitsPerEm is the 16-bit field
        // at offset 18.
        if (at > bytes.size() || bytes.size() - at < 20) return std::nullopt;
        return at + 18;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Face> Face::open(std::shared_ptr<Library> library, FontBytes bytes, std::uint32_t index) {
    // An index above 0xFFFF is refused before FreeType could read its high bits as a named
    // instance.
    if (library == nullptr || index > kMaxFaceIndex || bytes.empty()) return std::nullopt;
    if (FT_Face face = open_face(library->get(), bytes, index)) return Face(std::move(library), std::move(bytes), face);
    const auto at = units_per_em_offset(bytes.view(), index);
    // The retry happens only when unitsPerEm reads exactly 0. Any other failure is final.
    if (!at || read_u16(bytes.view(), *at) != 0) return std::nullopt;
    std::string copy(bytes.view());
    // Writes 1000 big-endian (bytes 0x03 0xE8) into a private copy, leaving the caller's bytes
    // untouched.
    copy[*at] = static_cast<char>(1000 >> 8);
    copy[*at + 1] = static_cast<char>(1000 & 0xFF);
    auto patched = FontBytes::owned(std::move(copy));
    FT_Face face = open_face(library->get(), patched, index);
    if (face == nullptr) return std::nullopt;
    // The face keeps the patched copy, since FreeType reads from it.
    Face result(std::move(library), std::move(patched), face);
    result.units_per_em_was_zero_ = true;
    return result;
}

Face::Face(Face&& other) noexcept
    : library_(std::move(other.library_)),
      bytes_(std::move(other.bytes_)),
      face_(std::exchange(other.face_, nullptr)),
      units_per_em_was_zero_(other.units_per_em_was_zero_) {}

Face& Face::operator=(Face&& other) noexcept {
    if (this != &other) {
        // The old face is released before library_ is replaced, so it is freed while its own
        // library is still held.
        if (face_ != nullptr) FT_Done_Face(face_);
        face_ = std::exchange(other.face_, nullptr);
        bytes_ = std::move(other.bytes_);
        library_ = std::move(other.library_);
        units_per_em_was_zero_ = other.units_per_em_was_zero_;
    }
    return *this;
}

Face::~Face() {
    // The face goes before the library reference that keeps FreeType alive.
    if (face_ != nullptr) FT_Done_Face(face_);
}

bool Face::is_sfnt() const { return FT_IS_SFNT(face_); }

bool Face::has_table(FT_ULong tag) const {
    FT_ULong length = 0;
    // A null buffer asks only for the length. Success means the table exists in the file.
    return FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) == 0;
}

std::string Face::table(FT_ULong tag) const {
    FT_ULong length = 0;
    // Missing, zero-length and unreadable tables all come back as an empty string, which callers
    // take to mean absent.
    if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0 || length == 0) return {};
    // FreeType checks the table against the stream, so the length is bounded
    // by the font's own size.
    std::string data(length, '\0');
    if (FT_Load_Sfnt_Table(face_, tag, 0, reinterpret_cast<FT_Byte*>(data.data()), &length) != 0) return {};
    return data;
}

std::optional<std::uint16_t> read_u16(std::string_view data, std::size_t offset) {
    // Returns nothing when the two bytes would run past the end. Otherwise it reads big-endian:
    // 0x03 0xE8 gives 1000.
    if (offset + 2 > data.size()) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[offset]) << 8 |
                                      static_cast<unsigned char>(data[offset + 1]));
}

std::optional<std::int16_t> read_i16(std::string_view data, std::size_t offset) {
    const auto value = read_u16(data, offset);
    if (!value) return std::nullopt;
    // Reinterprets as two's complement: 0xFF38 gives -200.
    return static_cast<std::int16_t>(*value);
}

FT_CharMap unicode_charmap(FT_Face face) {
    FT_CharMap bmp = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        const bool unicode = map->platform_id == TT_PLATFORM_APPLE_UNICODE ||
                             (map->platform_id == TT_PLATFORM_MICROSOFT &&
                              (map->encoding_id == TT_MS_ID_UNICODE_CS || map->encoding_id == TT_MS_ID_UCS_4));
        if (!unicode) continue;
        switch (FT_Get_CMap_Format(map)) {
        // Other cmap formats are skipped even on a Unicode platform and encoding.
        case 0: case 4: case 6: case 10: case 12: case 13: break;
        default: continue;
        }
        const bool full = (map->platform_id == TT_PLATFORM_MICROSOFT && map->encoding_id == TT_MS_ID_UCS_4) ||
                          (map->platform_id == TT_PLATFORM_APPLE_UNICODE &&
                           (map->encoding_id == TT_APPLE_ID_UNICODE_32 || map->encoding_id == 6));
        // The first full-repertoire map is returned at once. Otherwise the first BMP-only map is
        // kept, and null means no Unicode map qualified.
        if (full) return map;
        if (bmp == nullptr) bmp = map;
    }
    return bmp;
}

std::vector<NameRecord> name_records(FT_Face face) {
    std::vector<NameRecord> records;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    records.reserve(count);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        // Records that fail to load, or are longer than kMaxNameBytes, are skipped rather than
        // truncated.
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.string_len > kMaxNameBytes) continue;
        NameRecord record{name.platform_id, name.encoding_id, name.language_id, name.name_id, {}};
        const bool utf16 = name.platform_id == TT_PLATFORM_APPLE_UNICODE ||
                           (name.platform_id == TT_PLATFORM_MICROSOFT &&
                            (name.encoding_id == TT_MS_ID_SYMBOL_CS || name.encoding_id == TT_MS_ID_UNICODE_CS ||
                             name.encoding_id == TT_MS_ID_UCS_4));
        // Symbol-encoded Microsoft records are decoded as UTF-16BE like Unicode ones.
        if (utf16) {
            record.text = from_utf16be(name.string, name.string_len);
        } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
            auto text = from_ascii(name.string, name.string_len);
            if (!text) continue;
            record.text = std::move(*text);
        } else {
            // Any other platform and encoding is dropped, so callers see only records with decoded
            // text.
            continue;
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace deckforge::typeset::ft
