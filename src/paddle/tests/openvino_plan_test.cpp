// Building and running plans with the real engine: hand-made ONNX models for
// the error paths and exact outputs, the PP-OCRv5 models when present.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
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

    PaddleResult<SharedPlan> load(std::string_view model_bytes, std::uint32_t height, std::uint32_t width,
                                  PlanUse use = PlanUse::SingleCaller) {
        testing::write_file(dir_.path() / kDetModelFile, model_bytes);
        return load_plan(kDetModelFile, height, width, use);
    }

    TempDir dir_;
    ScopedEnv env_{"GLYPHFORGE_MODELS", dir_.path().string()};
};

std::vector<float> ramp(std::size_t size, float start) {
    std::vector<float> values(size);
    std::iota(values.begin(), values.end(), start);
    return values;
}

// Runs `round_ok(thread, round)` for every round on every thread at once;
// returns how many rounds failed on each thread.
std::vector<int> failures_in_threads(int threads, int rounds, const std::function<bool(int, int)>& round_ok) {
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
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
    const Case cases[] = {
        {"empty file", "", 32, 32, "paddle: failed to parse ONNX model: the model file is empty"},
        {"not ONNX", "this is not a model", 32, 32, "paddle: failed to parse ONNX model: "},
        {"truncated", testing::identity_model(testing::kOnnxFloat).substr(0, 20), 32, 32,
         "paddle: failed to parse ONNX model: "},
        {"integer input", testing::identity_model(testing::kOnnxInt64), 32, 32,
         "paddle: failed to optimize model: input 0 has element type i64, not f32"},
        {"shape the graph rejects", testing::add_constant_model(), 5, 5, "paddle: failed to optimize model: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = load(c.bytes, c.height, c.width);
        ASSERT_FALSE(plan);
        EXPECT_EQ(plan.error().kind(), PaddleErrorKind::Unsupported);
        const std::string& text = plan.error().text();
        if (c.expected.ends_with(": ")) {
            EXPECT_TRUE(text.starts_with(c.expected)) << text;
            EXPECT_GT(text.size(), c.expected.size()) << "the engine's text is missing";
            EXPECT_EQ(text.find('\n'), std::string::npos) << "the engine's text is not one line: " << text;
        } else {
            EXPECT_EQ(text, c.expected);
        }
    }
}

TEST_F(PlanTest, RunReturnsOutputZeroWithItsShape) {
    for (PlanUse use : {PlanUse::SingleCaller, PlanUse::ManyCallers}) {
        auto identity = load(testing::identity_model(testing::kOnnxFloat), 2, 5, use);
        ASSERT_TRUE(identity) << identity.error().display();
        const std::vector<float> input = ramp(30, -7.5F);
        auto output = (*identity)->run(input);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output->shape, (std::vector<std::int64_t>{1, 3, 2, 5}));
        EXPECT_EQ(output->data, input);
    }

    auto add = load(testing::add_constant_model(), 4, 4);
    ASSERT_TRUE(add) << add.error().display();
    auto sum = (*add)->run(std::vector<float>(48, 2.0F));
    ASSERT_TRUE(sum) << sum.error();
    EXPECT_EQ(sum->shape, (std::vector<std::int64_t>{1, 3, 4, 4}));
    EXPECT_EQ(sum->data, std::vector<float>(48, 3.0F));
}

TEST_F(PlanTest, RunRejectsWrongInputsAndNonFloatOutputs) {
    auto identity = load(testing::identity_model(testing::kOnnxFloat), 4, 4);
    ASSERT_TRUE(identity) << identity.error().display();
    auto short_input = (*identity)->run(std::vector<float>(47));
    ASSERT_FALSE(short_input);
    EXPECT_EQ(short_input.error(), "the input has 47 values, the model takes 48");
    // The plan stays usable after a refused run.
    EXPECT_TRUE((*identity)->run(std::vector<float>(48)));

    auto cast = load(testing::cast_to_int64_model(), 4, 4);
    ASSERT_TRUE(cast) << cast.error().display();
    auto output = (*cast)->run(std::vector<float>(48));
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "output 0 has element type i64, not f32");
}

// Every thread runs its own inputs many times; an output that belongs to
// another thread's input shows requests leaking into each other.
TEST_F(PlanTest, ConcurrentRunsKeepTheirOwnData) {
    for (PlanUse use : {PlanUse::SingleCaller, PlanUse::ManyCallers}) {
        auto plan = load(testing::identity_model(testing::kOnnxFloat), 16, 16, use);
        ASSERT_TRUE(plan) << plan.error().display();
        auto mismatches = failures_in_threads(6, 25, [&](int thread, int round) {
            const std::vector<float> input = ramp(3 * 16 * 16, static_cast<float>(thread * 1000 + round));
            auto output = (*plan)->run(input);
            return output && output->data == input;
        });
        EXPECT_EQ(mismatches, std::vector<int>(6, 0));
    }
}

// The PP-OCRv5 models themselves.
class RealModelTest : public PlanTest {
protected:
    void SetUp() override {
        PlanTest::SetUp();
        if (IsSkipped()) return;
        auto models = testing::test_models_dir();
        if (!models) GTEST_SKIP() << "DECKFORGE_TEST_MODELS names no directory of models";
        ::setenv("GLYPHFORGE_MODELS", models->c_str(), 1);
    }
};

TEST_F(RealModelTest, DetectionMapHasTheInputSize) {
    auto plan = load_plan(kDetModelFile, 64, 96);
    ASSERT_TRUE(plan) << plan.error().display();
    auto output = (*plan)->run(std::vector<float>(3 * 64 * 96, 0.0F));
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->shape, (std::vector<std::int64_t>{1, 1, 64, 96}));
    EXPECT_EQ(output->data.size(), 64U * 96U);
}

TEST_F(RealModelTest, RecognitionClassesMatchTheDictionary) {
    auto plan = load_plan(kRecModelFile, 48, 320, PlanUse::ManyCallers);
    ASSERT_TRUE(plan) << plan.error().display();
    auto output = (*plan)->run(std::vector<float>(3 * 48 * 320, 0.0F));
    ASSERT_TRUE(output) << output.error();
    ASSERT_EQ(output->shape.size(), 3U);
    EXPECT_EQ(output->shape[0], 1);
    EXPECT_EQ(output->shape[2], static_cast<std::int64_t>(build_dictionary(ppocrv5_dictionary_text()).size()));
}

TEST_F(RealModelTest, ClassifierGivesTwoScores) {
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
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 17) / 8.0F - 1.0F;
    auto reference = (*plan)->run(input);
    ASSERT_TRUE(reference) << reference.error();

    auto differing = failures_in_threads(4, 5, [&](int, int) {
        auto output = (*plan)->run(input);
        return output && output->shape == reference->shape && output->data == reference->data;
    });
    EXPECT_EQ(differing, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace deckforge::paddle
