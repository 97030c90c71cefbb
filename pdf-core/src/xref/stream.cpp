// Cross-reference streams. Validation contract: /W, /Size and /Index are
// checked before any data is read; field widths are bounded to eight bytes;
// the entries /Index implies, all subsections together, and every object
// number they name stay below the object limit, so a declared size costs
// nothing until the data backs it; the decoded data must hold every entry
// before any is stored; container numbers and indices must fit in 32 bits.
// Decoding is bounded by the decompressed-stream limit and by what the
// document may still decode.
#include <limits>

#include "decode_budget.hpp"
#include "object/parse.hpp"
#include "xref.hpp"

namespace deckforge::pdf {

namespace {

std::optional<std::uint64_t> non_negative(const Object& object) {
    const auto* value = object.get_if<std::int64_t>();
    if (value == nullptr || *value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

}  // namespace

Result<XrefSection> read_xref_stream(std::string_view source, std::uint64_t offset, const ReaderLimits& limits,
                                     DecodeBudget& budget, std::uint64_t max_entries) {
    auto fail = [&](const char* message) { return std::unexpected(Error::xref(offset, message)); };
    if (offset > source.size()) return fail("xref stream offset past end of file");
    ObjectParser parser(source, static_cast<std::size_t>(offset), std::string_view::npos, limits.recursion_depth);
    auto parsed = parser.parse_indirect_object();
    if (!parsed) return fail("malformed xref stream object");
    const auto* stream = parsed->object.get_if<Stream>();
    if (stream == nullptr) return fail("xref object is not a stream");
    const Dictionary& dict = stream->dict;

    const Object* w = dict.find("W");
    const auto* w_array = w != nullptr ? w->get_if<Array>() : nullptr;
    if (w_array == nullptr) return fail("xref stream missing/bad /W");
    if (w_array->size() != 3) return fail("xref stream /W must have 3 entries");
    std::uint64_t widths[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const auto width = non_negative((*w_array)[i]);
        // A field wider than eight bytes cannot hold a 64-bit value.
        if (!width || *width > 8) return fail("xref stream missing/bad /W");
        widths[i] = *width;
    }
    if (widths[0] + widths[1] + widths[2] == 0) return fail("xref stream /W widths are all zero");

    const Object* size_object = dict.find("Size");
    const auto size = size_object != nullptr ? non_negative(*size_object) : std::nullopt;
    if (!size || *size > std::numeric_limits<std::uint32_t>::max()) return fail("xref stream missing /Size");

    std::vector<std::pair<std::uint64_t, std::uint64_t>> subsections;
    if (const Object* index = dict.find("Index")) {
        const auto* index_array = index->get_if<Array>();
        if (index_array == nullptr) return fail("/Index is not an array");
        if (index_array->size() % 2 != 0) return fail("/Index must have an even length");
        for (std::size_t i = 0; i < index_array->size(); i += 2) {
            const auto start = non_negative((*index_array)[i]);
            if (!start || *start > std::numeric_limits<std::uint32_t>::max()) return fail("/Index start not a u32");
            const auto count = non_negative((*index_array)[i + 1]);
            if (!count || *count > std::numeric_limits<std::uint32_t>::max()) return fail("/Index count not a u32");
            subsections.emplace_back(*start, *count);
        }
    } else {
        subsections.emplace_back(0, *size);
    }
    std::uint64_t rows = 0;
    for (const auto& [start, count] : subsections) {
        if (count == 0) continue;
        if (start >= limits.objects || count > limits.objects - start || count > limits.objects - rows ||
            count > max_entries - rows) {
            return std::unexpected(Error::limit_exceeded(LimitKind::Objects));
        }
        rows += count;
    }

    const auto raw = stream_bytes(stream->data, source);
    if (!raw) return std::unexpected(raw.error());
    auto decoded = budget.decode(dict, *raw, limits);
    if (!decoded) return std::unexpected(decoded.error());
    const std::string& data = decoded->bytes;

    XrefSection section;
    const std::uint64_t entry_width = widths[0] + widths[1] + widths[2];
    if (data.size() / entry_width < rows) return fail("xref stream data shorter than /Index implies");
    std::size_t at = 0;
    auto field = [&](std::uint64_t width) {
        std::uint64_t value = 0;
        for (std::uint64_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(data[at++]);
        return value;
    };
    for (const auto& [start, count] : subsections) {
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::uint64_t num = start + k;
            if (num > std::numeric_limits<std::uint32_t>::max()) return fail("xref stream object number overflow");
            const std::uint64_t type = widths[0] == 0 ? 1 : field(widths[0]);
            const std::uint64_t second = field(widths[1]);
            const std::uint64_t third = field(widths[2]);
            XrefEntry entry = FreeEntry{};
            if (type == 1) {
                entry = InUseEntry{second, third >= 65536 ? std::uint16_t{0} : static_cast<std::uint16_t>(third)};
            } else if (type == 2) {
                if (second > std::numeric_limits<std::uint32_t>::max()) return fail("objstm number out of range");
                if (third > std::numeric_limits<std::uint32_t>::max()) return fail("objstm index out of range");
                entry = CompressedEntry{static_cast<std::uint32_t>(second), static_cast<std::uint32_t>(third)};
            }
            // Numbers mostly ascend: the hint makes each insertion constant time.
            section.entries.try_emplace(section.entries.end(), static_cast<std::uint32_t>(num), entry);
        }
    }
    section.trailer = dict;
    return section;
}

}  // namespace deckforge::pdf
