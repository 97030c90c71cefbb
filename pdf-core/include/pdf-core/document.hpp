// A PDF document: the source bytes, its cross-reference and trailer, the
// objects read so far, and a change-set of objects added or replaced since.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pdf-core/error.hpp"
#include "pdf-core/object.hpp"

namespace deckforge::pdf {

// What the reader will accept before giving up; the defaults are the values
// the page builder opens its skeleton with.
struct ReaderLimits {
    std::uint64_t first_byte_limit = 4294967296;   // not consulted by the reader
    // Object numbers must stay below this, in what is read and in what is
    // added; the value is PDF's own ceiling of 8,388,607 indirect objects.
    std::uint64_t objects = 8388608;
    std::uint64_t decompressed_stream = 1073741824;  // most bytes one filter may produce
    // Most bytes one document decodes over its life, all streams together:
    // bounds what its decoded object streams hold and the time spent
    // inflating, however many streams a file has.
    std::uint64_t decoded_total = 1073741824;
    std::uint64_t objstm_objects = 1048576;        // largest /N an object stream may declare
    std::uint64_t decode_ratio = 200;              // not consulted by the reader
    std::uint64_t recursion_depth = 256;           // most references followed for one lookup
};

struct FreeEntry {
    friend bool operator==(const FreeEntry&, const FreeEntry&) = default;
};
struct InUseEntry {
    std::uint64_t offset = 0;  // as written in the file, before the header offset
    std::uint16_t gen = 0;
    friend bool operator==(const InUseEntry&, const InUseEntry&) = default;
};
struct CompressedEntry {
    std::uint32_t stream_num = 0;
    std::uint32_t index = 0;
    friend bool operator==(const CompressedEntry&, const CompressedEntry&) = default;
};
using XrefEntry = std::variant<FreeEntry, InUseEntry, CompressedEntry>;

struct Diagnostic {
    std::string message;
    std::uint64_t offset = 0;
    std::uint8_t code = 0;
};

struct RepairNote {
    std::string message;
    std::uint8_t kind = 0;
};

struct SaveOptions {
    std::uint8_t xref_stream = 0;  // 1: a cross-reference stream instead of a table
    std::uint8_t compress = 0;     // bit 0: Flate-compress every stream
    std::uint8_t reserved = 0;     // not read by the full save
    std::uint8_t compaction = 0;   // 1 drop unreachable, 2 renumber, 3 merge objects, 4 merge streams too
};

struct ObjectStreamContents;
class DecodeBudget;
class BoundedObjectReader;

// The parts a document is built from: what the reader found, or a new
// document's skeleton.
struct DocumentParts {
    std::shared_ptr<const std::string> source;
    std::uint64_t header_offset = 0;
    std::uint8_t version_major = 1;
    std::uint8_t version_minor = 7;
    std::map<std::uint32_t, XrefEntry> xref;
    Dictionary trailer;
    ReaderLimits limits;
    bool clean_parse = true;
    bool lenient = false;
    std::vector<Diagnostic> warnings;
    std::vector<RepairNote> repair_notes;
};

class Document {
public:
    // Opens a PDF file: header check, cross-reference chain, validation of
    // the catalog and page tree. With `repair` a damaged file is accepted
    // where possible, and every compromise is recorded in warnings().
    static Result<Document> open(std::shared_ptr<const std::string> source, bool repair,
                                 const ReaderLimits& limits = {});

    explicit Document(DocumentParts parts);
    Document(Document&& other) noexcept;
    Document& operator=(Document&&) = delete;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The change-set entry if there is one (a deletion reads as Null),
    // otherwise the object read from the source.
    Result<ObjectPtr> get(std::uint32_t num) const;

    // Follows references until a value that is not one. A missing object
    // reads as Null when the document was opened leniently.
    Result<ObjectPtr> resolve(Reference reference) const;

    // Stores a new object under the next free number, generation 0. Fails
    // with LimitExceeded (Objects) once that number reaches limits().objects.
    Result<Reference> add_object(Object object);
    // Replaces object `num` in the change-set; `gen` is ignored. A number at
    // or beyond limits().objects fails with LimitExceeded (Objects).
    Result<void> set_object(std::uint32_t num, std::uint16_t gen, Object object);

    // A complete file: every object rewritten, a new cross-reference and
    // trailer. The document is left unchanged; saving twice gives the same bytes.
    Result<std::string> save(const SaveOptions& options) const;

    std::string_view source() const { return parts_.source ? std::string_view(*parts_.source) : std::string_view{}; }
    std::uint8_t version_major() const { return parts_.version_major; }
    std::uint8_t version_minor() const { return parts_.version_minor; }
    const Dictionary& trailer() const { return parts_.trailer; }
    const std::map<std::uint32_t, XrefEntry>& xref() const { return parts_.xref; }
    const std::vector<Diagnostic>& warnings() const { return parts_.warnings; }
    const std::vector<RepairNote>& repair_notes() const { return parts_.repair_notes; }
    bool clean_parse() const { return parts_.clean_parse; }
    const ReaderLimits& limits() const { return parts_.limits; }

private:
    struct ChangeSet {
        // nullopt marks a deletion.
        std::map<std::uint32_t, std::optional<ObjectPtr>> entries;
        std::optional<std::uint32_t> next_number;
    };

    std::uint32_t first_free_number() const;
    // Reads an object through its cross-reference entry, bypassing the
    // change-set and the cache.
    Result<ObjectPtr> load(std::uint32_t num) const;
    Result<ObjectPtr> load_compressed(std::uint32_t num, const CompressedEntry& entry) const;
    // The catalog's /Version, when well formed, overrides the header's.
    void apply_catalog_version();
    // The catalog and the page tree must resolve to dictionaries.
    Result<void> validate() const;

    DocumentParts parts_;
    // Shared with the reading that built the document, which spends from it too.
    std::shared_ptr<DecodeBudget> decode_budget_;
    // Parses objects at their cross-reference offsets, each bounded by the
    // next offset, so overlapping objects cannot cost more than a few passes.
    std::shared_ptr<BoundedObjectReader> object_reader_;

    mutable std::shared_mutex changes_lock_;
    ChangeSet changes_;
    mutable std::shared_mutex cache_lock_;
    mutable std::map<std::uint32_t, ObjectPtr> cache_;
    // Decoded object streams, so that loading their objects one by one does
    // not decode the stream again for each. Guarded by cache_lock_.
    mutable std::map<std::uint32_t, std::shared_ptr<const ObjectStreamContents>> object_streams_;
};

// zlib format (header, deflate data, Adler-32) at compression level 6.
std::string flate_encode(std::string_view bytes);

// The 16-byte document hash used for the file identifiers.
std::array<std::uint8_t, 16> document_hash(std::string_view bytes);

}  // namespace deckforge::pdf
