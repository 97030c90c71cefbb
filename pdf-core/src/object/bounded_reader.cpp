/*
 * Sorts and deduplicates the known object starts so that next_start_after can find an object's
 * bound by binary search. take and give_back manage one atomic byte budget shared by every read,
 * set to kLongParsePasses times the source size.
 */
#include "object/bounded_reader.hpp"

#include <algorithm>

namespace deckforge::pdf {

BoundedObjectReader::BoundedObjectReader(std::string_view source, std::vector<std::uint64_t> starts,
                                         std::uint64_t max_depth)
    : source_(source),
      starts_(std::move(starts)),
      max_depth_(max_depth),
      long_parse_budget_(kLongParsePasses * source.size()) {
    std::sort(starts_.begin(), starts_.end());
    starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
}

std::size_t BoundedObjectReader::next_start_after(std::size_t offset) const {
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), std::uint64_t{offset});
    // upper_bound finds a start strictly after `offset`, so an object's own start is never its
    // bound. A start at or past the end counts as the end.
    if (next == starts_.end() || *next >= source_.size()) return source_.size();
    return static_cast<std::size_t>(*next);
}

std::uint64_t BoundedObjectReader::take(std::uint64_t wanted) {
    std::uint64_t left = long_parse_budget_.load(std::memory_order_relaxed);
    std::uint64_t granted = 0;
    do {
        // If another thread changed the budget, compare_exchange reloads `left` and the grant is
        // recomputed. A grant never exceeds `left`: with 100 left and 300 wanted, it grants 100
        // and leaves 0.
        granted = std::min(left, wanted);
    } while (!long_parse_budget_.compare_exchange_weak(left, left - granted, std::memory_order_relaxed));
    return granted;
}

void BoundedObjectReader::give_back(std::uint64_t bytes) {
    long_parse_budget_.fetch_add(bytes, std::memory_order_relaxed);
}

}  // namespace deckforge::pdf
