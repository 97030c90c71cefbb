#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "image_fixtures.hpp"
#include "paddle/preprocess.hpp"

namespace deckforge::paddle {
namespace {

using testing::make_image;
using testing::pixel;
using testing::Rgb;

// Red grows by 10 per column and 1 per row, green is the row: both are
// linear, so bilinear sampling inside the image is exact before rounding.
RgbImage gradient() {
    return make_image(20, 10, [](std::uint32_t x, std::uint32_t y) {
        return Rgb{static_cast<std::uint8_t>(10 * x + y), static_cast<std::uint8_t>(y), 7};
    });
}

DetBox box_with(std::array<Point, 4> quad, float angle, std::array<std::int32_t, 4> bounds) {
    DetBox box;
    box.quad = quad;
    box.angle = angle;
    box.x0 = bounds[0];
    box.y0 = bounds[1];
    box.x1 = bounds[2];
    box.y1 = bounds[3];
    box.score = 1.0F;
    return box;
}

// A quad a little larger than its bounds, so that a warp and a
// rectangular cut give different sizes.
constexpr std::array<Point, 4> wide_quad{{{2, 1}, {8, 1}, {8, 5}, {2, 5}}};

TEST(CropBox, NearlyHorizontalBoxIsCutAsItsBounds) {
    const RgbImage image = gradient();
    const RgbImage crop = crop_box(image, box_with(wide_quad, 0.04F, {2, 1, 6, 4}));
    ASSERT_EQ(crop.width, 4U);
    ASSERT_EQ(crop.height, 3U);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(crop, x, y), pixel(image, x + 2, y + 1));
    }
}

TEST(CropBox, TiltedBoxIsWarpedBilinearly) {
    const RgbImage image = gradient();
    const RgbImage crop = crop_box(image, box_with(wide_quad, 0.06F, {2, 1, 6, 4}));
    ASSERT_EQ(crop.width, 6U);
    ASSERT_EQ(crop.height, 4U);
    for (std::uint32_t j = 0; j < 4; ++j) {
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Column i samples x = 2 + 6 i / 5, row j samples y = 1 + 4 j / 3.
            const double x = 2.0 + 6.0 * i / 5.0;
            const double y = 1.0 + 4.0 * j / 3.0;
            const Rgb expected{static_cast<std::uint8_t>(std::lround(10 * x + y)),
                               static_cast<std::uint8_t>(std::lround(y)), 7};
            EXPECT_EQ(pixel(crop, i, j), expected) << i << "," << j;
        }
    }
}

TEST(CropBox, WarpRoundsHalfAwayFromZero) {
    // Rows at y = 1 and 2.5: green 2.5 becomes 3.
    const RgbImage crop = crop_box(gradient(), box_with({{{2, 1}, {5, 1}, {5, 2.5F}, {2, 2.5F}}}, 0.1F, {2, 1, 5, 3}));
    ASSERT_EQ(crop.width, 3U);
    ASSERT_EQ(crop.height, 2U);
    EXPECT_EQ(pixel(crop, 0, 1)[1], 3);
    EXPECT_EQ(pixel(crop, 0, 1)[0], 23);  // 22.5
}

TEST(CropBox, VerticalColumnBecomesStripReadFromTop) {
    const RgbImage image = gradient();
    // P0 top-right, P1 bottom-right: the detection layout of a column.
    const DetBox column = box_with({{{6, 1}, {6, 9}, {2, 9}, {2, 1}}}, std::numbers::pi_v<float> / 2, {2, 1, 6, 9});
    const RgbImage crop = crop_box(image, column);
    ASSERT_EQ(crop.width, 8U);
    ASSERT_EQ(crop.height, 4U);
    EXPECT_EQ(pixel(crop, 0, 0), pixel(image, 6, 1));
    EXPECT_EQ(pixel(crop, 7, 0), pixel(image, 6, 9));
    EXPECT_EQ(pixel(crop, 0, 3), pixel(image, 2, 1));
    EXPECT_EQ(pixel(crop, 7, 3), pixel(image, 2, 9));
}

TEST(CropBox, SamplesBeyondTheImageRepeatTheEdge) {
    const RgbImage image = gradient();
    const RgbImage crop = crop_box(image, box_with({{{-4, -2}, {30, -2}, {30, 20}, {-4, 20}}}, 0.5F, {0, 0, 20, 10}));
    ASSERT_GT(crop.width, 1U);
    EXPECT_EQ(pixel(crop, 0, 0), pixel(image, 0, 0));
    EXPECT_EQ(pixel(crop, crop.width - 1, crop.height - 1), pixel(image, 19, 9));
}

TEST(CropBox, DegenerateBoxesGiveOneBlackPixel) {
    const RgbImage image = gradient();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const DetBox boxes[] = {
        box_with(wide_quad, 0.0F, {6, 1, 6, 4}),     // no width
        box_with(wide_quad, 0.0F, {2, 4, 6, 3}),     // bottom above top
        box_with(wide_quad, 0.0F, {25, 1, 30, 4}),   // right of the image
        box_with({{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, 1.0F, {3, 3, 3, 3}),
        box_with({{{nan, 3}, {nan, 3}, {3, nan}, {3, 3}}}, nan, {0, 0, 0, 0}),
    };
    for (const DetBox& box : boxes) {
        const RgbImage crop = crop_box(image, box);
        EXPECT_EQ(crop.width, 1U);
        EXPECT_EQ(crop.height, 1U);
        EXPECT_EQ(crop.samples, (std::vector<std::uint8_t>{0, 0, 0}));
    }
}

}  // namespace
}  // namespace deckforge::paddle
