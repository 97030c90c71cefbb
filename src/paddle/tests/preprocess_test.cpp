/*
 * Checks the image preparation that feeds the detector and recogniser: the detector's input size,
 * float-to-sample rounding, a separable triangle-filter resize, conversion to normalised
 * plane-major float tensors, and black padding and half-turning of images. The resize cases use
 * one-pixel rows and columns whose green is 255 minus red and whose blue is 9. Reading back only
 * the reds therefore still checks that every channel got the same weights. Each case runs along
 * both axes, and a 4 x 4 image checks the two passes together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image_fixtures.hpp"
#include "paddle/preprocess.hpp"
#include "rounding.hpp"

namespace deckforge::paddle {
namespace {

using testing::filled;
using testing::make_image;
using testing::pixel;
using testing::Rgb;

struct InputSizeCase {
    std::uint32_t width;
    std::uint32_t height;
    Extent expected;
};

// The expected sizes keep the aspect ratio with the short side at 736, unless the long side would
// pass about 2000. In that case the long side is 2016 and the short side shrinks, down to a floor
// of 32 (10000 x 100 gives 2016 x 32). 1 x 1 is enlarged to 736, 0 x 0 gives 32 x 32, and a width
// of 4294967295 must not overflow.
TEST(DetectionInputSize, ShortSideTo736LongSideNear2000MultiplesOf32) {
    const InputSizeCase cases[] = {
        {1000, 500, {1472, 736}},  {640, 480, {992, 736}},   {1920, 1080, {1312, 736}},
        {3000, 200, {2016, 160}},  {10000, 100, {2016, 32}}, {20, 20, {736, 736}},
        {1, 1, {736, 736}},        {200, 3000, {160, 2016}}, {0, 0, {32, 32}},
        {4294967295U, 1, {2016, 32}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detection_input_size(c.width, c.height), c.expected) << c.width << " x " << c.height;
    }
}

// Out-of-range input clamps: samples to 0..255, round_to_u32 to 0..4294967295 and floor_to_i32 to
// the int32 minimum. NaN gives 0 both as a sample and from ceil_to_i32.
TEST(Rounding, SamplesRoundHalfUpWithoutFloatCarry) {
    // 0.49999997 + 0.5 rounds to 1.0 in f32; the sample must still be 0.
    EXPECT_EQ(clamp_round_sample(0.49999997F), 0);
    EXPECT_EQ(clamp_round_sample(0.5F), 1);
    EXPECT_EQ(clamp_round_sample(254.5F), 255);
    EXPECT_EQ(clamp_round_sample(300.0F), 255);
    EXPECT_EQ(clamp_round_sample(-3.0F), 0);
    EXPECT_EQ(clamp_round_sample(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(round_to_u32(2.5F), 3U);
    EXPECT_EQ(round_to_u32(1e12F), 4294967295U);
    EXPECT_EQ(round_to_u32(-4.0F), 0U);
    EXPECT_EQ(floor_to_i32(-1e12F), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ceil_to_i32(std::numeric_limits<float>::quiet_NaN()), 0);
}

RgbImage row_of(std::vector<std::uint8_t> reds, bool as_column) {
    const auto count = static_cast<std::uint32_t>(reds.size());
    return make_image(as_column ? 1 : count, as_column ? count : 1, [&](std::uint32_t x, std::uint32_t y) {
        // One of x and y is always 0, so their sum indexes the row or the column.
        const std::uint8_t red = reds[x + y];
        return Rgb{red, static_cast<std::uint8_t>(255 - red), 9};
    });
}

std::vector<std::uint8_t> reds_of(const RgbImage& image) {
    std::vector<std::uint8_t> reds;
    for (std::size_t i = 0; i < image.samples.size(); i += 3) {
        reds.push_back(image.samples[i]);
        EXPECT_EQ(image.samples[i + 1], 255 - image.samples[i]);
        EXPECT_EQ(image.samples[i + 2], 9);
    }
    return reds;
}

struct ResizeCase {
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> expected;
};

TEST(ResizeTriangle, InterpolatesWhenEnlargingAndAveragesWhenShrinking) {
    // Enlarging 2 to 4 puts output centres at source -0.25, 0.25, 0.75 and 1.25, giving 0, 25, 75,
    // 100 with the edges held. When shrinking, the first output centre sits at source 0.5, so
    // pixels 0, 1 and 2 are 0.5, 0.5 and 1.5 away in a tent of radius 2. They weigh 0.75, 0.75 and
    // 0.25, that is 3/7, 3/7 and 1/7, so red is 500/7 = 71.4, giving 71. The right output gives
    // 820/7 = 117.1, giving 117.
    const ResizeCase cases[] = {
        // Enlarging: linear interpolation between pixel centres, edges held.
        {{0, 100}, {0, 25, 75, 100}},
        // Shrinking by 2: a tent twice as wide, weights 3/7, 3/7, 1/7 at the
        // left edge and 1/7, 3/7, 3/7 at the right one.
        {{0, 100, 200, 40}, {71, 117}},
    };
    for (const auto& c : cases) {
        const auto size = static_cast<std::uint32_t>(c.expected.size());
        for (const bool vertical : {false, true}) {
            const RgbImage source = row_of(c.source, vertical);
            const RgbImage resized = resize_triangle(source, vertical ? 1 : size, vertical ? size : 1);
            EXPECT_EQ(reds_of(resized), c.expected) << (vertical ? "vertical" : "horizontal");
        }
    }
}

TEST(ResizeTriangle, BothAxesTogether) {
    // Every row is the shrinking case above; rows are equal, so the vertical
    // filter keeps them. Checks both pass orders.
    const std::vector<std::uint8_t> row{0, 100, 200, 40};
    const RgbImage source = make_image(4, 4, [&](std::uint32_t x, std::uint32_t) {
        return Rgb{row[x], static_cast<std::uint8_t>(255 - row[x]), 9};
    });
    EXPECT_EQ(reds_of(resize_triangle(source, 2, 2)), (std::vector<std::uint8_t>{71, 117, 71, 117}));
    std::vector<std::uint8_t> taller;
    for (int y = 0; y < 8; ++y) taller.insert(taller.end(), {71, 117});
    // Enlarging 4 rows to 8 interpolates only between equal rows, so all eight rows are the
    // shrunken row.
    EXPECT_EQ(reds_of(resize_triangle(source, 2, 8)), taller);
}

// Weights that sum to one must give back the fill colour exactly at every target size, including 1
// x 1 and strong stretches along one axis.
TEST(ResizeTriangle, ConstantImageStaysConstant) {
    const RgbImage source = filled(7, 5, {13, 200, 77});
    const Extent targets[] = {{7, 5}, {3, 2}, {20, 11}, {1, 1}, {160, 80}, {2, 40}, {40, 2}};
    for (const Extent target : targets) {
        const RgbImage resized = resize_triangle(source, target.width, target.height);
        ASSERT_EQ(resized.width, target.width);
        ASSERT_EQ(resized.height, target.height);
        ASSERT_EQ(resized.samples.size(), std::size_t{target.width} * target.height * 3);
        for (std::uint32_t y = 0; y < target.height; ++y) {
            for (std::uint32_t x = 0; x < target.width; ++x) {
                EXPECT_EQ(pixel(resized, x, y), (Rgb{13, 200, 77})) << target.width << "x" << target.height;
            }
        }
    }
}

// Resizing to the source's own size keeps every sample. A source with no pixels yields black of
// the requested size: 4 x 2 x 3 = 24 zero samples.
TEST(ResizeTriangle, SameSizeIsACopyAndEmptySourceIsBlack) {
    const RgbImage source = make_image(5, 3, [](std::uint32_t x, std::uint32_t y) {
        return Rgb{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 90),
                   static_cast<std::uint8_t>(x + y)};
    });
    EXPECT_EQ(resize_triangle(source, 5, 3).samples, source.samples);

    const RgbImage blank = resize_triangle(RgbImage{}, 4, 2);
    EXPECT_EQ(blank.width, 4U);
    EXPECT_EQ(blank.height, 2U);
    EXPECT_EQ(blank.samples, std::vector<std::uint8_t>(24, 0));
}

TEST(ToNchw, PlanesInChannelOrderNormalised) {
    const RgbImage image = make_image(2, 1, [](std::uint32_t x, std::uint32_t) {
        return x == 0 ? Rgb{255, 0, 51} : Rgb{0, 255, 102};
    });
    const std::array<float, 3> mean{0.5F, 0.25F, 0.0F};
    const std::array<float, 3> deviation{0.5F, 0.25F, 2.0F};
    // Each sample is divided by 255, has its channel's mean subtracted and is divided by its
    // deviation, so red 255 becomes (1 - 0.5) / 0.5 = 1. The planes run red, green, blue, each
    // row-major.
    const std::vector<float> tensor = to_nchw(image, mean, deviation);
    const std::vector<float> expected{
        (1.0F - 0.5F) / 0.5F,  (0.0F - 0.5F) / 0.5F,                              // red
        (0.0F - 0.25F) / 0.25F, (1.0F - 0.25F) / 0.25F,                           // green
        (51.0F / 255.0F - 0.0F) / 2.0F, (102.0F / 255.0F - 0.0F) / 2.0F,          // blue
    };
    EXPECT_EQ(tensor, expected);

    // Padded to three columns (row-major per plane), then cut to one.
    EXPECT_EQ(to_nchw_padded(image, 3, mean, deviation),
              (std::vector<float>{expected[0], expected[1], 0.0F, expected[2], expected[3], 0.0F, expected[4],
                                  expected[5], 0.0F}));
    EXPECT_EQ(to_nchw_padded(image, 1, mean, deviation),
              (std::vector<float>{expected[0], expected[2], expected[4]}));
}

// The height is kept, the image fills the leftmost columns and the added columns are black.
TEST(Canvas, PadPlacesImageAtLeftOfBlack) {
    const RgbImage image = make_image(2, 2, [](std::uint32_t x, std::uint32_t y) {
        return Rgb{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(20 + y), 30};
    });
    const RgbImage padded = pad_to_width(image, 4);
    ASSERT_EQ(padded.width, 4U);
    ASSERT_EQ(padded.height, 2U);
    for (std::uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(pixel(padded, 0, y), pixel(image, 0, y));
        EXPECT_EQ(pixel(padded, 1, y), pixel(image, 1, y));
        EXPECT_EQ(pixel(padded, 2, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(pixel(padded, 3, y), (Rgb{0, 0, 0}));
    }
}

// Each colour encodes its pixel's position, so a pixel of the 3 x 2 image that does not land at (2
// - x, 1 - y) is caught.
TEST(Canvas, Rotate180MovesEveryPixelToTheOppositeCorner) {
    const RgbImage image = make_image(3, 2, [](std::uint32_t x, std::uint32_t y) {
        return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x * 10 + y)};
    });
    const RgbImage turned = rotate_180(image);
    ASSERT_EQ(turned.width, 3U);
    ASSERT_EQ(turned.height, 2U);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(pixel(turned, 2 - x, 1 - y), pixel(image, x, y));
    }
}

}  // namespace
}  // namespace deckforge::paddle
