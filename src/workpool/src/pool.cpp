#include "workpool/pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <new>

#include <unistd.h>

namespace deckforge::workpool {

struct Pool::Job {
    std::size_t count;
    const std::function<bool(std::size_t)>* body;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    unsigned helpers = 0;  // workers inside run(); guarded by State::lock
    std::mutex failure_lock;
    std::optional<LoopFailure> failure;  // the first body that threw

    // Never throws: an exception leaving a worker would end the process, and
    // one leaving the caller early would free the job under the workers.
    void run() noexcept {
        while (!stopped.load(std::memory_order_relaxed)) {
            const std::size_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            if (!call(index)) stopped.store(true, std::memory_order_relaxed);
        }
    }
    bool exhausted() const { return stopped.load() || next.load() >= count; }

private:
    bool call(std::size_t index) noexcept {
        try {
            return (*body)(index);
        } catch (const std::bad_alloc&) {
            record({true, "out of memory"});
        } catch (const std::exception& error) {
            record({false, error.what()});
        } catch (...) {
            record({false, "unknown exception"});
        }
        return false;
    }
    void record(LoopFailure failed) noexcept {
        std::lock_guard guard(failure_lock);
        if (!failure) failure.emplace(std::move(failed));
    }
};

struct Pool::State {
    std::mutex lock;
    std::condition_variable_any work_ready;
    std::condition_variable job_left;
    std::deque<Job*> jobs;  // loops that still hand out indices
};

Pool::Pool(unsigned workers) : state_(std::make_unique<State>()) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        threads_.emplace_back([this](std::stop_token stop) { work(stop); });
    }
}

Pool::~Pool() {
    for (auto& thread : threads_) thread.request_stop();
    threads_.clear();  // joins; the stop requests wake the waiting workers
}

void Pool::work(std::stop_token stop) {
    std::unique_lock guard(state_->lock);
    for (;;) {
        if (!state_->work_ready.wait(guard, stop, [&] { return !state_->jobs.empty(); })) return;
        Job* job = state_->jobs.front();
        ++job->helpers;
        guard.unlock();
        job->run();
        guard.lock();
        // The first thread to find the loop exhausted takes it off the queue.
        std::erase(state_->jobs, job);
        if (--job->helpers == 0) state_->job_left.notify_all();
    }
}

std::expected<void, LoopFailure> Pool::for_each_index(std::size_t count,
                                                     const std::function<bool(std::size_t)>& body) {
    if (count == 0) return {};
    Job job;
    job.count = count;
    job.body = &body;
    bool shared = !threads_.empty() && count > 1;
    if (shared) {
        try {
            std::lock_guard guard(state_->lock);
            state_->jobs.push_back(&job);
        } catch (const std::bad_alloc&) {
            shared = false;  // the caller can still do the whole loop
        }
        if (shared) state_->work_ready.notify_all();
    }
    job.run();
    if (shared) {
        std::unique_lock guard(state_->lock);
        std::erase(state_->jobs, &job);
        // The job lives on this stack: wait until no worker is inside it.
        state_->job_left.wait(guard, [&] { return job.helpers == 0; });
    }
    if (job.failure) return std::unexpected(std::move(*job.failure));
    return {};
}

Pool& shared_pool() {
    // Leaked on purpose: workers must not be joined while the interpreter
    // shuts down, and a forked child replaces the pool whose threads it lost.
    static std::mutex lock;
    static Pool* pool = nullptr;
    static pid_t owner = 0;
    std::lock_guard guard(lock);
    if (pool == nullptr || owner != getpid()) {
        const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
        pool = new Pool(cpus - 1);
        owner = getpid();
    }
    return *pool;
}

Pool& caller_only_pool() {
    static Pool pool(0);
    return pool;
}

}  // namespace deckforge::workpool
