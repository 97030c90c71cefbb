/*
 * Shrinks the object set of a full save: drop_unreachable keeps only what the trailer's Root, Info
 * and Encrypt reach, merge_identical folds objects with equal serialized form into the
 * lowest-numbered one, and renumber gives the survivors consecutive numbers from 1. compact runs
 * these in that order, gated by level, so merging only keys reachable objects and renumbering
 * closes the gaps both earlier passes leave. Every pass edits the ObjectSet and the
 * TrailerReferences in place and rewrites references in both, so they stay consistent with each
 * other.
 */
#include "compaction.hpp"

#include <set>
#include <string>
#include <vector>

#include "writer.hpp"

namespace deckforge::pdf {

namespace {

// Visits every reference inside an object. Object depth is bounded by the
// reader's nesting limit, so plain recursion is safe.
template <class Visit>
void for_each_reference(Object& object, Visit&& visit) {
    if (auto* reference = object.get_if<Reference>()) {
        visit(*reference);
    } else if (auto* array = object.get_if<Array>()) {
        for (auto& element : *array) for_each_reference(element, visit);
    } else if (auto* dict = object.get_if<Dictionary>()) {
        for (auto& [key, value] : *dict) for_each_reference(value, visit);
    } else if (auto* stream = object.get_if<Stream>()) {
        // Only the stream's dictionary is searched; the stream data bytes are never scanned for
        // references.
        for (auto& [key, value] : stream->dict) for_each_reference(value, visit);
    }
}

void drop_unreachable(ObjectSet& objects, const TrailerReferences& trailer) {
    // The walk uses an explicit stack seeded with the trailer's references. A number already
    // reached or absent from the set is skipped, so reference cycles end and references to objects
    // that are not in the set are ignored.
    std::vector<std::uint32_t> work{trailer.root.num};
    if (trailer.info) work.push_back(trailer.info->num);
    if (trailer.encrypt) work.push_back(trailer.encrypt->num);
    std::set<std::uint32_t> reached;
    while (!work.empty()) {
        const std::uint32_t num = work.back();
        work.pop_back();
        if (reached.contains(num)) continue;
        const auto found = objects.find(num);
        if (found == objects.end()) continue;
        reached.insert(num);
        for_each_reference(found->second, [&](Reference& reference) { work.push_back(reference.num); });
    }
    // Whatever the walk did not reach is erased. For example, with Root 1 referencing 2, an object
    // 3 that only references itself is dropped.
    std::erase_if(objects, [&](const auto& entry) { return !reached.contains(entry.first); });
}

// A reference whose number is not a key of the map is left as it is; merged numbers are redirected
// to the object that was kept.
void rewrite_references(ObjectSet& objects, TrailerReferences& trailer, const std::map<std::uint32_t, std::uint32_t>& map) {
    auto rewrite = [&](Reference& reference) {
        const auto found = map.find(reference.num);
        if (found != map.end()) reference.num = found->second;
    };
    for (auto& [num, object] : objects) for_each_reference(object, rewrite);
    rewrite(trailer.root);
    if (trailer.info) rewrite(*trailer.info);
    if (trailer.encrypt) rewrite(*trailer.encrypt);
}

// Structure and page objects are identified by their number, never merged.
bool may_merge(const Object& object, std::uint8_t level) {
    const Dictionary* dict = object.dictionary();
    // Objects without a dictionary, such as numbers, strings or arrays, may always merge.
    if (dict == nullptr) return true;
    // At level 3 streams keep their identity, so streams merge only at level 4 and above.
    if (object.kind() == ObjectKind::Stream && level == 3) return false;
    if (dict->find("StructParent") != nullptr || dict->find("StructParents") != nullptr) return false;
    if (const Object* type = dict->find("Type")) {
        if (const auto* name = type->get_if<Name>()) {
            for (const char* kept : {"Annot", "Page", "Pages", "ObjStm", "Widget", "Catalog", "XRef"}) {
                if (name->bytes == kept) return false;
            }
        }
    }
    return true;
}

std::optional<std::string> merge_key(const Object& object, std::string_view source) {
    std::string key;
    if (const auto* stream = object.get_if<Stream>()) {
        Dictionary dict = stream->dict;
        dict.erase("Length");
        // An object that cannot be serialized, or a stream whose data range cannot be sliced from
        // the source, yields no key and is never merged.
        if (!serialize(Object{std::move(dict)}, source, key)) return std::nullopt;
        const auto data = stream_bytes(stream->data, source);
        if (!data) return std::nullopt;
        // The separator marks where the serialized dictionary ends and the data begins; Length was
        // erased above, so the data itself decides the match.
        key += std::string_view("\0stream\0", 8);
        key += *data;
        return key;
    }
    if (!serialize(object, source, key)) return std::nullopt;
    return key;
}

void merge_identical(ObjectSet& objects, TrailerReferences& trailer, std::uint8_t level, std::string_view source) {
    std::map<std::string, std::uint32_t> first_with_key;
    std::map<std::uint32_t, std::uint32_t> merged;
    for (const auto& [num, object] : objects) {
        if (!may_merge(object, level)) continue;
        auto key = merge_key(object, source);
        if (!key) continue;
        // Map order means the lowest-numbered object with a given key is kept and each later
        // duplicate maps to it. For example, identical objects 4, 7 and 9 keep 4 and map 7 and 9
        // to 4.
        const auto [found, inserted] = first_with_key.try_emplace(std::move(*key), num);
        if (!inserted) merged.emplace(num, found->second);
    }
    // Duplicates are erased first so that the rewrite below only touches the objects that are
    // kept.
    for (const auto& [num, target] : merged) objects.erase(num);
    rewrite_references(objects, trailer, merged);
}

void renumber(ObjectSet& objects, TrailerReferences& trailer) {
    std::map<std::uint32_t, std::uint32_t> numbers;
    ObjectSet renumbered;
    std::uint32_t next = 1;
    // New numbers follow the ascending old order, so objects 3, 8 and 12 become 1, 2 and 3.
    for (auto& [num, object] : objects) {
        numbers.emplace(num, next);
        renumbered.emplace(next, std::move(object));
        ++next;
    }
    objects = std::move(renumbered);
    // A reference to an object that is not written must stay dangling: kept
    // as it was, it could name one of the renumbered objects. One past the
    // last number is never written.
    const std::uint32_t dangling = next;
    auto rewrite = [&](Reference& reference) {
        const auto found = numbers.find(reference.num);
        reference.num = found != numbers.end() ? found->second : dangling;
    };
    // Continuing the example, a reference to a missing object 5 becomes 4, which is one past the
    // last number written.
    for (auto& [num, object] : objects) for_each_reference(object, rewrite);
    rewrite(trailer.root);
    if (trailer.info) rewrite(*trailer.info);
    if (trailer.encrypt) rewrite(*trailer.encrypt);
}

}  // namespace

// Level 0 leaves the set unchanged, and level 2 renumbers without merging.
void compact(ObjectSet& objects, TrailerReferences& trailer, std::uint8_t level, std::string_view source) {
    if (level >= 1) drop_unreachable(objects, trailer);
    if (level >= 3) merge_identical(objects, trailer, level, source);
    if (level >= 2) renumber(objects, trailer);
}

}  // namespace deckforge::pdf
