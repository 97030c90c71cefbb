// The repair scan. Validation contract: candidates are found by the bytes
// around each "obj" keyword with bounded look-behind (ten digits per number);
// object numbers must stay below the object limit, as everywhere in the
// reader, so a file of nothing but "N 0 obj" cannot grow the map without
// bound; every candidate is parsed with the normal bounded parser, first only
// up to the next candidate (see BoundedObjectReader), so the scan stays
// linear however many objects never close, and those that fail are left out
// of the rebuilt cross-reference; object streams that cannot be read become
// warnings.
#include "repair.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "lexer.hpp"
#include "object/bounded_reader.hpp"
#include "object/parse.hpp"
#include "object_stream.hpp"
#include "xref.hpp"

namespace deckforge::pdf {

namespace {

// Object and generation numbers are written with at most this many digits.
constexpr std::size_t kMaxDigits = 10;

bool is_boundary(std::string_view source, std::size_t pos) {
    if (pos >= source.size()) return true;
    const auto byte = static_cast<unsigned char>(source[pos]);
    return is_pdf_whitespace(byte) || is_pdf_delimiter(byte);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Candidate {
    std::uint32_t num;
    std::uint16_t gen;
    std::uint64_t offset;  // of the object number's first digit
};

// Walks back from the "obj" at `keyword`: whitespace, generation, whitespace,
// object number.
std::optional<Candidate> candidate_before(std::string_view source, std::size_t keyword) {
    std::size_t pos = keyword;
    auto skip_whitespace = [&] {
        const std::size_t before = pos;
        while (pos > 0 && is_pdf_whitespace(static_cast<unsigned char>(source[pos - 1]))) --pos;
        return pos != before;
    };
    auto read_digits = [&]() -> std::optional<std::pair<std::size_t, std::size_t>> {
        const std::size_t end = pos;
        while (pos > 0 && is_digit(source[pos - 1]) && end - pos < kMaxDigits) --pos;
        if (pos == end || (pos > 0 && is_digit(source[pos - 1]))) return std::nullopt;
        return std::pair{pos, end};
    };
    auto value_of = [&](std::pair<std::size_t, std::size_t> digits) {
        std::uint64_t value = 0;
        for (std::size_t i = digits.first; i < digits.second; ++i) value = value * 10 + static_cast<std::uint64_t>(source[i] - '0');
        return value;
    };
    if (!skip_whitespace()) return std::nullopt;
    const auto generation = read_digits();
    if (!generation) return std::nullopt;
    if (!skip_whitespace()) return std::nullopt;
    const auto number = read_digits();
    if (!number) return std::nullopt;
    if (pos > 0 && !is_boundary(source, pos - 1)) return std::nullopt;
    const std::uint64_t num = value_of(*number);
    if (num > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    const std::uint64_t gen = value_of(*generation);
    return Candidate{static_cast<std::uint32_t>(num), gen > 65535 ? std::uint16_t{0} : static_cast<std::uint16_t>(gen),
                     number->first};
}

bool has_type(const Object& object, std::string_view type) {
    const Dictionary* dict = object.dictionary();
    if (dict == nullptr) return false;
    const Object* value = dict->find("Type");
    const auto* name = value != nullptr ? value->get_if<Name>() : nullptr;
    return name != nullptr && name->bytes == type;
}

}  // namespace

Result<RepairResult> repair_scan(std::string_view source, std::uint64_t header_offset, const ReaderLimits& limits,
                                 DecodeBudget& budget) {
    // 1, 2. Candidates, a later definition replacing an earlier one.
    std::vector<Candidate> candidates;
    std::map<std::uint32_t, std::uint64_t> found;  // number -> absolute offset
    for (std::size_t at = source.find("obj"); at != std::string_view::npos; at = source.find("obj", at + 1)) {
        if ((at > 0 && !is_boundary(source, at - 1)) || !is_boundary(source, at + 3)) continue;
        const auto candidate = candidate_before(source, at);
        if (!candidate || candidate->offset < header_offset || candidate->num >= limits.objects) continue;
        found[candidate->num] = candidate->offset;
        candidates.push_back(*candidate);
    }
    if (found.empty()) return std::unexpected(Error::xref(0, "object scan found no indirect objects"));

    RepairResult result;
    std::map<std::uint32_t, std::uint16_t> generations;
    for (const auto& candidate : candidates) {
        if (found.at(candidate.num) == candidate.offset) generations[candidate.num] = candidate.gen;
    }

    // 3. Parse the surviving definitions; note object streams and types.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> object_streams;
    std::set<std::uint32_t> seen_streams;
    std::map<std::uint32_t, bool> catalogs;
    std::map<std::uint32_t, bool> infos;
    std::map<std::uint32_t, Stream> streams;
    std::vector<std::uint64_t> starts;
    starts.reserve(candidates.size());
    for (const auto& candidate : candidates) starts.push_back(candidate.offset);
    BoundedObjectReader reader(source, std::move(starts), limits.recursion_depth);
    for (const auto& candidate : candidates) {
        if (found.at(candidate.num) != candidate.offset) continue;
        auto parsed = reader.read(static_cast<std::size_t>(candidate.offset),
                                  [](ObjectParser& parser) { return parser.parse_indirect_object(); });
        // A candidate that does not parse (typically the object a truncation
        // cut through) is left out: listed, it would fail every full save.
        if (!parsed) continue;
        result.entries.emplace(candidate.num, InUseEntry{candidate.offset - header_offset, generations[candidate.num]});
        catalogs[candidate.num] = has_type(parsed->object, "Catalog");
        infos[candidate.num] = has_type(parsed->object, "Info");
        if (auto* stream = parsed->object.get_if<Stream>(); stream != nullptr && has_type(parsed->object, "ObjStm")) {
            if (seen_streams.insert(candidate.num).second) {
                object_streams.emplace_back(candidate.num, candidate.offset);
                streams.emplace(candidate.num, std::move(*stream));
            }
        }
    }

    if (result.entries.empty()) return std::unexpected(Error::xref(0, "object scan found no indirect objects"));
    result.notes.push_back({"recovered " + std::to_string(result.entries.size()) + " object(s) by full-file scan", 0});

    // 5. Objects listed in object streams that the scan did not find directly.
    std::size_t recovered = 0;
    for (const auto& [num, offset] : object_streams) {
        auto read = read_object_stream(streams.at(num), source, limits, budget);
        if (!read) {
            result.warnings.push_back({"object stream " + std::to_string(num) + " could not be decoded during scan", offset, 8});
            continue;
        }
        const auto contents = std::make_shared<const ObjectStreamContents>(std::move(*read));
        result.object_streams.emplace(num, contents);
        for (std::size_t index = 0; index < contents->entries.size(); ++index) {
            const std::uint32_t listed = contents->entries[index].first;
            if (listed >= limits.objects || result.entries.contains(listed)) continue;
            result.entries.emplace(listed, CompressedEntry{num, static_cast<std::uint32_t>(index)});
            ++recovered;
            // Modern files keep their catalog in an object stream.
            if (auto object = object_in_stream(*contents, static_cast<std::uint32_t>(index), listed, limits)) {
                catalogs[listed] = has_type(*object, "Catalog");
                infos[listed] = has_type(*object, "Info");
            }
        }
    }
    if (recovered > 0) result.notes.push_back({"recovered " + std::to_string(recovered) + " object(s) from object stream(s)", 4});

    // 6. A trailer from what was found, directly or in object streams.
    std::optional<std::uint32_t> root;
    std::optional<std::uint32_t> info;
    for (const auto& [num, is_catalog] : catalogs) {
        if (is_catalog) root = num;
        if (infos[num]) info = num;
    }
    if (root) {
        result.trailer.set("Root", Reference{*root, generations[*root]});
        result.notes.push_back({"located /Type /Catalog at object " + std::to_string(*root), 2});
    }
    if (info) result.trailer.set("Info", Reference{*info, generations[*info]});
    const std::uint64_t size = std::uint64_t{result.entries.rbegin()->first} + 1;
    result.trailer.set("Size", static_cast<std::int64_t>(size));
    result.notes.push_back({"synthesized trailer with /Size " + std::to_string(size), 1});
    return result;
}

}  // namespace deckforge::pdf
