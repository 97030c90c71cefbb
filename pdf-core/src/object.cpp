/*
 * Keeps each Dictionary's entries in a vector sorted by key, so find, set and erase locate a key
 * by binary search and equality can compare the vectors directly. Stream data is a variant holding
 * owned bytes, a shared pointer to bytes, or a SourceRange into the source. stream_bytes turns any
 * of them into a view, checking that a range lies inside the source.
 */
#include "pdf-core/object.hpp"

#include <algorithm>

namespace deckforge::pdf {

namespace {

// Returns the first entry whose key is not less than `key`: the match if there is one, otherwise
// where it would be inserted. The entries must already be sorted by key.
auto lower_bound_of(auto& entries, std::string_view key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto& entry, std::string_view k) { return std::string_view(entry.first) < k; });
}

}  // namespace

const Object* Dictionary::find(std::string_view key) const {
    const auto it = lower_bound_of(entries_, key);
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
}

Object* Dictionary::find(std::string_view key) {
    const auto it = lower_bound_of(entries_, key);
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
}

void Dictionary::set(std::string key, Object value) {
    const auto it = lower_bound_of(entries_, key);
    if (it != entries_.end() && it->first == key) {
        it->second = std::move(value);
        return;
    }
    // Inserting at the lower bound keeps the order: with keys "A" and "C", setting "B" lands
    // before "C".
    entries_.emplace(it, std::move(key), std::move(value));
}

bool Dictionary::erase(std::string_view key) {
    const auto it = lower_bound_of(entries_, key);
    if (it == entries_.end() || it->first != key) return false;
    entries_.erase(it);
    return true;
}

// Both vectors are kept sorted, so the insertion order of keys does not affect equality.
bool operator==(const Dictionary& a, const Dictionary& b) { return a.entries_ == b.entries_; }

namespace {

std::string_view data_view(const StreamData& data) {
    if (const auto* owned = std::get_if<std::string>(&data)) return *owned;
    if (const auto* shared = std::get_if<std::shared_ptr<const std::string>>(&data)) {
        // A null shared pointer reads as empty data.
        return *shared ? std::string_view(**shared) : std::string_view{};
    }
    return {};
}

}  // namespace

bool operator==(const Stream& a, const Stream& b) {
    if (!(a.dict == b.dict)) return false;
    const auto* range_a = std::get_if<SourceRange>(&a.data);
    const auto* range_b = std::get_if<SourceRange>(&b.data);
    // Ranges are compared as ranges, never by their bytes, so a range and owned data never compare
    // equal.
    if (range_a != nullptr || range_b != nullptr) return range_a != nullptr && range_b != nullptr && *range_a == *range_b;
    return data_view(a.data) == data_view(b.data);
}

const Dictionary* Object::dictionary() const {
    if (const auto* dict = std::get_if<Dictionary>(&value)) return dict;
    if (const auto* stream = std::get_if<Stream>(&value)) return &stream->dict;
    return nullptr;
}

Result<std::string_view> stream_bytes(const StreamData& data, std::string_view source) {
    const auto* range = std::get_if<SourceRange>(&data);
    if (range == nullptr) return data_view(data);
    // Checking before adding keeps offset + length from wrapping around, for example with offset
    // 10 and length UINT64_MAX - 5.
    if (range->length > UINT64_MAX - range->offset) return std::unexpected(Error::source("slice length overflow"));
    if (range->offset + range->length > source.size()) {
        return std::unexpected(Error::source("slice past end of source"));
    }
    // Both values fit in size_t here because their sum is at most source.size().
    return source.substr(static_cast<std::size_t>(range->offset), static_cast<std::size_t>(range->length));
}

}  // namespace deckforge::pdf
