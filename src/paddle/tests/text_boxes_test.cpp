#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "paddle/detect.hpp"

namespace deckforge::paddle {
namespace {

// A hand-made probability map.
struct Map {
    Extent size;
    std::vector<float> values;

    explicit Map(std::uint32_t width, std::uint32_t height)
        : size{width, height}, values(std::size_t{width} * height, 0.0F) {}

    // Columns x0..x1 and rows y0..y1, inclusive.
    Map& fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float value) {
        for (std::uint32_t y = y0; y <= y1; ++y) {
            for (std::uint32_t x = x0; x <= x1; ++x) values[std::size_t{y} * size.width + x] = value;
        }
        return *this;
    }

    std::vector<DetBox> boxes(Extent image) const { return boxes_from_map(values, size, image, size); }
    std::vector<DetBox> boxes() const { return boxes(size); }
};

void expect_quad(const DetBox& box, const std::array<Point, 4>& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(box.quad[i].x, expected[i].x, 1e-4) << "P" << i;
        EXPECT_NEAR(box.quad[i].y, expected[i].y, 1e-4) << "P" << i;
    }
}

TEST(BoxesFromMap, HorizontalLine) {
    // Text in columns 10..49, rows 20..29. The dilation grows the component
    // one pixel up and left, to 9..49 x 19..29: a 40 x 10 rectangle centred
    // at (29, 24), expanded by 40 * 10 * 1.6 / 100 = 6.4 on every side.
    const Map map = Map(64, 32).fill(10, 20, 49, 29, 0.9F);
    const std::vector<DetBox> boxes = map.boxes();
    ASSERT_EQ(boxes.size(), 1U);
    const DetBox& box = boxes[0];
    expect_quad(box, {{{2.6F, 12.6F}, {55.4F, 12.6F}, {55.4F, 35.4F}, {2.6F, 35.4F}}});
    EXPECT_EQ(box.angle, 0.0F);
    // The quad reaches below the map; the bounds stop at its edge.
    EXPECT_EQ(box.x0, 2);
    EXPECT_EQ(box.y0, 12);
    EXPECT_EQ(box.x1, 56);
    EXPECT_EQ(box.y1, 32);
    // Pixel centres inside the rectangle: 9..48 x 19..28, of which
    // 10..48 x 20..28 are text.
    EXPECT_NEAR(box.score, 39 * 9 * 0.9F / 400, 1e-5);
}

TEST(BoxesFromMap, ScalesToImagePixels) {
    const Map map = Map(64, 32).fill(10, 20, 49, 29, 0.9F);
    const std::vector<DetBox> boxes = map.boxes({128, 16});
    ASSERT_EQ(boxes.size(), 1U);
    expect_quad(boxes[0], {{{5.2F, 6.3F}, {110.8F, 6.3F}, {110.8F, 17.7F}, {5.2F, 17.7F}}});
    EXPECT_EQ(boxes[0].x0, 5);
    EXPECT_EQ(boxes[0].y0, 6);
    EXPECT_EQ(boxes[0].x1, 111);
    EXPECT_EQ(boxes[0].y1, 16);
}

TEST(BoxesFromMap, VerticalColumnRunsDownFromTopRight) {
    // Dilated to 19..27 x 4..44: 40 long, 8 thick, centred at (23, 24),
    // expanded by 40 * 8 * 1.6 / 96.
    const Map map = Map(48, 64).fill(20, 5, 27, 44, 0.8F);
    const std::vector<DetBox> boxes = map.boxes();
    ASSERT_EQ(boxes.size(), 1U);
    const float offset = 40.0F * 8.0F * 1.6F / 96.0F;
    const float half_length = 20.0F + offset;
    const float half_thickness = 4.0F + offset;
    expect_quad(boxes[0], {{{23 + half_thickness, 24 - half_length},
                            {23 + half_thickness, 24 + half_length},
                            {23 - half_thickness, 24 + half_length},
                            {23 - half_thickness, 24 - half_length}}});
    EXPECT_FLOAT_EQ(boxes[0].angle, std::numbers::pi_v<float> / 2);
}

struct SizeCase {
    std::uint32_t width;
    std::uint32_t height;
    bool kept;
};

TEST(BoxesFromMap, DropsComponentsAndRectanglesThinnerThanThree) {
    const SizeCase cases[] = {
        // One text row dilates to a component 2 high, however long.
        {200, 1, false},
        // Two rows: the component is 3 high but its rectangle only 2 thick.
        {200, 2, false},
        {200, 3, true},
        {1, 30, false},
        {2, 30, false},
        {3, 30, true},
    };
    for (const auto& c : cases) {
        const Map map = Map(256, 64).fill(20, 20, 20 + c.width - 1, 20 + c.height - 1, 1.0F);
        EXPECT_EQ(map.boxes().size(), c.kept ? 1U : 0U) << c.width << " x " << c.height;
    }
}

TEST(BoxesFromMap, ScoreOfExactlyHalfPasses) {
    // Text 10..19 x 20..22 dilates to a 10 x 3 rectangle whose counted
    // pixels are 9..18 x 19..21: 18 text pixels at 0.75 plus 12 pixels up
    // and left of the text at `edge`, below the binarisation threshold.
    // With edge 0.125 the mean is (13.5 + 1.5) / 30 = 0.5 exactly.
    const struct {
        float edge;
        bool kept;
    } cases[] = {{0.125F, true}, {0.0625F, false}};
    for (const auto& c : cases) {
        Map map(32, 32);
        map.fill(9, 19, 19, 19, c.edge).fill(9, 19, 9, 22, c.edge).fill(10, 20, 19, 22, 0.75F);
        const std::vector<DetBox> boxes = map.boxes();
        ASSERT_EQ(boxes.size(), c.kept ? 1U : 0U) << c.edge;
        if (c.kept) {
            EXPECT_EQ(boxes[0].score, 0.5F);
        }
    }
}

TEST(BoxesFromMap, BlankMapAndMissingValuesGiveNothingExtra) {
    EXPECT_TRUE(Map(40, 40).boxes().empty());
    EXPECT_TRUE(Map(40, 40).fill(0, 0, 39, 39, 0.29F).boxes().empty());
    EXPECT_TRUE(boxes_from_map({}, {40, 40}, {40, 40}, {40, 40}).empty());

    // Values missing at the end of the map read as 0.
    const Map map = Map(64, 32).fill(10, 5, 49, 14, 0.9F);
    const std::span<const float> first_rows(map.values.data(), 64 * 16);
    const std::vector<DetBox> full = map.boxes();
    const std::vector<DetBox> cut = boxes_from_map(first_rows, map.size, map.size, map.size);
    ASSERT_EQ(full.size(), 1U);
    ASSERT_EQ(cut.size(), 1U);
    EXPECT_EQ(cut[0].score, full[0].score);
    EXPECT_EQ(cut[0].y1, full[0].y1);
}

TEST(BoxesFromMap, ReadingOrderNotScanOrder) {
    // The right word starts a row higher, so it is found first; on one line
    // the left word still comes first. The word on the next line comes last
    // although it is leftmost.
    Map map(128, 64);
    map.fill(60, 10, 100, 19, 0.9F).fill(10, 11, 50, 20, 0.9F).fill(2, 40, 40, 49, 0.9F);
    const std::vector<DetBox> boxes = map.boxes();
    ASSERT_EQ(boxes.size(), 3U);
    EXPECT_LT(boxes[0].x0, boxes[1].x0);
    EXPECT_GT(boxes[0].y0, boxes[1].y0);
    EXPECT_GT(boxes[2].y0, boxes[0].y1);
}

}  // namespace
}  // namespace deckforge::paddle
