// A process-wide pool of worker threads for data-parallel loops. A loop is
// split by index: the calling thread and every idle worker take the next
// index from a shared counter, so uneven items balance themselves. Results
// stay in index order, and a loop stops handing out indices after its first
// failure. A body that throws (an allocation failure, say) stops its loop
// like a failure; the loop's caller gets it back as a value once every
// thread has left the loop.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace deckforge::workpool {

// A loop body that threw, on whichever thread ran it.
struct LoopFailure {
    bool out_of_memory = false;
    std::string message;  // what() of the exception, when it had one
};

class Pool {
public:
    // `workers` threads besides the callers; 0 runs every loop on its caller.
    explicit Pool(unsigned workers);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

    // Calls body(i) for the indices 0 to count - 1, on the caller and the
    // workers, and returns when every started call has returned. Once a call
    // returns false or throws no further index is handed out; the first
    // exception comes back as the failure. Several threads may run loops at
    // once; the workers share themselves among them.
    [[nodiscard]] std::expected<void, LoopFailure> for_each_index(std::size_t count,
                                                                  const std::function<bool(std::size_t)>& body);

private:
    struct Job;
    struct State;

    void work(std::stop_token stop);

    std::unique_ptr<State> state_;
    std::vector<std::jthread> threads_;
};

// The pool shared by the whole process: one thread per logical CPU besides
// the caller (so calls use every CPU). Created on first use; a child process
// after fork gets a pool of its own.
Pool& shared_pool();

// A pool without workers: its loops run on their caller. For work too small
// to repay waking other threads.
Pool& caller_only_pool();

// Maps fn over 0..count-1 on the pool. fn returns std::expected<T, E>; the
// results come back in index order, or the error of the failing index that
// was recorded first, after which no new index is started. A body that
// throws gives on_failure(LoopFailure) as the error.
template <class T, class E, class Fn, class OnFailure>
std::expected<std::vector<T>, E> parallel_map(Pool& pool, std::size_t count, Fn&& fn, OnFailure&& on_failure) {
    std::vector<std::optional<T>> slots(count);
    std::mutex error_lock;
    std::optional<E> error;
    auto loop = pool.for_each_index(count, [&](std::size_t index) {
        auto result = fn(index);
        if (result) {
            slots[index].emplace(std::move(*result));
            return true;
        }
        std::lock_guard guard(error_lock);
        if (!error) error.emplace(std::move(result.error()));
        return false;
    });
    if (!loop) return std::unexpected(on_failure(std::move(loop.error())));
    if (error) return std::unexpected(std::move(*error));
    std::vector<T> values;
    values.reserve(count);
    for (auto& slot : slots) values.push_back(std::move(*slot));
    return values;
}

}  // namespace deckforge::workpool
