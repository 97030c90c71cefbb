// The most recently used plans of one model, keyed by input size. Each plan
// holds a compiled model and the buffers of its runs, a hundred megabytes or
// so for a detection input, so the cache keeps a fixed number of them and
// drops the one used longest ago to make room for a new size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

#include "paddle/error.hpp"
#include "paddle/plan.hpp"

namespace deckforge::paddle {

struct PlanSize {
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    bool operator==(const PlanSize&) const = default;
};

class PlanCache {
public:
    using Loader = std::function<PaddleResult<SharedPlan>()>;

    // capacity: at least 1.
    explicit PlanCache(std::size_t capacity);

    // The plan cached for size, which becomes the most recently used; else
    // the one load() builds, without the lock held, inserted as the most
    // recently used (replacing one another caller inserted for the same size
    // meanwhile) and dropping the least recently used beyond the capacity. A
    // dropped plan lives on while a caller still holds it. A failed load is
    // returned and leaves the cache as it was.
    PaddleResult<SharedPlan> get(PlanSize size, const Loader& load);

    std::size_t size() const;
    std::size_t capacity() const { return capacity_; }

private:
    struct Entry {
        PlanSize size;
        SharedPlan plan;
    };

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
};

}  // namespace deckforge::paddle
