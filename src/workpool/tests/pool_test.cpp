#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "workpool/pool.hpp"

namespace deckforge::workpool {
namespace {

TEST(Pool, MapKeepsIndexOrderWithAnyNumberOfWorkers) {
    for (const unsigned workers : {0u, 1u, 3u}) {
        Pool pool(workers);
        const auto squares = parallel_map<std::size_t, std::string>(pool, 1000, [](std::size_t i) {
            return std::expected<std::size_t, std::string>(i * i);
        });
        ASSERT_TRUE(squares) << workers;
        for (std::size_t i = 0; i < squares->size(); ++i) ASSERT_EQ((*squares)[i], i * i);
    }
}

TEST(Pool, FirstFailureStopsHandingOutWork) {
    Pool pool(2);
    std::atomic<int> started{0};
    const auto result = parallel_map<int, std::string>(pool, 100000, [&](std::size_t i) -> std::expected<int, std::string> {
        ++started;
        if (i == 10) return std::unexpected("item " + std::to_string(i));
        return 1;
    });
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
                pool.for_each_index(200, [&](std::size_t i) {
                    total += static_cast<long>(i);
                    return true;
                });
            }
        });
    }
    callers.clear();
    EXPECT_EQ(total.load(), 4L * 50 * (199 * 200 / 2));
}

TEST(Pool, LoopsMayNest) {
    Pool& pool = shared_pool();
    std::atomic<int> inner{0};
    pool.for_each_index(8, [&](std::size_t) {
        pool.for_each_index(8, [&](std::size_t) {
            ++inner;
            return true;
        });
        return true;
    });
    EXPECT_EQ(inner.load(), 64);
}

}  // namespace
}  // namespace deckforge::workpool
