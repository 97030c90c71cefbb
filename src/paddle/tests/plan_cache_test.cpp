// The plan cache: the capacity holds, the plan used longest ago goes first, a
// hit builds nothing, and neither a failed build nor a caller still running a
// dropped plan disturbs it.
#include "paddle/plan_cache.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace deckforge::paddle {
namespace {

// A plan that keeps the size it was built for, so a test can check that a returned plan belongs to
// its request; running it gives an empty tensor.
class NamedPlan final : public Plan {
public:
    explicit NamedPlan(PlanSize size) : size(size) {}
    std::expected<Tensor, std::string> run(std::span<const float>) const override { return Tensor{}; }
    PlanSize size;
};

// Builds a plan for whatever size it is asked for and counts the builds.
struct CountingBuilds {
    std::vector<PlanSize> built;

    // The builder runs only when the cache misses, so built lists exactly the misses, in order.
    PaddleResult<SharedPlan> get(PlanCache& cache, PlanSize size) {
        return cache.get(size, [&]() -> PaddleResult<SharedPlan> {
            built.push_back(size);
            return std::make_shared<const NamedPlan>(size);
        });
    }
};

// kC and kD share a width and differ in height, so the cache must key on both.
constexpr PlanSize kA{736, 992}, kB{736, 1312}, kC{160, 2016}, kD{32, 2016};

TEST(PlanCache, KeepsTheMostRecentlyUsedUpToItsCapacity) {
    const struct {
        const char* what;
        std::size_t capacity;
        std::vector<PlanSize> requests;
        std::vector<PlanSize> built;
    } cases[] = {
        {"a hit builds nothing", 2, {kA, kA, kB, kA, kB}, {kA, kB}},
        {"the least recently used goes", 2, {kA, kB, kC, kA}, {kA, kB, kC, kA}},
        {"a hit makes a plan the most recent", 2, {kA, kB, kA, kC, kA, kB}, {kA, kB, kC, kB}},
        {"one plan serves a run of one size", 1, {kA, kA, kA, kB, kB, kA}, {kA, kB, kA}},
        {"sizes cycling through more than the capacity", 3, {kA, kB, kC, kD, kA, kB}, {kA, kB, kC, kD, kA, kB}},
        {"sizes cycling within the capacity", 3, {kA, kB, kC, kA, kB, kC}, {kA, kB, kC}},
    };
    // Trace of the third case at capacity 2: A and B are built, A hits and becomes the most
    // recent, C evicts B, A hits again, and B is rebuilt, giving A, B, C, B.
    for (const auto& [what, capacity, requests, built] : cases) {
        SCOPED_TRACE(what);
        PlanCache cache(capacity);
        CountingBuilds builds;
        for (const PlanSize size : requests) {
            auto plan = builds.get(cache, size);
            ASSERT_TRUE(plan);
            EXPECT_EQ(static_cast<const NamedPlan&>(**plan).size, size);
            // The cache must never hold more than its capacity after any request.
            EXPECT_LE(cache.size(), capacity);
        }
        EXPECT_EQ(builds.built, built);
    }
}

TEST(PlanCache, AHitReturnsTheSamePlan) {
    PlanCache cache(2);
    CountingBuilds builds;
    const SharedPlan first = *builds.get(cache, kA);
    ASSERT_TRUE(builds.get(cache, kB));
    // The same pointer must come back, not an equal copy.
    EXPECT_EQ(*builds.get(cache, kA), first);
}

TEST(PlanCache, ADroppedPlanLivesOnWithItsCaller) {
    PlanCache cache(1);
    CountingBuilds builds;
    SharedPlan held = *builds.get(cache, kA);
    // The weak pointer watches the plan without keeping it alive.
    const std::weak_ptr<const Plan> watched = held;
    ASSERT_TRUE(builds.get(cache, kB));
    // At capacity 1, building B evicts A, yet the caller's reference keeps A alive until it is
    // reset.
    EXPECT_FALSE(watched.expired());
    held.reset();
    EXPECT_TRUE(watched.expired());
}

TEST(PlanCache, AFailedBuildIsReturnedAndChangesNothing) {
    PlanCache cache(2);
    CountingBuilds builds;
    ASSERT_TRUE(builds.get(cache, kA));
    ASSERT_TRUE(builds.get(cache, kB));
    // A builder that fails: its error must come back unchanged, the cache must keep its two plans,
    // and A and B must still hit without being rebuilt.
    auto failed = cache.get(
        kC, [] { return PaddleResult<SharedPlan>(std::unexpected(PaddleError::unsupported("paddle: no model"))); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "paddle: no model");
    EXPECT_EQ(cache.size(), 2U);
    ASSERT_TRUE(builds.get(cache, kA));
    ASSERT_TRUE(builds.get(cache, kB));
    EXPECT_EQ(builds.built, (std::vector<PlanSize>{kA, kB}));
}

}  // namespace
}  // namespace deckforge::paddle
