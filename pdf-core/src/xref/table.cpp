// Classic cross-reference tables. Validation contract: every field is read
// from the bytes with bounds checks; entries are read as fields rather than
// fixed 20-byte records, so sloppy spacing is tolerated, but a blank line
// inside a subsection is not; numbers saturate instead of overflowing.
// Bounded: object numbers must stay below the object limit, and a
// subsection may not declare more entries than the bytes left could hold,
// so the table's size follows the file's, not the counts it declares.
#include <limits>

#include "object/parse.hpp"
#include "xref.hpp"

namespace deckforge::pdf {

namespace {

// The shortest entry the field reader accepts: "0 0n".
constexpr std::size_t kShortestEntry = 4;

// A cursor over one table's bytes. Every method moves only `pos_`, and none reads past the end of
// the source, so read_classic_table drives the parse by calling these in the order the table's
// fields appear.
class TableReader {
public:
    // An offset past the end is clamped to the end, so looking_at("xref") fails and the caller
    // reports the missing keyword instead of indexing out of range.
    TableReader(std::string_view source, std::uint64_t offset)
        : source_(source), pos_(offset > source.size() ? source.size() : static_cast<std::size_t>(offset)) {}

    // Errors carry the current position, so a failure points at the byte where reading stopped
    // rather than at the table's start.
    Error fail(std::string message) const { return Error::xref(pos_, std::move(message)); }
    bool at_end() const { return pos_ >= source_.size(); }
    std::size_t position() const { return pos_; }
    void set_position(std::size_t pos) { pos_ = pos; }

    // Taking substr from `pos_` is valid because `pos_` never exceeds the source size: the
    // constructor clamps it and advance saturates.
    bool looking_at(std::string_view word) const { return source_.substr(pos_).starts_with(word); }
    // Saturates at the end, so skipping a keyword near a truncated tail leaves the reader at_end
    // instead of past it.
    void advance(std::size_t count) { pos_ = std::min(source_.size(), pos_ + count); }

    void skip_whitespace() {
        while (!at_end() && is_xref_whitespace(static_cast<unsigned char>(source_[pos_]))) ++pos_;
    }
    // Unlike skip_whitespace, this stops at line ends, which is what lets a blank line inside a
    // subsection be refused rather than crossed.
    void skip_spaces_and_tabs() {
        while (!at_end() && (source_[pos_] == ' ' || source_[pos_] == '\t')) ++pos_;
    }
    // At most one end-of-line marker: LF, CR or CR LF.
    void skip_one_end_of_line() {
        if (at_end()) return;
        if (source_[pos_] == '\r') {
            ++pos_;
            if (!at_end() && source_[pos_] == '\n') ++pos_;
        } else if (source_[pos_] == '\n') {
            ++pos_;
        }
    }
    // A run of digits, saturating; nothing when there is no digit.
    std::optional<std::uint64_t> read_digits() {
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (!at_end() && source_[pos_] >= '0' && source_[pos_] <= '9') {
            const auto digit = static_cast<std::uint64_t>(source_[pos_] - '0');
            // Saturating instead of wrapping means "99999999999999999999" reads as UINT64_MAX, so
            // the later range checks see an oversized number rather than a small wrapped one that
            // could pass them.
            value = value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10
                        ? std::numeric_limits<std::uint64_t>::max()
                        : value * 10 + digit;
            ++pos_;
        }
        if (pos_ == start) return std::nullopt;
        return value;
    }
    char peek() const { return at_end() ? '\0' : source_[pos_]; }
    // Cannot underflow, since `pos_` stays at or below the source size.
    std::size_t remaining() const { return source_.size() - pos_; }

private:
    std::string_view source_;
    std::size_t pos_;
};

}  // namespace

bool is_xref_whitespace(unsigned char byte) {
    return byte == 0 || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// Saturating keeps a huge offset huge: shifted(UINT64_MAX - 1, 5) is UINT64_MAX, which lies past
// any source, so the section readers fail on it instead of reading from a wrapped small offset.
std::uint64_t shifted(std::uint64_t offset, std::uint64_t base) {
    return offset > std::numeric_limits<std::uint64_t>::max() - base ? std::numeric_limits<std::uint64_t>::max()
                                                                      : offset + base;
}

// Reads subsection headers and their entries in a loop until the "trailer" keyword appears at the
// start of a line's fields; the trailer dictionary is then parsed by ObjectParser from the byte
// after the keyword and its whitespace.
Result<XrefSection> read_classic_table(std::string_view source, std::uint64_t offset, const ReaderLimits& limits,
                                       std::uint64_t max_entries) {
    TableReader reader(source, offset);
    if (!reader.looking_at("xref")) return std::unexpected(reader.fail("expected 'xref' keyword"));
    reader.advance(4);
    reader.skip_whitespace();

    XrefSection section;
    std::uint64_t listed = 0;
    for (;;) {
        // The loop leaves only here or through an error: at end of input read_digits finds no
        // digit and the subsection check fails.
        if (reader.looking_at("trailer")) {
            reader.advance(7);
            reader.skip_whitespace();
            ObjectParser parser(source, reader.position(), std::string_view::npos, limits.recursion_depth);
            auto trailer = parser.parse_next_object();
            if (!trailer) return std::unexpected(reader.fail("malformed trailer dictionary"));
            auto* dict = trailer->get_if<Dictionary>();
            if (dict == nullptr) return std::unexpected(reader.fail("trailer is not a dictionary"));
            section.trailer = std::move(*dict);
            return section;
        }
        const auto start = reader.read_digits();
        if (!start) return std::unexpected(reader.fail("expected subsection start number"));
        reader.skip_spaces_and_tabs();
        const auto count = reader.read_digits();
        if (!count) return std::unexpected(reader.fail("expected subsection entry count"));
        reader.skip_spaces_and_tabs();
        // Only one line end is consumed, so an empty line after the header leaves the first
        // entry's read_digits on a line end, and it fails with "entry offset not a number".
        reader.skip_one_end_of_line();
        if (*start > std::numeric_limits<std::uint32_t>::max()) {
            return std::unexpected(reader.fail("subsection start out of range"));
        }
        // Zero-count subsections skip these checks. The comparisons are subtractions so nothing
        // overflows: with an object limit of 1000, "990 20" fails because 20 > 1000 - 990. Since
        // `listed` only grows by counts that passed, it never exceeds `max_entries` and that
        // subtraction cannot underflow either.
        if (*count > 0 &&
            (*start >= limits.objects || *count > limits.objects - *start || *count > max_entries - listed)) {
            return std::unexpected(Error::limit_exceeded(LimitKind::Objects));
        }
        listed += *count;
        // Every entry needs at least kShortestEntry bytes, so with 100 bytes left at most 25
        // entries may be declared; the entry loop then never runs longer than the bytes can back.
        if (*count > reader.remaining() / kShortestEntry) {
            return std::unexpected(reader.fail("subsection declares more entries than the file holds"));
        }
        for (std::uint64_t index = 0; index < *count; ++index) {
            if (index > std::numeric_limits<std::uint32_t>::max()) {
                return std::unexpected(reader.fail("entry index overflow"));
            }
            reader.skip_spaces_and_tabs();
            const auto entry_offset = reader.read_digits();
            if (!entry_offset) return std::unexpected(reader.fail("entry offset not a number"));
            reader.skip_spaces_and_tabs();
            const auto generation = reader.read_digits();
            if (!generation) return std::unexpected(reader.fail("entry generation not a number"));
            reader.skip_spaces_and_tabs();
            // peek yields '\0' at the end, which fails this check, so a table cut off mid-entry is
            // an error.
            const char type = reader.peek();
            if (type != 'n' && type != 'f') return std::unexpected(reader.fail("entry type is not 'n' or 'f'"));
            reader.advance(1);
            reader.skip_spaces_and_tabs();
            reader.skip_one_end_of_line();
            const std::uint64_t num = *start + index;
            if (num > std::numeric_limits<std::uint32_t>::max()) {
                return std::unexpected(reader.fail("object number overflow"));
            }
            // A number listed again in a later subsection keeps its first entry, since try_emplace
            // below never overwrites.
            XrefEntry entry = FreeEntry{};
            if (type == 'n') {
                // Generations of 65536 or more become 0 rather than wrapping into 16 bits, the
                // same rule the stream reader applies.
                const auto gen = *generation >= 65536 ? std::uint16_t{0} : static_cast<std::uint16_t>(*generation);
                entry = InUseEntry{*entry_offset, gen};
            }
            // Numbers mostly ascend: the hint makes each insertion constant time.
            section.entries.try_emplace(section.entries.end(), static_cast<std::uint32_t>(num), entry);
        }
        // Whitespace, blank lines included, is accepted between subsections and before "trailer";
        // only inside a subsection do line ends matter.
        reader.skip_whitespace();
    }
}

}  // namespace deckforge::pdf
