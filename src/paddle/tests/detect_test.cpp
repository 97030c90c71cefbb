/*
 * Tests detect_text against FakePlans. Each test sets the canned detection output and runs
 * detect_text on a filled image. It then checks one of three things: the sizes and normalised
 * input the plan was run on, the boxes that come back, or the error. line_map supplies a map
 * holding one line of text whose box the first test traces by hand. The failure tests check that a
 * failed run or a malformed map becomes an Unsupported error with exact text, and that plan and
 * image errors come back unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fake_plans.hpp"
#include "image_fixtures.hpp"
#include "paddle/detect.hpp"

namespace deckforge::paddle {
namespace {

using testing::FakePlans;
using testing::filled;

// A [1, 1, 736, 736] map with one line of text at columns 100..299, rows
// 100..119: the map of a 368 x 368 image, enlarged twice for the model.
Tensor line_map(std::vector<std::int64_t> shape = {1, 1, 736, 736}) {
    // The data length is fixed at 736 * 736, so any shape passed in must multiply out to that, as
    // all three shapes in AcceptsMapsOfRankTwoToFour do.
    Tensor tensor{std::move(shape), std::vector<float>(736 * 736, 0.0F)};
    for (std::size_t y = 100; y < 120; ++y) {
        // The map is row-major, so cell (x, y) is at y * 736 + x. 0.9 marks text here, while
        // BlankMapGivesNoBoxes shows that a uniform 0.01 map yields no box.
        for (std::size_t x = 100; x < 300; ++x) tensor.data[y * 736 + x] = 0.9F;
    }
    return tensor;
}

TEST(DetectText, RunsTheModelAtItsInputSizeAndScalesBoxesBack) {
    FakePlans plans;
    plans.det_output = line_map();
    // A 368 x 368 image is run at 736 x 736, as det_sizes shows, and boxes are reported in the
    // image's own coordinates, so every map coordinate is halved.
    const auto boxes = detect_text(plans, filled(368, 368, {128, 128, 128}));
    ASSERT_TRUE(boxes.has_value()) << boxes.error().display();

    ASSERT_EQ(plans.det_sizes.size(), 1U);
    // det_sizes holds (height, width) pairs, so a square size cannot catch a swap here.
    EXPECT_EQ(plans.det_sizes[0], (std::array<std::uint32_t, 2>{736, 736}));
    ASSERT_EQ(plans.det_input.size(), 3U * 736 * 736);
    // Each byte is scaled to 0..1 and then normalised with a per-channel mean and deviation. For
    // example (0.50196 - 0.485) / 0.229 ≈ 0.0741. Index 0 is channel 0, 736 * 736 starts channel 1
    // and back() is the last value of channel 2, which shows the input is planar NCHW.
    const float grey = 128.0F / 255.0F;
    EXPECT_EQ(plans.det_input.front(), (grey - 0.485F) / 0.229F);
    EXPECT_EQ(plans.det_input[736 * 736], (grey - 0.456F) / 0.224F);
    EXPECT_EQ(plans.det_input.back(), (grey - 0.406F) / 0.225F);

    // The map's box (dilated to 99..299 x 99..119, 200 x 20, centre
    // (199, 109), expanded by 200 * 20 * 1.6 / 440) at half scale.
    ASSERT_EQ(boxes->size(), 1U);
    const DetBox& box = (*boxes)[0];
    // 440 is the perimeter 2 * (200 + 20), so offset = 6400 / 440 ≈ 14.545. Worked through:
    // quad[0] = ((99 - 14.545) / 2, (99 - 14.545) / 2) ≈ (42.23, 42.23), and quad[2] ≈ (156.77,
    // 66.77).
    const float offset = 200.0F * 20.0F * 1.6F / 440.0F;
    EXPECT_NEAR(box.quad[0].x, (199.0F - 100.0F - offset) / 2, 1e-4);
    EXPECT_NEAR(box.quad[0].y, (109.0F - 10.0F - offset) / 2, 1e-4);
    EXPECT_NEAR(box.quad[2].x, (199.0F + 100.0F + offset) / 2, 1e-4);
    EXPECT_NEAR(box.quad[2].y, (109.0F + 10.0F + offset) / 2, 1e-4);
    // A level line gives an angle of exactly zero.
    EXPECT_EQ(box.angle, 0.0F);
}

TEST(DetectText, AcceptsMapsOfRankTwoToFour) {
    for (std::vector<std::int64_t> shape :
         {std::vector<std::int64_t>{736, 736}, {1, 736, 736}, {1, 1, 736, 736}}) {
        FakePlans plans;
        plans.det_output = line_map(shape);
        // The rank is streamed into each assertion so that a failure names which of the three
        // shapes broke.
        const auto boxes = detect_text(plans, filled(368, 368, {0, 0, 0}));
        ASSERT_TRUE(boxes.has_value()) << shape.size();
        EXPECT_EQ(boxes->size(), 1U) << shape.size();
    }
}

TEST(DetectText, BlankMapGivesNoBoxes) {
    FakePlans plans;
    // A uniform low map is not an error: the result is present and empty.
    plans.det_output = Tensor{{1, 1, 32, 32}, std::vector<float>(32 * 32, 0.01F)};
    const auto boxes = detect_text(plans, filled(32, 32, {255, 255, 255}));
    ASSERT_TRUE(boxes.has_value());
    EXPECT_TRUE(boxes->empty());
}

struct FailureCase {
    const char* name;
    testing::Output output;
    std::string message;
};

TEST(DetectText, ModelFailuresAreUnsupported) {
    // Each case gives a failed run or a tensor whose rank or shape is wrong. All of them must come
    // back as Unsupported with the exact message shown.
    const FailureCase cases[] = {
        {"run", std::unexpected(std::string("out of memory")), "paddle: detection inference failed: out of memory"},
        {"rank 5", Tensor{{1, 1, 1, 2, 2}, {0, 0, 0, 0}}, "paddle: unexpected detection output rank 5"},
        {"rank 1", Tensor{{4}, {0, 0, 0, 0}}, "paddle: unexpected detection output rank 1"},
        {"values", Tensor{{1, 1, 2, 2}, {0, 0, 0}},
         "paddle: bad detection output: shape [1, 1, 2, 2] does not match its 3 values"},
        {"negative", Tensor{{1, -1, 2, 2}, {}},
         "paddle: bad detection output: negative dimension in shape [1, -1, 2, 2]"},
    };
    for (const auto& c : cases) {
        // A fresh FakePlans for each case keeps recorded inputs and sizes from carrying over.
        FakePlans plans;
        plans.det_output = c.output;
        const auto boxes = detect_text(plans, filled(8, 8, {0, 0, 0}));
        ASSERT_FALSE(boxes.has_value()) << c.name;
        EXPECT_EQ(boxes.error().kind(), PaddleErrorKind::Unsupported) << c.name;
        EXPECT_EQ(boxes.error().text(), c.message) << c.name;
    }
}

TEST(DetectText, PlanAndImageErrorsPassThrough) {
    FakePlans plans;
    // With plan_error set, every plan lookup fails, and detect_text must pass that error's text
    // through unchanged.
    plans.plan_error = PaddleError::unsupported("paddle: failed to parse ONNX model: truncated");
    const auto unbuilt = detect_text(plans, filled(8, 8, {0, 0, 0}));
    ASSERT_FALSE(unbuilt.has_value());
    EXPECT_EQ(unbuilt.error().text(), "paddle: failed to parse ONNX model: truncated");

    FakePlans fine;
    // A 4 x 4 RGB image needs 48 samples and only 10 are given. det_sizes staying empty shows the
    // image is rejected before any plan is asked for.
    const auto malformed = detect_text(fine, RgbImage{4, 4, std::vector<std::uint8_t>(10)});
    ASSERT_FALSE(malformed.has_value());
    EXPECT_EQ(malformed.error().kind(), PaddleErrorKind::InvalidArgument);
    EXPECT_TRUE(fine.det_sizes.empty());
}

}  // namespace
}  // namespace deckforge::paddle
