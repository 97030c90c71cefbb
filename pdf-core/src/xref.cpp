// The cross-reference chain. Validation contract: the startxref search looks
// only at the file's tail; every section offset is checked against the
// source; a visited offset ends the chain (so /Prev loops terminate, with a
// warning) and the chain is capped at kMaxSections sections. All sections
// together may list at most kEntriesPerObject times the object limit, so a
// short file of cross-reference streams each declaring millions of rows
// cannot make the chain read billions.
#include "xref.hpp"

#include <algorithm>
#include <limits>
#include <set>

namespace deckforge::pdf {

namespace {

// The pointer to the last cross-reference lives near the end of the file.
constexpr std::size_t kStartxrefWindow = 2048;
// Far more incremental updates than any real file has; a longer chain is a loop
// with changing offsets or a hostile file.
constexpr std::size_t kMaxSections = 4095;
// A hybrid file lists its compressed objects twice, in its table and in its
// stream, and an update may list its objects again; no honest chain lists
// more entries than this many per object the limit allows.
constexpr std::uint64_t kEntriesPerObject = 2;
// The warning code of a /Prev that leads back to a section already read.
constexpr std::uint8_t kPrevLoopWarning = 9;

std::optional<std::uint64_t> non_negative_integer(const Dictionary& dict, std::string_view key) {
    const Object* value = dict.find(key);
    if (value == nullptr) return std::nullopt;
    const auto* integer = value->get_if<std::int64_t>();
    if (integer == nullptr || *integer < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*integer);
}

// Moves the entries of an older section into `newer` where it has none for
// that number. Both maps are walked once in order, so merging sections of
// millions of entries costs no more than reading them.
void merge_older(std::map<std::uint32_t, XrefEntry>& older, std::map<std::uint32_t, XrefEntry>& newer) {
    if (newer.empty()) {
        newer.swap(older);
        return;
    }
    auto position = newer.begin();
    for (auto entry = older.begin(); entry != older.end();) {
        while (position != newer.end() && position->first < entry->first) ++position;
        if (position != newer.end() && position->first == entry->first) {
            ++entry;
            continue;
        }
        // Inserting just before the first larger key is constant time.
        newer.insert(position, older.extract(entry++));
    }
}

}  // namespace

Result<std::uint64_t> find_startxref(std::string_view source) {
    const std::size_t window_start = source.size() > kStartxrefWindow ? source.size() - kStartxrefWindow : 0;
    const std::string_view tail = source.substr(window_start);
    const auto found = tail.rfind("startxref");
    if (found == std::string_view::npos) return std::unexpected(Error::xref(source.size(), "no startxref in file tail"));
    std::size_t pos = window_start + found + 9;
    while (pos < source.size() && is_xref_whitespace(static_cast<unsigned char>(source[pos]))) ++pos;
    if (pos >= source.size() || source[pos] < '0' || source[pos] > '9') {
        return std::unexpected(Error::xref(pos, "startxref offset is not a number"));
    }
    std::uint64_t value = 0;
    while (pos < source.size() && source[pos] >= '0' && source[pos] <= '9') {
        const auto digit = static_cast<std::uint64_t>(source[pos] - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::unexpected(Error::xref(pos, "startxref offset out of range"));
        }
        value = value * 10 + digit;
        ++pos;
    }
    return value;
}

Result<XrefSection> read_xref_chain(std::string_view source, std::uint64_t header_offset, const ReaderLimits& limits,
                                    DecodeBudget& budget) {
    const auto startxref = find_startxref(source);
    if (!startxref) return std::unexpected(startxref.error());

    XrefSection merged;
    bool have_trailer = false;
    // What the sections still to come may list; each reader refuses more
    // before it decodes or stores anything.
    std::uint64_t allowance =
        limits.objects > kAnyEntryCount / kEntriesPerObject ? kAnyEntryCount : kEntriesPerObject * limits.objects;
    const auto add = [&](XrefSection& section) {
        allowance -= std::min<std::uint64_t>(allowance, section.entries.size());
        merge_older(section.entries, merged.entries);
    };
    std::set<std::uint64_t> visited;
    std::uint64_t offset = shifted(*startxref, header_offset);
    for (;;) {
        // Only /Prev leads back here: the first offset is always new.
        if (visited.contains(offset)) {
            merged.warnings.push_back(
                {"cross-reference /Prev loops back to offset " + std::to_string(offset), offset, kPrevLoopWarning});
            break;
        }
        if (visited.size() >= kMaxSections) return std::unexpected(Error::xref(offset, "cross-reference chain too long"));
        visited.insert(offset);

        std::uint64_t at = offset;
        while (at < source.size() && is_xref_whitespace(static_cast<unsigned char>(source[static_cast<std::size_t>(at)]))) {
            ++at;
        }
        const bool classic = source.substr(std::min<std::uint64_t>(at, source.size())).starts_with("xref");
        auto section = classic ? read_classic_table(source, at, limits, allowance)
                               : read_xref_stream(source, at, limits, budget, allowance);
        if (!section) return std::unexpected(section.error());
        add(*section);
        // A hybrid file lists its compressed objects in a stream beside the table.
        if (const auto hybrid = non_negative_integer(section->trailer, "XRefStm")) {
            const std::uint64_t stream_offset = shifted(*hybrid, header_offset);
            if (!visited.contains(stream_offset)) {
                visited.insert(stream_offset);
                auto stream_section = read_xref_stream(source, stream_offset, limits, budget, allowance);
                if (!stream_section) return std::unexpected(stream_section.error());
                add(*stream_section);
            }
        }
        if (!have_trailer) {
            merged.trailer = section->trailer;
            have_trailer = true;
        }
        const auto previous = non_negative_integer(section->trailer, "Prev");
        if (!previous) break;
        offset = shifted(*previous, header_offset);
    }
    if (merged.entries.empty()) {
        return std::unexpected(Error::xref(*startxref, "no cross-reference entries found"));
    }
    return merged;
}

}  // namespace deckforge::pdf
