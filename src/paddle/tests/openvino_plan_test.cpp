// Building and running plans with the real engine: hand-made ONNX models for
// the error paths and exact outputs, the PP-OCRv5 models when present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine_for_tests.hpp"
#include "onnx_builder.hpp"
#include "paddle/dictionary.hpp"
#include "paddle/model.hpp"
#include "test_environment.hpp"

namespace deckforge::paddle {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Each test loads models from its own directory through load_plan.
class PlanTest : public ::testing::Test {
protected:
    void SetUp() override { PADDLE_REQUIRE_ENGINE(); }

    // Writes the bytes as the detection model file in the test's directory, where load_plan finds
    // it through GLYPHFORGE_MODELS as set by env_. Every hand-made model is stored under that one
    // name, whatever it computes.
    PaddleResult<SharedPlan> load(std::string_view model_bytes, std::uint32_t height, std::uint32_t width,
                                  PlanUse use = PlanUse::SingleCaller) {
        testing::write_file(dir_.path() / kDetModelFile, model_bytes);
        return load_plan(kDetModelFile, height, width, use);
    }

    PaddleResult<SharedPlanFamily> load_family(std::string_view model_bytes, std::uint32_t height,
                                               PlanUse use = PlanUse::ManyCallers) {
        testing::write_file(dir_.path() / kDetModelFile, model_bytes);
        return load_plan_family(kDetModelFile, height, use);
    }

    // Builds the plan of one width from a fresh family; the family itself is
    // dropped, the plan keeps what it needs.
    PaddleResult<SharedPlan> load_from_family(std::string_view model_bytes, std::uint32_t height,
                                              std::uint32_t width, PlanUse use = PlanUse::ManyCallers) {
        // A failed family is passed on with its error moved out; the family itself goes out of
        // scope once the plan is made.
        auto family = load_family(model_bytes, height, use);
        if (!family) return std::unexpected(std::move(family.error()));
        return (*family)->plan(width);
    }

    // dir_ is declared before env_, so the directory exists when env_ reads its path, and env_ is
    // destroyed first.
    TempDir dir_;
    ScopedEnv env_{"GLYPHFORGE_MODELS", dir_.path().string()};
};

std::vector<float> ramp(std::size_t size, float start) {
    // Consecutive values start, start + 1, and so on: every element differs, so an output that is
    // shifted, reordered or taken from another input shows.
    std::vector<float> values(size);
    std::iota(values.begin(), values.end(), start);
    return values;
}

// Runs `round_ok(thread, round)` for every round on every thread at once;
// returns how many rounds failed on each thread.
std::vector<int> failures_in_threads(int threads, int rounds, const std::function<bool(int, int)>& round_ok) {
    // Each thread counts into its own slot, so the threads need no lock. Joining every thread
    // before returning keeps the captured references alive for as long as they are used.
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop variable changes while the thread runs.
        workers.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                if (!round_ok(t, round)) ++failures[t];
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return failures;
}

TEST_F(PlanTest, ModelsThatCannotBeBuiltReportTheStage) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t height;
        std::uint32_t width;
        std::string expected;  // the whole text, or a prefix when it ends in ": "
    };
    // Each case goes through both the static loader and a family, so both paths must report the
    // same stage and text.
    const std::pair<const char*, std::function<PaddleResult<SharedPlan>(const Case&)>> loaders[] = {
        {"static", [&](const Case& c) { return load(c.bytes, c.height, c.width); }},
        {"family", [&](const Case& c) { return load_from_family(c.bytes, c.height, c.width); }},
    };
    // Every case must fail with the kind Unsupported. The 5 x 5 input cannot broadcast against the
    // add model's 4 x 4 constant.
    const Case cases[] = {
        {"empty file", "", 32, 32, "paddle: failed to parse ONNX model: the model file is empty"},
        {"not ONNX", "this is not a model", 32, 32, "paddle: failed to parse ONNX model: "},
        {"truncated", testing::identity_model(testing::kOnnxFloat).substr(0, 20), 32, 32,
         "paddle: failed to parse ONNX model: "},
        {"integer input", testing::identity_model(testing::kOnnxInt64), 32, 32,
         "paddle: failed to optimize model: input 0 has element type i64, not f32"},
        {"shape the graph rejects", testing::add_constant_model(), 5, 5, "paddle: failed to optimize model: "},
    };
    for (const auto& [loader_name, loader] : loaders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(loader_name) + ", " + c.name);
            auto plan = loader(c);
            ASSERT_FALSE(plan);
            EXPECT_EQ(plan.error().kind(), PaddleErrorKind::Unsupported);
            const std::string& text = plan.error().text();
            // For a prefix, the engine's own text must follow it and stay on one line.
            if (c.expected.ends_with(": ")) {
                EXPECT_TRUE(text.starts_with(c.expected)) << text;
                EXPECT_GT(text.size(), c.expected.size()) << "the engine's text is missing";
                EXPECT_EQ(text.find('\n'), std::string::npos) << "the engine's text is not one line: " << text;
            } else {
                EXPECT_EQ(text, c.expected);
            }
        }
    }
}

TEST_F(PlanTest, FamilyRefusesAZeroWidth) {
    auto family = load_family(testing::identity_model(testing::kOnnxFloat), 4);
    ASSERT_TRUE(family) << family.error().display();
    // A zero width is refused when the plan is asked for, before any run.
    auto plan = (*family)->plan(0);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().kind(), PaddleErrorKind::Unsupported);
    EXPECT_EQ(plan.error().text(), "paddle: failed to optimize model: the input width must be at least 1");
}

// The family fixes the height only: a width the graph cannot take is known
// when its plan runs, and fails that run alone.
TEST_F(PlanTest, FamilyWidthTheGraphRejectsFailsItsRun) {
    // Height 4 matches the constant, so the family builds.
    auto family = load_family(testing::add_constant_model(), 4);
    ASSERT_TRUE(family) << family.error().display();
    // Width 5 does not broadcast against the constant's 4, yet its plan is made; only the run of 3
    // x 4 x 5 = 60 values fails.
    auto rejected = (*family)->plan(5);
    ASSERT_TRUE(rejected) << rejected.error().display();
    auto failed = (*rejected)->run(std::vector<float>(3 * 4 * 5, 1.0F));
    ASSERT_FALSE(failed);
    EXPECT_FALSE(failed.error().empty());
    EXPECT_EQ(failed.error().find('\n'), std::string::npos) << failed.error();

    // Width 4 from the same family still works after the other width's failed run, and each 2 plus
    // the constant's 1 gives 3 in all 48 values.
    auto accepted = (*family)->plan(4);
    ASSERT_TRUE(accepted) << accepted.error().display();
    auto sum = (*accepted)->run(std::vector<float>(48, 2.0F));
    ASSERT_TRUE(sum) << sum.error();
    EXPECT_EQ(sum->data, std::vector<float>(48, 3.0F));
}

TEST_F(PlanTest, RunReturnsOutputZeroWithItsShape) {
    // Both PlanUse values must give the same results.
    for (PlanUse use : {PlanUse::SingleCaller, PlanUse::ManyCallers}) {
        SCOPED_TRACE(static_cast<int>(use));
        auto identity = load(testing::identity_model(testing::kOnnxFloat), 2, 5, use);
        ASSERT_TRUE(identity) << identity.error().display();
        // 3 channels x 2 rows x 5 columns = 30 values, running from -7.5 to 21.5; the output must
        // keep batch 1 and three channels.
        const std::vector<float> input = ramp(30, -7.5F);
        auto output = (*identity)->run(input);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output->shape, (std::vector<std::int64_t>{1, 3, 2, 5}));
        EXPECT_EQ(output->data, input);

        // Plans of several widths from one family, each run twice so that a
        // reused request keeps its width.
        auto family = load_family(testing::identity_model(testing::kOnnxFloat), 2, use);
        ASSERT_TRUE(family) << family.error().display();
        // The widths come out of order and go down to 1, all from the same family.
        for (std::uint32_t width : {5U, 1U, 9U}) {
            SCOPED_TRACE(width);
            auto plan = (*family)->plan(width);
            ASSERT_TRUE(plan) << plan.error().display();
            for (int round = 0; round < 2; ++round) {
                // The start moves with the round, so the second run's values differ from the
                // first's.
                const std::vector<float> values = ramp(std::size_t{3} * 2 * width, static_cast<float>(round));
                auto echoed = (*plan)->run(values);
                ASSERT_TRUE(echoed) << echoed.error();
                EXPECT_EQ(echoed->shape, (std::vector<std::int64_t>{1, 3, 2, width}));
                EXPECT_EQ(echoed->data, values);
            }
        }
    }

    // A static plan of the add model at the constant's own size, where each 2 gains the constant's
    // 1.
    auto add = load(testing::add_constant_model(), 4, 4);
    ASSERT_TRUE(add) << add.error().display();
    auto sum = (*add)->run(std::vector<float>(48, 2.0F));
    ASSERT_TRUE(sum) << sum.error();
    EXPECT_EQ(sum->shape, (std::vector<std::int64_t>{1, 3, 4, 4}));
    EXPECT_EQ(sum->data, std::vector<float>(48, 3.0F));
}

TEST_F(PlanTest, RunRejectsWrongInputsAndNonFloatOutputs) {
    using Loader = std::function<PaddleResult<SharedPlan>(std::string_view bytes)>;
    const std::pair<const char*, Loader> loaders[] = {
        {"static", [&](std::string_view bytes) { return load(bytes, 4, 4); }},
        {"family", [&](std::string_view bytes) { return load_from_family(bytes, 4, 4); }},
    };
    for (const auto& [name, loader] : loaders) {
        SCOPED_TRACE(name);
        auto identity = loader(testing::identity_model(testing::kOnnxFloat));
        ASSERT_TRUE(identity) << identity.error().display();
        // 47 and 49 sit on either side of 3 x 4 x 4 = 48; the run is refused, with both counts in
        // the message.
        for (std::size_t size : {47U, 49U}) {
            auto wrong_size = (*identity)->run(std::vector<float>(size));
            ASSERT_FALSE(wrong_size);
            EXPECT_EQ(wrong_size.error(), "the input has " + std::to_string(size) + " values, the model takes 48");
        }
        // The plan stays usable after a refused run.
        EXPECT_TRUE((*identity)->run(std::vector<float>(48)));

        // The cast model builds because its input is f32; its i64 output is refused only at run
        // time.
        auto cast = loader(testing::cast_to_int64_model());
        ASSERT_TRUE(cast) << cast.error().display();
        auto output = (*cast)->run(std::vector<float>(48));
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), "output 0 has element type i64, not f32");
    }
}

// Every thread runs its own inputs many times; an output that belongs to
// another thread's input shows requests leaking into each other.
TEST_F(PlanTest, ConcurrentRunsKeepTheirOwnData) {
    for (PlanUse use : {PlanUse::SingleCaller, PlanUse::ManyCallers}) {
        auto plan = load(testing::identity_model(testing::kOnnxFloat), 16, 16, use);
        ASSERT_TRUE(plan) << plan.error().display();
        auto mismatches = failures_in_threads(6, 25, [&](int thread, int round) {
            // Inputs of 768 values start at thread x 1000 + round, so no two threads or rounds
            // share one. Thread 0's last input ends at 791, below thread 1's first value of 1000.
            const std::vector<float> input = ramp(3 * 16 * 16, static_cast<float>(thread * 1000 + round));
            auto output = (*plan)->run(input);
            // A failed run counts as a mismatch too.
            return output && output->data == input;
        });
        EXPECT_EQ(mismatches, std::vector<int>(6, 0));
    }
}

// Threads run plans of three widths from one family at once: each plan's
// requests must keep its width however the runs interleave.
TEST_F(PlanTest, ConcurrentRunsOfFamilyWidthsKeepTheirShapes) {
    auto family = load_family(testing::identity_model(testing::kOnnxFloat), 8);
    ASSERT_TRUE(family) << family.error().display();
    const std::uint32_t widths[] = {8, 24, 40};
    std::vector<SharedPlan> plans;
    for (std::uint32_t width : widths) {
        auto plan = (*family)->plan(width);
        ASSERT_TRUE(plan) << plan.error().display();
        plans.push_back(*plan);
    }
    auto mismatches = failures_in_threads(6, 25, [&](int thread, int round) {
        // (thread + round) % 3 rotates each thread through the widths, so different threads run
        // different widths at the same moment.
        const std::size_t which = static_cast<std::size_t>(thread + round) % plans.size();
        const std::uint32_t width = widths[which];
        const std::vector<float> input = ramp(std::size_t{3} * 8 * width, static_cast<float>(thread * 1000 + round));
        auto output = plans[which]->run(input);
        // The shape must match too, since a request shared with another plan would show that
        // plan's width.
        return output && output->data == input &&
               output->shape == std::vector<std::int64_t>{1, 3, 8, static_cast<std::int64_t>(width)};
    });
    EXPECT_EQ(mismatches, std::vector<int>(6, 0));
}

// The PP-OCRv5 models themselves.
class RealModelTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        // The base fixture may already have skipped for want of the engine, and then the models
        // directory is not looked up.
        if (IsSkipped()) return;
        auto models = testing::test_models_dir();
        // Without a models directory the test skips. With one, GLYPHFORGE_MODELS is pointed at it,
        // replacing the temporary directory that the base fixture set.
        if (!models) GTEST_SKIP() << "DECKFORGE_TEST_MODELS names no directory of models";
        ::setenv("GLYPHFORGE_MODELS", models->c_str(), 1);
    }
};

TEST_F(RealModelTest, DetectionMapHasTheInputSize) {
    // The detection map keeps the input's height and width, with batch 1 and a single channel.
    auto plan = load_plan(kDetModelFile, 64, 96);
    ASSERT_TRUE(plan) << plan.error().display();
    auto output = (*plan)->run(std::vector<float>(3 * 64 * 96, 0.0F));
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->shape, (std::vector<std::int64_t>{1, 1, 64, 96}));
    EXPECT_EQ(output->data.size(), 64U * 96U);
}

TEST_F(RealModelTest, RecognitionClassesMatchTheDictionary) {
    // Recognition output is rank 3: batch, steps, and one score per dictionary class.
    auto plan = load_plan(kRecModelFile, 48, 320, PlanUse::ManyCallers);
    ASSERT_TRUE(plan) << plan.error().display();
    auto output = (*plan)->run(std::vector<float>(3 * 48 * 320, 0.0F));
    ASSERT_TRUE(output) << output.error();
    ASSERT_EQ(output->shape.size(), 3U);
    EXPECT_EQ(output->shape[0], 1);
    EXPECT_EQ(output->shape[2], static_cast<std::int64_t>(build_dictionary(ppocrv5_dictionary_text()).size()));
}

// Values in [-1, 1], the range of the normalised images, from a fixed seed.
std::vector<float> random_input(std::size_t size, unsigned seed) {
    // A fixed seed makes the input the same on every run, so outputs can be compared across plans.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> value(-1.0F, 1.0F);
    std::vector<float> values(size);
    for (float& v : values) v = value(generator);
    return values;
}

// Three channels of height 48 at the given width.
std::size_t rec_input_size(std::uint32_t width) { return std::size_t{3} * 48 * width; }

TEST_F(RealModelTest, RecognitionFamilyPlansGiveStepsThatGrowWithTheWidth) {
    auto family = load_plan_family(kRecModelFile, 48, PlanUse::ManyCallers);
    ASSERT_TRUE(family) << family.error().display();
    auto narrow = (*family)->plan(160);
    auto wide = (*family)->plan(320);
    ASSERT_TRUE(narrow) << narrow.error().display();
    ASSERT_TRUE(wide) << wide.error().display();
    // The family is dropped after the plans are made, and the plans must still run without it.
    family->reset();  // the plans hold the compiled model themselves

    const auto classes = static_cast<std::int64_t>(build_dictionary(ppocrv5_dictionary_text()).size());
    // The dictionary has 18385 classes, and the model's third dimension must match that at both
    // widths.
    EXPECT_EQ(classes, 18385);
    std::vector<std::int64_t> steps;
    const std::pair<SharedPlan, std::uint32_t> plans[] = {{*narrow, 160}, {*wide, 320}};
    for (const auto& [plan, width] : plans) {
        auto output = plan->run(std::vector<float>(rec_input_size(width), 0.0F));
        ASSERT_TRUE(output) << output.error();
        ASSERT_EQ(output->shape.size(), 3U);
        EXPECT_EQ(output->shape[0], 1);
        EXPECT_EQ(output->shape[2], classes);
        // With batch 1, the data holds steps x classes values.
        EXPECT_EQ(output->data.size(), static_cast<std::size_t>(output->shape[1] * classes));
        steps.push_back(output->shape[1]);
    }
    EXPECT_GT(steps[0], 0);
    // Width 320 must give more steps than width 160, so each family plan takes its own width.
    EXPECT_GT(steps[1], steps[0]);
}

// The engine computes in bf16 on CPUs that have it, and two compilations of
// the model then round at different points: their probabilities differ by up
// to about 0.01. Feeding the model its input one column off, or with the
// channels swapped, moves them by 0.14 or more. (At width 64 a static plan
// computing in f32 strays by 0.08 from the reference and the dynamic model
// does not, so that width is left out.)
TEST_F(RealModelTest, RecognitionFamilyMatchesStaticPlans) {
    // 0.05 lies between the bf16 rounding noise of about 0.01 and the 0.14 that a misplaced input
    // causes.
    constexpr float kTolerance = 0.05F;
    auto family = load_plan_family(kRecModelFile, 48, PlanUse::ManyCallers);
    ASSERT_TRUE(family) << family.error().display();
    for (std::uint32_t width : {128U, 448U}) {
        SCOPED_TRACE(width);
        auto from_family = (*family)->plan(width);
        ASSERT_TRUE(from_family) << from_family.error().display();
        auto fixed = load_plan(kRecModelFile, 48, width, PlanUse::ManyCallers);
        ASSERT_TRUE(fixed) << fixed.error().display();
        // The seed is the width, so each width gets its own input, and both plans receive the same
        // one.
        const std::vector<float> input = random_input(rec_input_size(width), width);
        auto expected = (*fixed)->run(input);
        auto actual = (*from_family)->run(input);
        ASSERT_TRUE(expected) << expected.error();
        ASSERT_TRUE(actual) << actual.error();
        ASSERT_EQ(actual->shape, expected->shape);
        // The largest absolute difference over all values is what is checked against the
        // tolerance.
        float largest = 0.0F;
        for (std::size_t i = 0; i < actual->data.size(); ++i) {
            largest = std::max(largest, std::abs(actual->data[i] - expected->data[i]));
        }
        EXPECT_LE(largest, kTolerance);
    }
}

TEST_F(RealModelTest, ConcurrentRunsOfTwoFamilyWidthsAgree) {
    auto family = load_plan_family(kRecModelFile, 48, PlanUse::ManyCallers);
    ASSERT_TRUE(family) << family.error().display();
    struct Width {
        SharedPlan plan;
        std::vector<float> input;
        Tensor reference;
    };
    std::vector<Width> widths;
    for (std::uint32_t width : {128U, 384U}) {
        auto plan = (*family)->plan(width);
        ASSERT_TRUE(plan) << plan.error().display();
        // Seed width + 1 gives inputs unlike those of the comparison test. Each reference comes
        // from a single run made before any thread starts.
        std::vector<float> input = random_input(rec_input_size(width), width + 1);
        auto reference = (*plan)->run(input);
        ASSERT_TRUE(reference) << reference.error();
        widths.push_back({*plan, std::move(input), std::move(*reference)});
    }

    // 4 threads x 4 rounds alternate between the widths. Outputs must equal the reference exactly,
    // since the same plan runs the same input.
    auto differing = failures_in_threads(4, 4, [&](int thread, int round) {
        const Width& w = widths[static_cast<std::size_t>(thread + round) % widths.size()];
        auto output = w.plan->run(w.input);
        return output && output->shape == w.reference.shape && output->data == w.reference.data;
    });
    EXPECT_EQ(differing, std::vector<int>(4, 0));
}

TEST_F(RealModelTest, ClassifierGivesTwoScores) {
    // The classifier at 80 x 160 returns one row of two scores.
    auto plan = load_plan(kClsModelFile, 80, 160, PlanUse::ManyCallers);
    ASSERT_TRUE(plan) << plan.error().display();
    auto output = (*plan)->run(std::vector<float>(3 * 80 * 160, 0.5F));
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->shape, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(RealModelTest, ConcurrentDetectionRunsAgree) {
    auto plan = load_plan(kDetModelFile, 64, 64);
    ASSERT_TRUE(plan) << plan.error().display();
    std::vector<float> input(3 * 64 * 64);
    // i % 17 runs from 0 to 16, so the values go from -1 to 1 in steps of 0.125.
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 17) / 8.0F - 1.0F;
    auto reference = (*plan)->run(input);
    ASSERT_TRUE(reference) << reference.error();

    // Every concurrent run of the same plan must reproduce the reference bit for bit.
    auto differing = failures_in_threads(4, 5, [&](int, int) {
        auto output = (*plan)->run(input);
        return output && output->shape == reference->shape && output->data == reference->data;
    });
    EXPECT_EQ(differing, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace deckforge::paddle
