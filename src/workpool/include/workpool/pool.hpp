// A process-wide pool of worker threads for data-parallel loops. A loop is
// split by index: the calling thread and every idle worker take the next
// index from a shared counter, so uneven items balance themselves. Results
// stay in index order, and a loop stops handing out indices after its first
// failure.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace deckforge::workpool {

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
    // returns false no further index is handed out. Several threads may run
    // loops at once; the workers share themselves among them.
    void for_each_index(std::size_t count, const std::function<bool(std::size_t)>& body);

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

// Maps fn over 0..count-1 on the pool. fn returns std::expected<T, E>; the
// results come back in index order, or the error of the failing index that
// was recorded first, after which no new index is started.
template <class T, class E, class Fn>
std::expected<std::vector<T>, E> parallel_map(Pool& pool, std::size_t count, Fn&& fn) {
    std::vector<std::optional<T>> slots(count);
    std::mutex error_lock;
    std::optional<E> error;
    pool.for_each_index(count, [&](std::size_t index) {
        auto result = fn(index);
        if (result) {
            slots[index].emplace(std::move(*result));
            return true;
        }
        std::lock_guard guard(error_lock);
        if (!error) error.emplace(std::move(result.error()));
        return false;
    });
    if (error) return std::unexpected(std::move(*error));
    std::vector<T> values;
    values.reserve(count);
    for (auto& slot : slots) values.push_back(std::move(*slot));
    return values;
}

}  // namespace deckforge::workpool
