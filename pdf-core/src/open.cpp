// Opening a document. Validation contract: the header must appear within
// the first kHeaderWindow bytes with a well-formed version; the
// cross-reference chain and the catalog/page-tree gate decide whether the
// clean parse stands. Damage that is survived is recorded as a warning.
#include <algorithm>

#include "decode_budget.hpp"
#include "object_stream.hpp"
#include "pdf-core/document.hpp"
#include "repair.hpp"
#include "xref.hpp"

namespace deckforge::pdf {

namespace {

// Producers sometimes put junk before the header; more than this is not a PDF.
constexpr std::size_t kHeaderWindow = 1024;

// Accepts only the ASCII digits '0' to '9', which is all a single-digit version component may be.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where the "%PDF-" marker begins and the one-digit version it names. A nonzero offset means junk
// came before the header, and that offset is carried into the document.
struct Header {
    std::uint64_t offset = 0;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

// Scans from the start for the first "%PDF-" whose five bytes lie inside the window, and takes the
// first match. "%PDF-1.7" at byte 0 gives {0, 1, 7}. "%PDF-10.1" fails as malformed because byte
// i+6 is '0', not '.'.
Result<Header> find_header(std::string_view source) {
    // An empty source is a source error, kept apart from the unsupported error for a short or
    // headerless one.
    if (source.empty()) return std::unexpected(Error::source("empty document"));
    if (source.size() < 5) return std::unexpected(Error::unsupported("missing %PDF- header"));
    const std::size_t limit = std::min(source.size(), kHeaderWindow);
    for (std::size_t i = 0; i + 5 <= limit; ++i) {
        if (source.substr(i, 5) != "%PDF-") continue;
        // Only the marker must start inside the window; the version bytes are checked against the
        // whole source. A first marker with a bad version ends the search at once, with no later
        // marker tried.
        if (i + 8 > source.size() || !is_digit(source[i + 5]) || source[i + 6] != '.' || !is_digit(source[i + 7])) {
            return std::unexpected(Error::unsupported("malformed %PDF- version"));
        }
        return Header{i, static_cast<std::uint8_t>(source[i + 5] - '0'), static_cast<std::uint8_t>(source[i + 7] - '0')};
    }
    return std::unexpected(Error::unsupported("missing %PDF- header"));
}

}  // namespace

// Replaces the header's version with the catalog's /Version when that is a name starting with
// digit, dot, digit; /Version /1.7 sets 1 and 7, and any bytes after the third are ignored. Every
// failure returns quietly, so the header version stands.
void Document::apply_catalog_version() {
    const Object* root = parts_.trailer.find("Root");
    const auto* reference = root != nullptr ? root->get_if<Reference>() : nullptr;
    if (reference == nullptr) return;
    auto catalog = load(reference->num);
    if (!catalog) return;
    // A catalog that loads as a bare reference is followed once more, and only once.
    if (const auto* next = (*catalog)->get_if<Reference>()) {
        catalog = load(next->num);
        if (!catalog) return;
    }
    const Dictionary* dict = (*catalog)->dictionary();
    if (dict == nullptr) return;
    const Object* version = dict->find("Version");
    const auto* name = version != nullptr ? version->get_if<Name>() : nullptr;
    if (name == nullptr || name->bytes.size() < 3) return;
    const std::string& v = name->bytes;
    if (!is_digit(v[0]) || v[1] != '.' || !is_digit(v[2])) return;
    parts_.version_major = static_cast<std::uint8_t>(v[0] - '0');
    parts_.version_minor = static_cast<std::uint8_t>(v[2] - '0');
}

// The gate that decides whether a parse stands. /Root must be a reference that resolves to a
// dictionary with /Type /Catalog, and /Pages must resolve to, or directly be, a dictionary. Every
// failure is reported as a cross-reference error at offset 0.
Result<void> Document::validate() const {
    auto fail = [](const char* message) { return std::unexpected(Error::xref(0, message)); };
    const Object* root = parts_.trailer.find("Root");
    const auto* root_reference = root != nullptr ? root->get_if<Reference>() : nullptr;
    if (root_reference == nullptr) return fail("trailer has no /Root");
    const auto catalog = resolve(*root_reference);
    if (!catalog) return fail("/Root does not resolve");
    const Dictionary* catalog_dict = (*catalog)->dictionary();
    if (catalog_dict == nullptr) return fail("/Root is not a dictionary");
    const Object* type = catalog_dict->find("Type");
    const auto* type_name = type != nullptr ? type->get_if<Name>() : nullptr;
    if (type_name == nullptr || type_name->bytes != "Catalog") return fail("/Root is not /Type /Catalog");
    const Object* pages = catalog_dict->find("Pages");
    if (pages == nullptr) return fail("catalog has no /Pages");
    ObjectPtr pages_object;
    if (const auto* pages_reference = pages->get_if<Reference>()) {
        const auto resolved = resolve(*pages_reference);
        if (!resolved) return fail("/Pages does not resolve");
        pages_object = *resolved;
    } else {
        // A direct /Pages is copied into a shared object, so both branches reach the same check
        // below.
        pages_object = std::make_shared<const Object>(*pages);
    }
    // Only a dictionary is required here; the node's /Type and its kids are not examined.
    if (pages_object->dictionary() == nullptr) return fail("/Pages is not a page-tree node");
    return {};
}

// The header is found first, then the cross-reference chain is read and the result is gated.
// Without `repair`, any failure is returned as an error. With it, a gated-out clean parse is kept
// as a fallback and the scan runs. The repaired document wins if it validates or if there is no
// fallback.
Result<Document> Document::open(std::shared_ptr<const std::string> source, bool repair, const ReaderLimits& limits) {
    // A null source is treated as empty, so find_header reports "empty document".
    if (!source) source = std::make_shared<const std::string>();
    const auto header = find_header(*source);
    if (!header) return std::unexpected(header.error());

    // Each document receives a copy of these warnings when it is built, so a warning added later
    // must be copied in by hand, as is done for the fallback.
    std::vector<Diagnostic> warnings;
    if (header->offset > 0) {
        warnings.push_back({std::to_string(header->offset) + " junk byte(s) before %PDF- header", 0, 7});
    }

    // Whichever document is returned has already spent what reading it took.
    const auto budget = std::make_shared<DecodeBudget>(limits.decoded_total);
    // Every document built here shares the same decode budget. The catalog version is applied only
    // after the budget is set, since loading the catalog can decode streams.
    auto build = [&](std::map<std::uint32_t, XrefEntry> xref, Dictionary trailer, bool clean) {
        DocumentParts parts;
        parts.source = source;
        parts.header_offset = header->offset;
        parts.version_major = header->major;
        parts.version_minor = header->minor;
        parts.xref = std::move(xref);
        parts.trailer = std::move(trailer);
        parts.limits = limits;
        parts.clean_parse = clean;
        parts.lenient = repair;
        parts.warnings = warnings;
        Document document(std::move(parts));
        document.decode_budget_ = budget;
        document.apply_catalog_version();
        return document;
    };

    // The clean parse: the cross-reference chain, then the gate.
    std::optional<Document> fallback;
    auto chain = read_xref_chain(*source, header->offset, limits, *budget);
    if (!chain) {
        if (!repair) return std::unexpected(chain.error());
        warnings.push_back({"cross-reference unreadable (" + chain.error().display() + "); reconstructing", 0, 1});
    } else {
        warnings.insert(warnings.end(), chain->warnings.begin(), chain->warnings.end());
        // A parse counts as clean only when the chain was read and the header sat at byte 0.
        Document document = build(std::move(chain->entries), std::move(chain->trailer), header->offset == 0);
        auto gate = document.validate();
        if (gate) return document;
        if (!repair) return std::unexpected(gate.error());
        warnings.push_back({"clean parse failed the catalog/page-tree validation gate", 0, 2});
        // The fallback was built before the gate warning existed, so its warnings are refreshed
        // here.
        document.parts_.warnings = warnings;
        fallback.emplace(std::move(document));
    }

    // The repair scan; it runs once.
    auto scanned = repair_scan(*source, header->offset, limits, *budget);
    // A failed scan still returns the gated-out clean parse when one exists, rather than the
    // scan's error.
    if (!scanned) {
        if (fallback) return std::move(*fallback);
        return std::unexpected(scanned.error());
    }
    warnings.insert(warnings.end(), scanned->warnings.begin(), scanned->warnings.end());
    Document repaired = build(std::move(scanned->entries), std::move(scanned->trailer), false);
    repaired.parts_.repair_notes = std::move(scanned->notes);
    // The repaired document keeps the object streams the scan already decoded, which were paid for
    // from the shared budget.
    repaired.object_streams_ = std::move(scanned->object_streams);
    // An unvalidated repair is still returned when there is nothing to fall back on.
    if (repaired.validate() || !fallback) return repaired;
    return std::move(*fallback);
}

}  // namespace deckforge::pdf
