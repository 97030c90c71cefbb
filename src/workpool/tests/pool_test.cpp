/*
 * Tests for Pool and parallel_map: results stay in index order for any worker count, the first
 * failure stops handing out indices, several threads can run loops on one pool at once, loops can
 * nest on the shared pool, and a throwing body becomes the loop's failure only after every thread
 * has left it. Loops are driven both directly through for_each_index and through parallel_map.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "workpool/pool.hpp"

namespace deckforge::workpool {
namespace {

// Serves as on_failure, so a thrown body reaches the string error type as just its message.
std::string failure_text(const LoopFailure& failure) { return failure.message; }

TEST(Pool, MapKeepsIndexOrderWithAnyNumberOfWorkers) {
    // Zero workers runs the whole loop on the caller; 1 and 3 make the workers take indices too.
    for (const unsigned workers : {0u, 1u, 3u}) {
        Pool pool(workers);
        const auto squares = parallel_map<std::size_t, std::string>(
            pool, 1000, [](std::size_t i) { return std::expected<std::size_t, std::string>(i * i); }, failure_text);
        ASSERT_TRUE(squares) << workers;
        for (std::size_t i = 0; i < squares->size(); ++i) ASSERT_EQ((*squares)[i], i * i);
    }
}

TEST(Pool, FirstFailureStopsHandingOutWork) {
    Pool pool(2);
    std::atomic<int> started{0};
    const auto result = parallel_map<int, std::string>(pool, 100000, [&](std::size_t i) -> std::expected<int, std::string> {
        ++started;
        // Only index 10 fails, so whichever thread records it, the error is this one.
        if (i == 10) return std::unexpected("item " + std::to_string(i));
        return 1;
    }, failure_text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "item 10");
    // Only the indices already taken when the failure was recorded run.
    EXPECT_LT(started.load(), 1000);
}

TEST(Pool, SeveralCallersShareTheWorkers) {
    Pool pool(2);
    std::vector<std::jthread> callers;
    std::atomic<long> total{0};
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                ASSERT_TRUE(pool.for_each_index(200, [&](std::size_t i) {
                    total += static_cast<long>(i);
                    return true;
                }));
            }
        });
    }
    // Clearing the vector joins every caller thread, so total is final before the check.
    callers.clear();
    // Each loop adds 0..199, that is 19900, for 4 callers times 50 rounds.
    EXPECT_EQ(total.load(), 4L * 50 * (199 * 200 / 2));
}

TEST(Pool, LoopsMayNest) {
    Pool& pool = shared_pool();
    std::atomic<int> inner{0};
    const auto outer = pool.for_each_index(8, [&](std::size_t) {
        // The inner loop's caller works on its own loop, so it finishes even while every worker is
        // busy.
        return pool.for_each_index(8, [&](std::size_t) {
                   ++inner;
                   return true;
               }).has_value();
    });
    EXPECT_TRUE(outer);
    EXPECT_EQ(inner.load(), 64);
}

// A body that throws, on a worker or on the caller, comes back as the loop's
// failure; the loop returns only once no other body is still running (its
// job lives on the caller's stack).
TEST(Pool, ThrowingBodiesBecomeFailuresAfterEveryThreadLeft) {
    for (const std::size_t thrower : {std::size_t{0}, std::size_t{5}}) {
        Pool pool(3);
        std::atomic<int> running{0};
        std::atomic<int> running_at_return{-1};
        const auto result = pool.for_each_index(64, [&](std::size_t i) {
            ++running;
            if (i == thrower) {
                // Decrementing before the throw leaves running counting only bodies still inside.
                --running;
                throw std::bad_alloc();
            }
            // The sleep keeps other bodies in flight when the throw happens.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
            return true;
        });
        // Zero here shows the loop waited for every other body to return.
        running_at_return = running.load();
        ASSERT_FALSE(result) << thrower;
        EXPECT_TRUE(result.error().out_of_memory);
        EXPECT_EQ(running_at_return.load(), 0) << thrower;
    }

    Pool pool(2);
    const auto mapped = parallel_map<int, std::string>(
        pool, 16, [](std::size_t i) -> std::expected<int, std::string> {
            if (i == 3) throw std::runtime_error("broken item");
            return 1;
        },
        failure_text);
    ASSERT_FALSE(mapped);
    EXPECT_EQ(mapped.error(), "broken item");
}

}  // namespace
}  // namespace deckforge::workpool
