// The plan caches of the engine: keys, sharing, capacities, failures and
// concurrent loads, with a fake loader; and once with the real models.
#include "paddle/ocr_engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_for_tests.hpp"
#include "test_environment.hpp"

namespace deckforge::paddle {
namespace {

// Each instance is a distinct object, so comparing shared pointers tells apart plans from separate
// loads.
class FakePlan final : public Plan {
public:
    std::expected<Tensor, std::string> run(std::span<const float>) const override { return Tensor{}; }
};

// The defaulted == lets a whole list of recorded calls be compared in one expectation.
struct LoadCall {
    std::string file;
    std::uint32_t height;
    std::uint32_t width;
    PlanUse use;
    bool operator==(const LoadCall&) const = default;
};

// Records every load; the first `failures` loads fail.
class FakeLoader {
public:
    explicit FakeLoader(int failures = 0) : failures_(failures) {}

    // The returned loader captures this, so the FakeLoader must outlive the engine. Every test
    // declares it before the engine, so it is destroyed after it.
    PlanLoader loader() {
        return [this](std::string_view file, std::uint32_t height, std::uint32_t width, PlanUse use) {
            // The lock is needed because the concurrency tests call the loader from two threads at
            // once.
            std::lock_guard lock(mutex_);
            calls_.push_back({std::string(file), height, width, use});
            // Only the first `failures` calls fail; later calls succeed. This is how the tests
            // show a failure is not cached.
            if (failures_ > 0) {
                --failures_;
                return PaddleResult<SharedPlan>(std::unexpected(PaddleError::unsupported("paddle: no model")));
            }
            // A new plan on every call means two loads of one key never return the same pointer.
            return PaddleResult<SharedPlan>(std::make_shared<const FakePlan>());
        };
    }

    std::vector<LoadCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    int failures_;
    std::vector<LoadCall> calls_;
};

// Records the widths asked of it.
class FakeFamily final : public PlanFamily {
public:
    // plan is const in PlanFamily, so the width log is mutable and is written under the lock.
    PaddleResult<SharedPlan> plan(std::uint32_t width) const override {
        std::lock_guard lock(mutex_);
        widths_.push_back(width);
        return std::make_shared<const FakePlan>();
    }
    std::vector<std::uint32_t> widths() const {
        std::lock_guard lock(mutex_);
        return widths_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::uint32_t> widths_;
};

struct FamilyLoadCall {
    std::string file;
    std::uint32_t height;
    PlanUse use;
    bool operator==(const FamilyLoadCall&) const = default;
};

// Records every family load and keeps the families it made; the first
// `failures` loads fail. `meet` runs inside every load.
class FakeFamilyLoader {
public:
    // meet defaults to doing nothing. The concurrency test passes a rendezvous instead.
    explicit FakeFamilyLoader(int failures = 0, std::function<void()> meet = [] {})
        : failures_(failures), meet_(std::move(meet)) {}

    PlanFamilyLoader loader() {
        return [this](std::string_view file, std::uint32_t height, PlanUse use) {
            // meet runs before the mutex is taken, so two threads can be inside the loader
            // together. Calling it under the lock would leave the second thread unable to arrive,
            // and the rendezvous would time out.
            meet_();
            std::lock_guard lock(mutex_);
            calls_.push_back({std::string(file), height, use});
            if (failures_ > 0) {
                --failures_;
                return PaddleResult<SharedPlanFamily>(std::unexpected(PaddleError::unsupported("paddle: no model")));
            }
            // Every family made is kept, including one the engine discards, so a test can inspect
            // the widths each one was asked for.
            families_.push_back(std::make_shared<const FakeFamily>());
            return PaddleResult<SharedPlanFamily>(families_.back());
        };
    }

    std::vector<FamilyLoadCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::shared_ptr<const FakeFamily>> families() const {
        std::lock_guard lock(mutex_);
        return families_;
    }

private:
    mutable std::mutex mutex_;
    int failures_;
    std::function<void()> meet_;
    std::vector<FamilyLoadCall> calls_;
    std::vector<std::shared_ptr<const FakeFamily>> families_;
};

using PlanGetter = std::function<PaddleResult<SharedPlan>(OcrEngine&)>;

// Building an engine loads nothing. Each model is loaded on its first request.
TEST(OcrEngine, StartsWithEmptyCachesAndLoadsNothing) {
    FakeLoader loader;
    OcrEngine engine(loader.loader());
    EXPECT_EQ(engine.det_plan_count(), 0U);
    EXPECT_EQ(engine.rec_plan_count(), 0U);
    EXPECT_FALSE(engine.has_cls_plan());
    EXPECT_TRUE(loader.calls().empty());
}

// Detection plans are keyed on (height, width) in order, so 640 x 480 and 480 x 640 are separate
// entries. Recognition always loads at height 48 and the classifier at 80 x 160. Only detection
// asks for SingleCaller plans.
TEST(OcrEngine, EachCacheLoadsItsModelOncePerSize) {
    FakeLoader loader;
    OcrEngine engine(loader.loader());

    auto det = engine.det_plan(640, 480);
    ASSERT_TRUE(det);
    EXPECT_EQ(*engine.det_plan(640, 480), *det);
    auto det_transposed = engine.det_plan(480, 640);
    ASSERT_TRUE(det_transposed);
    EXPECT_NE(*det_transposed, *det);
    // The min keeps the count correct even if the detection capacity were below 2.
    EXPECT_EQ(engine.det_plan_count(), std::min<std::size_t>(2, OcrEngine::kDetPlanCapacity));

    auto rec = engine.rec_plan(320);
    ASSERT_TRUE(rec);
    EXPECT_EQ(*engine.rec_plan(320), *rec);
    ASSERT_TRUE(engine.rec_plan(640));
    EXPECT_EQ(engine.rec_plan_count(), 2U);

    auto cls = engine.cls_plan();
    ASSERT_TRUE(cls);
    EXPECT_EQ(*engine.cls_plan(), *cls);
    EXPECT_TRUE(engine.has_cls_plan());

    const std::vector<LoadCall> expected = {
        {"ppocrv5_det.onnx", 640, 480, PlanUse::SingleCaller}, {"ppocrv5_det.onnx", 480, 640, PlanUse::SingleCaller},
        {"ppocrv5_rec.onnx", 48, 320, PlanUse::ManyCallers},   {"ppocrv5_rec.onnx", 48, 640, PlanUse::ManyCallers},
        {"ppocrv5_cls.onnx", 80, 160, PlanUse::ManyCallers},
    };
    EXPECT_EQ(loader.calls(), expected);
}

// Sizes one past a cache's capacity, then the first again: it was dropped
// and is loaded anew, and the cache never holds more than its capacity.
TEST(OcrEngine, DetectionAndRecognitionCachesKeepTheirCapacity) {
    // Each case drives one cache through get and reads its size through count.
    struct Case {
        const char* name;
        std::size_t capacity;
        std::function<PaddleResult<SharedPlan>(OcrEngine&, std::uint32_t)> get;
        std::function<std::size_t(const OcrEngine&)> count;
    };
    const Case cases[] = {
        {"det", OcrEngine::kDetPlanCapacity, [](OcrEngine& e, std::uint32_t w) { return e.det_plan(736, w); },
         [](const OcrEngine& e) { return e.det_plan_count(); }},
        {"rec", OcrEngine::kRecPlanCapacity, [](OcrEngine& e, std::uint32_t w) { return e.rec_plan(w); },
         [](const OcrEngine& e) { return e.rec_plan_count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoader loader;
        OcrEngine engine(loader.loader());
        std::vector<std::uint32_t> widths;
        // The widths are 64, 128, …, 64 * (capacity + 1), giving capacity + 1 distinct sizes. With
        // capacity 2 the list is 64, 128, 192, then 64 again.
        for (std::uint32_t i = 0; i <= c.capacity; ++i) widths.push_back(64 * (i + 1));
        widths.push_back(widths.front());
        for (const std::uint32_t width : widths) {
            ASSERT_TRUE(c.get(engine, width));
            EXPECT_LE(c.count(engine), c.capacity);
        }
        std::vector<std::uint32_t> loaded;
        for (const LoadCall& call : loader.calls()) loaded.push_back(call.width);
        // Each request, including the repeated first width, appears in the load log, so every one
        // of them was a miss.
        EXPECT_EQ(loaded, widths);
        // The most recent ones are hits.
        const std::size_t loads = loader.calls().size();
        // The loop walks back from the newest request. With capacity 2 and requests 64, 128, 192,
        // 64, it asks for 64 and then 192, and the load count stays unchanged.
        for (std::size_t i = 0; i < c.capacity; ++i) ASSERT_TRUE(c.get(engine, widths[widths.size() - 1 - i]));
        EXPECT_EQ(loader.calls().size(), loads);
    }
}

// Given a family loader, recognition plans are drawn from one family, loaded once at height 48 on
// the first rec_plan. The single-plan loader is then not used for recognition.
TEST(OcrEngine, RecognitionPlansComeFromOneFamilyLoadedOnFirstNeed) {
    FakeLoader loader;
    FakeFamilyLoader families;
    OcrEngine engine(loader.loader(), families.loader());
    EXPECT_FALSE(engine.has_rec_family());
    EXPECT_TRUE(families.calls().empty());

    auto rec = engine.rec_plan(320);
    ASSERT_TRUE(rec);
    EXPECT_EQ(*engine.rec_plan(320), *rec);
    ASSERT_TRUE(engine.rec_plan(64));
    EXPECT_EQ(engine.rec_plan_count(), 2U);
    EXPECT_TRUE(engine.has_rec_family());

    EXPECT_EQ(families.calls(), (std::vector<FamilyLoadCall>{{"ppocrv5_rec.onnx", 48, PlanUse::ManyCallers}}));
    ASSERT_EQ(families.families().size(), 1U);
    // The family saw 320 only once, so the repeated request was served from the width cache.
    EXPECT_EQ(families.families()[0]->widths(), (std::vector<std::uint32_t>{320, 64}));
    EXPECT_TRUE(loader.calls().empty());
}

// A failed family load is returned but not stored, so the next rec_plan calls the family loader
// again.
TEST(OcrEngine, FailedFamilyLoadIsReturnedAndRetried) {
    FakeLoader loader;
    FakeFamilyLoader families(1);
    OcrEngine engine(loader.loader(), families.loader());
    auto failed = engine.rec_plan(64);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "paddle: no model");
    EXPECT_FALSE(engine.has_rec_family());
    EXPECT_EQ(engine.rec_plan_count(), 0U);

    ASSERT_TRUE(engine.rec_plan(64));
    EXPECT_TRUE(engine.has_rec_family());
    EXPECT_EQ(engine.rec_plan_count(), 1U);
    EXPECT_EQ(families.calls().size(), 2U);
}

// For each cache, a failed load returns the loader's error, caches nothing, and the next call
// loads again: two loader calls in all.
TEST(OcrEngine, FailedLoadsAreReturnedAndRetried) {
    struct Case {
        const char* name;
        PlanGetter get;
        std::function<bool(const OcrEngine&)> cached;
    };
    const Case cases[] = {
        {"det", [](OcrEngine& e) { return e.det_plan(64, 64); }, [](const OcrEngine& e) { return e.det_plan_count() == 1; }},
        {"rec", [](OcrEngine& e) { return e.rec_plan(64); }, [](const OcrEngine& e) { return e.rec_plan_count() == 1; }},
        {"cls", [](OcrEngine& e) { return e.cls_plan(); }, [](const OcrEngine& e) { return e.has_cls_plan(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLoader loader(1);
        OcrEngine engine(loader.loader());
        auto failed = c.get(engine);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().text(), "paddle: no model");
        EXPECT_FALSE(c.cached(engine));
        ASSERT_TRUE(c.get(engine));
        EXPECT_TRUE(c.cached(engine));
        EXPECT_EQ(loader.calls().size(), 2U);
    }
}

// Lets a fixed number of threads meet; gives up after a long while so that a
// lock held across a load fails the test instead of hanging it.
class Rendezvous {
public:
    explicit Rendezvous(int parties) : waiting_(parties) {}
    // The last thread to arrive wakes the others and returns true. The rest wait, and get false if
    // 60 seconds pass before everyone has arrived.
    bool arrive_and_wait() {
        std::unique_lock lock(mutex_);
        if (--waiting_ == 0) {
            met_.notify_all();
            return true;
        }
        return met_.wait_for(lock, std::chrono::seconds(60), [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable met_;
    // Counts the threads still to arrive.
    int waiting_;
};

// Two workers ask a fresh engine for the same plan at once; its loader lets
// each of them through only when both are inside it, which cannot happen if
// a cache lock were held while loading.
struct ConcurrentLoads {
    std::unique_ptr<OcrEngine> engine;
    SharedPlan first;
    SharedPlan second;
    // Becomes false if either thread's rendezvous timed out.
    bool met_inside_the_loader = true;
};

// Makes an engine whose loader calls `meet`.
using EngineMaker = std::function<std::unique_ptr<OcrEngine>(std::function<void()> meet)>;

std::unique_ptr<OcrEngine> engine_meeting_in_plan_loads(std::function<void()> meet) {
    // Each load first meets the other thread, then returns a new plan, so the two callers' plans
    // always differ.
    return std::make_unique<OcrEngine>([meet](std::string_view, std::uint32_t, std::uint32_t, PlanUse) {
        meet();
        return PaddleResult<SharedPlan>(std::make_shared<const FakePlan>());
    });
}

ConcurrentLoads load_concurrently(const PlanGetter& get, const EngineMaker& make = engine_meeting_in_plan_loads) {
    // Shared pointers are used because copies of the meet lambda live inside the returned engine's
    // loader, which outlives this function's frame.
    auto rendezvous = std::make_shared<Rendezvous>(2);
    auto met = std::make_shared<std::atomic<bool>>(true);
    ConcurrentLoads result;
    result.engine = make([rendezvous, met] {
        // A timeout is recorded rather than failing at once. Both threads may write the flag, so
        // it is atomic.
        if (!rendezvous->arrive_and_wait()) *met = false;
    });
    // The two threads call get together. Each load blocks until the other thread is also inside
    // its loader. Both results are dereferenced, so each load is expected to succeed.
    std::thread other([&] { result.second = *get(*result.engine); });
    result.first = *get(*result.engine);
    other.join();
    result.met_inside_the_loader = *met;
    return result;
}

TEST(OcrEngine, ConcurrentLoadsOfOneSizeKeepOneEntry) {
    for (const auto& [name, get, count] : {
             std::tuple<const char*, PlanGetter, std::function<std::size_t(const OcrEngine&)>>{
                 "det", [](OcrEngine& e) { return e.det_plan(96, 96); },
                 [](const OcrEngine& e) { return e.det_plan_count(); }},
             {"rec", [](OcrEngine& e) { return e.rec_plan(128); },
              [](const OcrEngine& e) { return e.rec_plan_count(); }},
         }) {
        SCOPED_TRACE(name);
        auto loads = load_concurrently(get);
        ASSERT_TRUE(loads.met_inside_the_loader);
        // Each caller gets the plan it built; the map keeps one of them.
        EXPECT_NE(loads.first, loads.second);
        EXPECT_EQ(count(*loads.engine), 1U);
        const SharedPlan kept = *get(*loads.engine);
        // The kept plan being one of the two also shows the later call caused no third load.
        EXPECT_TRUE(kept == loads.first || kept == loads.second);
    }
}

TEST(OcrEngine, ConcurrentClassifierLoadsShareTheFirstStored) {
    auto loads = load_concurrently([](OcrEngine& e) { return e.cls_plan(); });
    ASSERT_TRUE(loads.met_inside_the_loader);
    // For the classifier, both callers receive the same plan. The result of the load stored second
    // is not returned to its caller.
    EXPECT_EQ(loads.first, loads.second);
    EXPECT_EQ(*loads.engine->cls_plan(), loads.first);
}

TEST(OcrEngine, ConcurrentFamilyLoadsShareTheFirstStored) {
    FakeLoader loader;
    std::unique_ptr<FakeFamilyLoader> families;
    auto loads = load_concurrently([](OcrEngine& e) { return e.rec_plan(128); },
                                   [&](std::function<void()> meet) {
                                       // The FakeFamilyLoader is kept outside the engine maker so
                                       // the test can inspect it afterwards. It is declared before
                                       // loads, so it outlives the engine.
                                       families = std::make_unique<FakeFamilyLoader>(0, std::move(meet));
                                       return std::make_unique<OcrEngine>(loader.loader(), families->loader());
                                   });
    ASSERT_TRUE(loads.met_inside_the_loader);
    // Both threads loaded a family, so two exist even though only one is kept.
    ASSERT_EQ(families->families().size(), 2U);
    ASSERT_TRUE(loads.engine->rec_plan(256));
    // Both callers drew from the family stored first, and so does every
    // later width; the other family was dropped unused.
    std::vector<std::vector<std::uint32_t>> widths;
    for (const auto& family : families->families()) widths.push_back(family->widths());
    // Sorting removes the dependence on which family was made first. The unused family has no
    // widths, and the stored one served both 128 requests and the later 256.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<std::vector<std::uint32_t>>{{}, {128, 128, 256}}));
}

TEST(OcrEngine, MissingModelsFailUntilTheyAppear) {
    // The real engine and its default loaders are used, so the test is skipped when the engine
    // cannot start or the test models are absent.
    PADDLE_REQUIRE_ENGINE();
    PADDLE_REQUIRE_TEST_MODELS(models);
    testing::TempDir dir;
    testing::ScopedEnv env("GLYPHFORGE_MODELS", dir.path().string());
    OcrEngine engine;

    auto missing = engine.det_plan(64, 64);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().text().find("ppocrv5_det.onnx"), std::string::npos) << missing.error().text();
    // The failed detection load leaves the cache empty.
    EXPECT_EQ(engine.det_plan_count(), 0U);
    auto missing_rec = engine.rec_plan(320);
    ASSERT_FALSE(missing_rec);
    EXPECT_EQ(missing_rec.error().text(),
              "paddle: OCR model ppocrv5_rec.onnx not found at " + (dir.path() / "ppocrv5_rec.onnx").string() +
                  " (No such file or directory). Set `GLYPHFORGE_MODELS` to the dir holding the PP-OCR `*.onnx` "
                  "files.");
    EXPECT_FALSE(engine.has_rec_family());
    EXPECT_EQ(engine.rec_plan_count(), 0U);

    for (const char* file : {"ppocrv5_det.onnx", "ppocrv5_cls.onnx", "ppocrv5_rec.onnx"}) {
        // Linking the real models into the directory after the failures lets the same engine
        // succeed, which shows missing files are not remembered as failures.
        std::filesystem::create_symlink(std::filesystem::canonical(models / file), dir.path() / file);
    }
    auto det = engine.det_plan(64, 64);
    ASSERT_TRUE(det) << det.error().display();
    EXPECT_EQ(*engine.det_plan(64, 64), *det);
    ASSERT_TRUE(engine.det_plan(64, 96));
    EXPECT_EQ(engine.det_plan_count(), std::min<std::size_t>(2, OcrEngine::kDetPlanCapacity));

    auto rec = engine.rec_plan(320);
    ASSERT_TRUE(rec) << rec.error().display();
    auto cls = engine.cls_plan();
    ASSERT_TRUE(cls) << cls.error().display();
    // One recognition plan exists, drawn from the now-loaded family.
    EXPECT_EQ(engine.rec_plan_count(), 1U);
    EXPECT_TRUE(engine.has_rec_family());
    EXPECT_TRUE(engine.has_cls_plan());
}

}  // namespace
}  // namespace deckforge::paddle
