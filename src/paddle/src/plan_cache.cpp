#include "paddle/plan_cache.hpp"

#include <algorithm>
#include <utility>

namespace deckforge::paddle {

PlanCache::PlanCache(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

PaddleResult<SharedPlan> PlanCache::get(PlanSize size, const Loader& load) {
    const auto same_size = [&](const Entry& entry) { return entry.size == size; };
    {
        std::lock_guard lock(mutex_);
        if (auto found = std::find_if(entries_.begin(), entries_.end(), same_size); found != entries_.end()) {
            entries_.splice(entries_.begin(), entries_, found);
            return found->plan;
        }
    }
    // Building takes long, and callers that need other sizes must not wait
    // for it.
    auto plan = load();
    if (!plan) return plan;
    std::list<Entry> dropped;  // released after the lock, when no caller holds them
    {
        std::lock_guard lock(mutex_);
        if (auto found = std::find_if(entries_.begin(), entries_.end(), same_size); found != entries_.end())
            dropped.splice(dropped.end(), entries_, found);
        entries_.push_front({size, *plan});
        while (entries_.size() > capacity_) dropped.splice(dropped.end(), entries_, std::prev(entries_.end()));
    }
    return plan;
}

std::size_t PlanCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace deckforge::paddle
