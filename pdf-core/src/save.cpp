// The full save: every object rewritten in number order, a new
// cross-reference (table or stream) and a newly built trailer.
#include <charconv>
#include <mutex>
#include <vector>

#include "compaction.hpp"
#include "pdf-core/document.hpp"
#include "writer.hpp"

namespace deckforge::pdf {

namespace {

// A short gap in the numbering is written as free rows, keeping the usual
// single subsection; a longer one starts a new subsection, so the table
// grows with the objects written rather than with their numbers.
constexpr std::uint64_t kLongestFilledGap = 16;

// A run of consecutive object numbers, from `start` through start+count-1, written as one "start
// count" subsection.
struct Subsection {
    std::uint64_t start = 0;
    std::uint64_t count = 0;
};

// Subsections covering object 0 and every number in `numbers` (ascending).
std::vector<Subsection> subsections_covering(const std::vector<std::uint64_t>& numbers) {
    // Starts with object 0, which is always present as the free head. Numbers already covered are
    // skipped. A number at most 16 past the run's end extends the run, and a larger gap opens a
    // new run. Numbers {1, 2, 20, 40} give [0 3][20 1][40 1]: 20 lies 17 past end 3, and 40 lies
    // 19 past end 21. A number 16 past the end, such as 17 after [0 1], extends the run to [0 18].
    std::vector<Subsection> runs{{0, 1}};
    for (const std::uint64_t num : numbers) {
        Subsection& last = runs.back();
        const std::uint64_t end = last.start + last.count;
        if (num < end) continue;
        if (num - end <= kLongestFilledGap) {
            last.count = num + 1 - last.start;
        } else {
            runs.push_back({num, 1});
        }
    }
    return runs;
}

void append_decimal(std::uint64_t value, std::string& out) {
    // Twenty-four bytes hold the twenty digits of the largest 64-bit value.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// "{:010} 00000 n \n" for a written object, the free entry otherwise.
void append_table_entry(std::optional<std::uint64_t> offset, std::string& out) {
    // Each row is twenty bytes. A free row points to object 0 with generation 65535; a written
    // object's offset is zero-padded to ten digits, with generation 00000 since every object is
    // written as generation 0, so 1234 gives "0000001234 00000 n \n".
    if (!offset) {
        out += "0000000000 65535 f \n";
        return;
    }
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, *offset);
    const auto length = static_cast<std::size_t>(result.ptr - digits);
    if (length < 10) out.append(10 - length, '0');
    out.append(digits, length);
    out += " 00000 n \n";
}

// Returns a value only when the key holds a direct Reference; any other type counts as absent.
std::optional<Reference> reference_in(const Dictionary& dict, std::string_view key) {
    const Object* value = dict.find(key);
    if (value == nullptr) return std::nullopt;
    if (const auto* reference = value->get_if<Reference>()) return *reference;
    return std::nullopt;
}

// Wraps the sixteen raw bytes as a hex-flagged String, so the writer emits them as 32 hex digits.
String hex_string(const std::array<std::uint8_t, 16>& bytes) {
    return String{std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true};
}

// Flate-encodes the current bytes and puts /FlateDecode in front of any existing filter. No filter
// gives /FlateDecode; /DCTDecode gives [/FlateDecode /DCTDecode]; an array gets /FlateDecode
// prepended. Decoding runs in array order, so the new layer is removed first. A /Filter of any
// other type is replaced by plain /FlateDecode.
void compress_stream(Stream& stream, std::string_view data) {
    std::string encoded = flate_encode(data);
    Object filter = Name{"FlateDecode"};
    if (const Object* existing = stream.dict.find("Filter")) {
        if (existing->get_if<Name>() != nullptr) {
            filter = Array{Name{"FlateDecode"}, *existing};
        } else if (const auto* array = existing->get_if<Array>()) {
            Array chain{Name{"FlateDecode"}};
            chain.insert(chain.end(), array->begin(), array->end());
            filter = std::move(chain);
        }
    }
    stream.dict.set("Filter", std::move(filter));
    stream.data = std::move(encoded);
}

}  // namespace

// Objects are gathered from the cross-reference and the change-set, and streams are made to own
// their bytes. The set is then compacted and compressed as asked, and every object is written in
// ascending number as generation 0. Last comes a table or a stream built from the offsets measured
// in the output.
Result<std::string> Document::save(const SaveOptions& options) const {
    const std::string_view src = source();

    // 1. The objects, by number: the cross-reference's, then the change-set's.
    ObjectSet objects;
    std::map<std::uint32_t, std::optional<ObjectPtr>> changes;
    {
        // The change-set is copied under a shared lock, so the rest of the save runs without
        // holding it.
        std::shared_lock lock(changes_lock_);
        changes = changes_.entries;
    }
    for (const auto& [num, entry] : parts_.xref) {
        if (num == 0) continue;
        if (const auto change = changes.find(num); change != changes.end()) {
            // An entry in the change-set overrides the stored object, and an empty entry deletes
            // it.
            if (change->second) objects.emplace(num, **change->second);
            continue;
        }
        auto object = get(num);
        if (!object) {
            // An object the cross-reference lists but cannot supply is dropped from the save; any
            // other error aborts it.
            if (object.error().kind() == ErrorKind::MissingObject) continue;
            return std::unexpected(object.error());
        }
        objects.emplace(num, **object);
    }
    for (const auto& [num, entry] : changes) {
        // Objects that exist only in the change-set are added; deletions of numbers the
        // cross-reference never had are ignored.
        if (entry && !objects.contains(num)) objects.emplace(num, **entry);
    }
    for (auto& [num, object] : objects) {
        auto* stream = object.get_if<Stream>();
        // Streams still pointing into the source are given their own copy of the bytes before
        // compaction and compression rework the set.
        if (stream == nullptr || !std::holds_alternative<SourceRange>(stream->data)) continue;
        const auto data = stream_bytes(stream->data, src);
        if (!data) return std::unexpected(data.error());
        stream->data = std::string(*data);
    }

    // 2. The trailer's references.
    const auto root = reference_in(parts_.trailer, "Root");
    // /Root is required, while /Info and /Encrypt are carried over only when they are direct
    // references.
    if (!root) return std::unexpected(Error::xref(0, "cannot save: trailer has no /Root"));
    TrailerReferences references{*root, reference_in(parts_.trailer, "Info"), reference_in(parts_.trailer, "Encrypt")};

    // 3. Compaction.
    if (options.compaction != 0) compact(objects, references, options.compaction, src);

    // 4. The first identifier: kept from the trailer when usable.
    std::array<std::uint8_t, 16> first_id{};
    bool have_first_id = false;
    if (const Object* id = parts_.trailer.find("ID")) {
        if (const auto* array = id->get_if<Array>(); array != nullptr && !array->empty()) {
            // The old first identifier is reused only when /ID is an array whose first element is
            // a string of exactly sixteen bytes; otherwise the source is hashed.
            if (const auto* first = array->front().get_if<String>(); first != nullptr && first->bytes.size() == 16) {
                std::copy(first->bytes.begin(), first->bytes.end(), first_id.begin());
                have_first_id = true;
            }
        }
    }
    if (!have_first_id) first_id = document_hash(src);

    // 5. Optional compression.
    if ((options.compress & 1) != 0) {
        // With bit 0 set, every stream gets a Flate layer, even one that is already filtered.
        for (auto& [num, object] : objects) {
            if (auto* stream = object.get_if<Stream>()) {
                const auto data = stream_bytes(stream->data, src);
                if (!data) return std::unexpected(data.error());
                compress_stream(*stream, *data);
            }
        }
    }

    // 6, 7. Header and objects.
    std::string out = "%PDF-";
    append_decimal(parts_.version_major, out);
    out += '.';
    append_decimal(parts_.version_minor, out);
    // A comment line of four high bytes follows the version line, which by convention marks the
    // file as binary.
    out += "\n%\xE2\xE3\xCF\xD3\n";
    std::map<std::uint32_t, std::uint64_t> offsets;
    for (const auto& [num, object] : objects) {
        // Offsets are measured from the start of the output, where the header is written, at the
        // first digit of "N 0 obj".
        offsets.emplace(num, out.size());
        append_decimal(num, out);
        out += " 0 obj\n";
        if (auto written = serialize(object, src, out); !written) return std::unexpected(written.error());
        out += "\nendobj\n";
    }

    // 8, 9. The second identifier and the size.
    const std::array<std::uint8_t, 16> second_id = document_hash(out);
    // The size is one past the highest object written, or 1 when only object 0 remains.
    const std::uint64_t size = offsets.empty() ? 1 : std::uint64_t{offsets.rbegin()->first} + 1;

    Dictionary trailer;
    if (references.encrypt) trailer.set("Encrypt", *references.encrypt);
    trailer.set("ID", Array{hex_string(first_id), hex_string(second_id)});
    if (references.info) trailer.set("Info", *references.info);
    trailer.set("Root", references.root);

    auto offset_of = [&](std::uint64_t num) -> std::optional<std::uint64_t> {
        const auto found = offsets.find(static_cast<std::uint32_t>(num));
        if (found == offsets.end()) return std::nullopt;
        return found->second;
    };
    std::vector<std::uint64_t> numbers;
    // One extra slot is reserved because the cross-reference stream later appends its own number.
    numbers.reserve(offsets.size() + 1);
    for (const auto& [num, offset] : offsets) numbers.push_back(num);

    // Any value other than 1 selects the classic table.
    if (options.xref_stream != 1) {
        // 10. A classic table.
        trailer.set("Size", static_cast<std::int64_t>(size));
        const std::uint64_t xref_offset = out.size();
        out += "xref\n";
        for (const Subsection& run : subsections_covering(numbers)) {
            append_decimal(run.start, out);
            out += ' ';
            append_decimal(run.count, out);
            out += '\n';
            for (std::uint64_t num = run.start; num < run.start + run.count; ++num) {
                // Object 0, and any number inside a run that was not written, becomes a free row.
                append_table_entry(num == 0 ? std::nullopt : offset_of(num), out);
            }
        }
        out += "trailer\n";
        if (auto written = serialize(Object{std::move(trailer)}, src, out); !written) {
            return std::unexpected(written.error());
        }
        out += "\nstartxref\n";
        append_decimal(xref_offset, out);
        out += "\n%%EOF\n";
        return out;
    }

    // 11. A cross-reference stream, numbered `size`, covering itself.
    const std::uint64_t stream_offset = out.size();
    // The field width is the fewest bytes that hold the stream's own offset, capped at 8. That
    // offset is larger than every object's offset, so all of them fit; 70000 (0x11170) needs 3
    // bytes.
    int width = 1;
    while (width < 8 && (stream_offset >> (8 * width)) != 0) ++width;
    std::string entries;
    // Each row is one type byte, then `width` big-endian bytes of field, then two big-endian bytes
    // of generation, matching /W [1 width 2].
    auto put = [&](std::uint8_t type, std::uint64_t field, std::uint16_t gen) {
        entries += static_cast<char>(type);
        for (int i = width - 1; i >= 0; --i) entries += static_cast<char>((field >> (8 * i)) & 0xFF);
        entries += static_cast<char>(gen >> 8);
        entries += static_cast<char>(gen & 0xFF);
    };
    // The stream takes number `size`, one past the last object, and covers its own row.
    numbers.push_back(size);
    const std::vector<Subsection> runs = subsections_covering(numbers);
    Array index;
    for (const Subsection& run : runs) {
        index.push_back(static_cast<std::int64_t>(run.start));
        index.push_back(static_cast<std::int64_t>(run.count));
        for (std::uint64_t num = run.start; num < run.start + run.count; ++num) {
            if (num == size) {
                // The stream's own row points at its own "N 0 obj" line.
                put(1, stream_offset, 0);
            } else if (const auto offset = num == 0 ? std::nullopt : offset_of(num)) {
                put(1, *offset, 0);
            } else {
                put(0, 0, 65535);
            }
        }
    }
    // One dense run is what /Index means when it is absent.
    if (runs.size() > 1) trailer.set("Index", std::move(index));
    // /Size counts the stream object itself, hence size+1.
    trailer.set("Size", static_cast<std::int64_t>(size + 1));
    trailer.set("Type", Name{"XRef"});
    trailer.set("W", Array{std::int64_t{1}, std::int64_t{width}, std::int64_t{2}});
    // The raw row bytes are written unfiltered, so their count is the true /Length.
    trailer.set("Length", static_cast<std::int64_t>(entries.size()));
    append_decimal(size, out);
    out += " 0 obj\n";
    if (auto written = serialize(Object{std::move(trailer)}, src, out); !written) return std::unexpected(written.error());
    out += "\nstream\n";
    out += entries;
    out += "\nendstream\nendobj\nstartxref\n";
    append_decimal(stream_offset, out);
    out += "\n%%EOF\n";
    return out;
}

}  // namespace deckforge::pdf
