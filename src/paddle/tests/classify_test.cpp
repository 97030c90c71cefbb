/*
 * Tests classifier_width and classify_orientation against FakePlans. cls_input captures the tensor
 * handed to the model, and cls_output or plan_error set what the model step yields. The tests
 * check the width scaling to height 80, the black padding of a fixed 160-wide canvas, when a crop
 * is turned, and how failures are reported.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fake_plans.hpp"
#include "image_fixtures.hpp"
#include "paddle/classify.hpp"

namespace deckforge::paddle {
namespace {

using testing::FakePlans;
using testing::filled;
using testing::make_image;
using testing::nchw_at;
using testing::Rgb;

TEST(ClassifierWidth, ScalesToHeight80WithinTheCanvas) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t expected;
    } cases[] = {
        {300, 30, 160},  // 800, squeezed to the canvas
        {50, 40, 100},
        {0, 0, 80},      // zero sizes count as 1
        {1, 1000, 1},    // 0.08 rounds to 0, raised to 1
        {3, 160, 2},     // 1.5 rounds away from zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifier_width(c.width, c.height), c.expected) << c.width << "x" << c.height;
    }
}

TEST(ClassifyOrientation, NarrowCropIsPaddedWithBlackOnTheRight) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t content;
    } cases[] = {{50, 40, 100}, {300, 30, 160}};
    for (const auto& c : cases) {
        FakePlans plans;
        ASSERT_TRUE(classify_orientation(plans, filled(c.width, c.height, {255, 255, 255})).has_value());
        // The model input is always 3 channels of 80 rows by 160 columns, whatever the crop size.
        ASSERT_EQ(plans.cls_input.size(), 3U * 80 * 160);
        for (std::uint32_t x = 0; x < 160; ++x) {
            // White maps to 1 and the black canvas to -1.
            const float expected = x < c.content ? 1.0F : -1.0F;
            // Columns before the scaled content width are white; for 300x30 the content fills all
            // 160 columns, so no padding column appears.
            EXPECT_EQ(nchw_at(plans.cls_input, 160, 80, 2, 79, x), expected) << c.width << " column " << x;
        }
    }
}

// The first two outputs are treated as logits through a softmax. For {0, 3}, e^3/(1+e^3) = 0.953 >
// 0.9, so the crop turns. {0.05, 0.95} stays unturned although 0.95 alone exceeds 0.9, because its
// softmax is about 0.71.
TEST(ClassifyOrientation, TurnsOnlyAboveNinetyPercent) {
    const struct {
        std::vector<float> output;
        bool turned;
    } cases[] = {
        {{0.0F, 3.0F}, true},   // p = 0.953
        {{0.0F, 2.0F}, false},  // p = 0.881
        {{3.0F, 0.0F}, false},
        {{0.0F, 1.0F}, false},  // probabilities can reach at most 0.731
        {{0.05F, 0.95F}, false},
        {{0.0F, 3.0F, 9.0F}, true},  // only the first two count
        {{9.0F}, false},             // too few values: unchanged
        {{}, false},
    };
    // Red is the column and green the row, so a half-turn moves pixel (2,1), value {2,1,0}, to
    // (0,0); the unchanged width 3 rules out a quarter-turn.
    const RgbImage crop = make_image(3, 2, [](std::uint32_t x, std::uint32_t y) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0};
    });
    for (const auto& c : cases) {
        FakePlans plans;
        plans.cls_output = Tensor{{1, static_cast<std::int64_t>(c.output.size())}, c.output};
        const auto result = classify_orientation(plans, crop);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(testing::pixel(*result, 0, 0), (c.turned ? Rgb{2, 1, 0} : Rgb{0, 0, 0})) << c.output.size();
        EXPECT_EQ(result->width, 3U);
    }
}

// Both a failed inference and an output whose shape disagrees with its value count come back as
// Unsupported, with the text prefixed as shown.
TEST(ClassifyOrientation, FailuresAreUnsupported) {
    const struct {
        const char* name;
        testing::Output output;
        std::string message;
    } cases[] = {
        {"run", std::unexpected(std::string("boom")), "paddle: cls inference failed: boom"},
        {"values", Tensor{{1, 2}, {0.5F}}, "paddle: bad cls output: shape [1, 2] does not match its 1 values"},
    };
    for (const auto& c : cases) {
        FakePlans plans;
        plans.cls_output = c.output;
        const auto result = classify_orientation(plans, filled(4, 4, {0, 0, 0}));
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error().kind(), PaddleErrorKind::Unsupported);
        EXPECT_EQ(result.error().text(), c.message);
    }

    // An error from obtaining the plan is passed through with its text unchanged.
    FakePlans plans;
    plans.plan_error = PaddleError::unsupported("paddle: OCR model ppocrv5_cls.onnx not found");
    const auto result = classify_orientation(plans, filled(4, 4, {0, 0, 0}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), "paddle: OCR model ppocrv5_cls.onnx not found");
}

}  // namespace
}  // namespace deckforge::paddle
