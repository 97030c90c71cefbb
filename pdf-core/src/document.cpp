/*
 * Implements Document's reading and editing: objects are parsed lazily from their cross-reference
 * entries, and a change-set of added and replaced objects sits above them. get looks in the
 * change-set, then the cache, then calls load, which parses an in-use entry through the bounded
 * reader or hands a compressed entry to load_compressed; load_compressed fetches its container
 * through get and decodes it against the shared decode budget. changes_lock_ guards the
 * change-set, and cache_lock_ guards the object cache and the decoded object streams. No lock is
 * held while an object is loaded. resolve chains get calls, bounded by a hop count and a set of
 * visited numbers.
 */
#include "pdf-core/document.hpp"

#include <limits>
#include <mutex>
#include <set>

#include "decode_budget.hpp"
#include "object/bounded_reader.hpp"
#include "object/parse.hpp"
#include "object_stream.hpp"
#include "xref.hpp"

namespace deckforge::pdf {

Document::Document(DocumentParts parts)
    : parts_(std::move(parts)), decode_budget_(std::make_shared<DecodeBudget>(parts_.limits.decoded_total)) {
    // A null source becomes an empty string, so source() and the reader always have bytes to refer
    // to.
    if (!parts_.source) parts_.source = std::make_shared<const std::string>();
    std::vector<std::uint64_t> starts;
    for (const auto& [num, entry] : parts_.xref) {
        if (const auto* in_use = std::get_if<InUseEntry>(&entry)) {
            // Only in-use entries give start offsets, shifted by the header offset the same way
            // load does it, so the starts match the positions load reads from.
            starts.push_back(shifted(in_use->offset, parts_.header_offset));
        }
    }
    object_reader_ = std::make_shared<BoundedObjectReader>(source(), std::move(starts), parts_.limits.recursion_depth);
}

// The locks are not moved: a moved-from document is not used again.
Document::Document(Document&& other) noexcept
    : parts_(std::move(other.parts_)),
      decode_budget_(std::move(other.decode_budget_)),
      object_reader_(std::move(other.object_reader_)),
      changes_(std::move(other.changes_)),
      cache_(std::move(other.cache_)),
      object_streams_(std::move(other.object_streams_)) {}

std::uint32_t Document::first_free_number() const {
    // Numbers stay below the object limit, so a /Size beyond it is as good as none.
    std::uint64_t next = 1;
    if (const Object* size = parts_.trailer.find("Size")) {
        if (const auto* value = size->get_if<std::int64_t>();
            value != nullptr && *value >= 0 && static_cast<std::uint64_t>(*value) <= parts_.limits.objects) {
            next = std::max<std::uint64_t>(next, static_cast<std::uint64_t>(*value));
        }
    }
    // The result is the larger of a usable /Size and one past the highest cross-reference number.
    // For example, /Size 10 with numbers up to 14 gives 15.
    if (!parts_.xref.empty()) next = std::max<std::uint64_t>(next, std::uint64_t{parts_.xref.rbegin()->first} + 1);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(next, std::numeric_limits<std::uint32_t>::max()));
}

Result<Reference> Document::add_object(Object object) {
    auto stored = std::make_shared<const Object>(std::move(object));
    std::unique_lock lock(changes_lock_);
    // The counter is computed on the first change and afterwards is only advanced by add_object.
    if (!changes_.next_number) changes_.next_number = first_free_number();
    const std::uint32_t num = *changes_.next_number;
    // The limit is checked before the counter moves, so a failed add leaves numbering unchanged.
    if (num >= parts_.limits.objects) return std::unexpected(Error::limit_exceeded(LimitKind::Objects));
    changes_.next_number = num + 1;
    changes_.entries[num] = std::move(stored);
    return Reference{num, 0};
}

Result<void> Document::set_object(std::uint32_t num, std::uint16_t /*gen*/, Object object) {
    if (num >= parts_.limits.objects) return std::unexpected(Error::limit_exceeded(LimitKind::Objects));
    auto stored = std::make_shared<const Object>(std::move(object));
    std::unique_lock lock(changes_lock_);
    if (!changes_.next_number) changes_.next_number = first_free_number();
    changes_.entries[num] = std::move(stored);
    return {};
}

Result<ObjectPtr> Document::get(std::uint32_t num) const {
    {
        std::shared_lock lock(changes_lock_);
        const auto change = changes_.entries.find(num);
        if (change != changes_.entries.end()) {
            // A deletion (nullopt) reads as a fresh Null object.
            if (!change->second) return std::make_shared<const Object>();
            return *change->second;
        }
    }
    {
        std::shared_lock lock(cache_lock_);
        const auto cached = cache_.find(num);
        if (cached != cache_.end()) return cached->second;
    }
    // The load runs with no lock held, so two threads may load the same number; try_emplace keeps
    // whichever was stored first, and both callers return that handle.
    auto loaded = load(num);
    if (!loaded) return loaded;
    std::unique_lock lock(cache_lock_);
    return cache_.try_emplace(num, std::move(*loaded)).first->second;
}

Result<ObjectPtr> Document::load(std::uint32_t num) const {
    const auto entry = parts_.xref.find(num);
    // A number missing from the cross-reference, or a free entry, fails as MissingObject with
    // generation 0, which resolve turns into Null for a lenient document.
    if (entry == parts_.xref.end()) return std::unexpected(Error::missing_object(num, 0));
    if (const auto* compressed = std::get_if<CompressedEntry>(&entry->second)) return load_compressed(num, *compressed);
    const auto* in_use = std::get_if<InUseEntry>(&entry->second);
    if (in_use == nullptr) return std::unexpected(Error::missing_object(num, 0));
    const std::uint64_t offset = shifted(in_use->offset, parts_.header_offset);
    const std::string_view src = source();
    // An offset equal to the source size passes here; the parser then meets the end of the input.
    if (offset > src.size()) return std::unexpected(Error::source("offset past end of source"));
    const Error other_object = Error::xref(offset, "object at xref offset has another number or generation");
    auto parsed = object_reader_->read(static_cast<std::size_t>(offset), [&](ObjectParser& parser) -> Result<Object> {
        const auto header = parser.parse_indirect_header();
        if (!header) return std::unexpected(header.error());
        // An entry that leads to another object is damage, not that object:
        // taking it would let one definition stand for every number that
        // points at it. The numbers are checked before the body is parsed.
        if (header->num != num || header->gen != in_use->gen) return std::unexpected(other_object);
        return parser.parse_indirect_body();
    });
    if (!parsed) {
        if (parsed.error() == other_object) return std::unexpected(other_object);
        // Any other parse failure is reported as a single Xref error at the offset, not as the
        // parser's own error.
        return std::unexpected(Error::xref(offset, "malformed object at xref offset"));
    }
    return std::make_shared<const Object>(std::move(*parsed));
}

Result<ObjectPtr> Document::load_compressed(std::uint32_t num, const CompressedEntry& entry) const {
    // A container that names itself fails at once instead of recursing.
    if (entry.stream_num == num) return std::unexpected(Error::xref(0, "object stream contains itself"));
    std::shared_ptr<const ObjectStreamContents> contents;
    {
        std::shared_lock lock(cache_lock_);
        const auto found = object_streams_.find(entry.stream_num);
        if (found != object_streams_.end()) contents = found->second;
    }
    if (!contents) {
        // A container may itself be listed as compressed in another stream;
        // hostile cross-references chain or loop such entries, so the
        // nesting of these lookups is bounded.
        thread_local std::uint64_t nesting = 0;
        // The counter belongs to this thread and counts nested container lookups. It is
        // decremented before any result is checked, so every path restores it.
        if (nesting >= parts_.limits.recursion_depth) return std::unexpected(Error::limit_exceeded(LimitKind::RecursionDepth));
        ++nesting;
        auto container = get(entry.stream_num);
        --nesting;
        if (!container) return std::unexpected(container.error());
        const auto* stream = (*container)->get_if<Stream>();
        if (stream == nullptr) return std::unexpected(Error::xref(0, "compressed object's container is not a stream"));
        // The decoding spends from the document's budget, so repeated container decodes all count
        // against decoded_total.
        auto read = read_object_stream(*stream, source(), parts_.limits, *decode_budget_);
        if (!read) return std::unexpected(read.error());
        contents = std::make_shared<const ObjectStreamContents>(std::move(*read));
        std::unique_lock lock(cache_lock_);
        // If another thread stored this container first, its contents stay in the map; this call
        // still uses its own decoded copy.
        object_streams_.try_emplace(entry.stream_num, contents);
    }
    auto object = object_in_stream(*contents, entry.index, num, parts_.limits);
    if (!object) return std::unexpected(object.error());
    return std::make_shared<const Object>(std::move(*object));
}

Result<ObjectPtr> Document::resolve(Reference reference) const {
    std::set<std::uint32_t> visited;
    std::uint64_t hops = 0;
    for (;;) {
        // With recursion_depth 256, the 257th lookup fails. A loop such as 5 → 6 → 5 is caught
        // sooner by the visited set; loops are detected by object number alone, whatever the
        // generation.
        if (++hops > parts_.limits.recursion_depth) return std::unexpected(Error::limit_exceeded(LimitKind::RecursionDepth));
        if (!visited.insert(reference.num).second) {
            return std::unexpected(Error::reference_cycle(reference.num, reference.gen));
        }
        auto object = get(reference.num);
        if (!object) {
            // Only a missing object becomes Null; every other error is returned as it is, lenient
            // or not.
            if (parts_.lenient && object.error().kind() == ErrorKind::MissingObject) return std::make_shared<const Object>();
            return object;
        }
        const auto* next = (*object)->get_if<Reference>();
        if (next == nullptr) return object;
        reference = *next;
    }
}

}  // namespace deckforge::pdf
