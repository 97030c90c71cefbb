#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "rect_score.hpp"

namespace deckforge::paddle {
namespace {

constexpr Extent map_size{48, 40};

// Probabilities that differ from pixel to pixel, so that counting one pixel
// too many or too few changes the mean.
std::vector<float> varied_map() {
    std::vector<float> values(std::size_t{map_size.width} * map_size.height);
    for (std::uint32_t y = 0; y < map_size.height; ++y) {
        for (std::uint32_t x = 0; x < map_size.width; ++x) {
            values[std::size_t{y} * map_size.width + x] = 0.1F + 0.1F * static_cast<float>((x * 7 + y * 3) % 9);
        }
    }
    return values;
}

// The mean over pixel centres inside the rectangle, found by projecting
// each centre on the rectangle's axes instead of by edge sides.
std::optional<double> projected_mean(const std::vector<float>& values, const RotatedRect& rect) {
    double sum = 0.0;
    int count = 0;
    for (std::uint32_t y = 0; y < map_size.height; ++y) {
        for (std::uint32_t x = 0; x < map_size.width; ++x) {
            const double dx = x + 0.5 - rect.centre.x;
            const double dy = y + 0.5 - rect.centre.y;
            const double along = std::abs(dx * rect.direction.x + dy * rect.direction.y) - rect.length / 2.0;
            const double across = std::abs(dx * rect.direction.y - dy * rect.direction.x) - rect.thickness / 2.0;
            // The cases are chosen so that no centre sits on an edge.
            EXPECT_GT(std::abs(along), 1e-3) << x << "," << y;
            EXPECT_GT(std::abs(across), 1e-3) << x << "," << y;
            if (along > 0 || across > 0) continue;
            sum += values[std::size_t{y} * map_size.width + x];
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

TEST(RectScore, MeanOverPixelCentresInsideTheRectangle) {
    const RotatedRect cases[] = {
        {{20.3F, 15.7F}, {0.8F, 0.6F}, 20.0F, 6.2F},
        {{24.1F, 20.2F}, {0.6F, -0.8F}, 30.3F, 9.1F},
        // Reaching beyond the left edge: only map pixels count.
        {{1.3F, 20.2F}, {0.8F, 0.6F}, 12.1F, 5.1F},
        {{10.2F, 10.3F}, {1.0F, 0.0F}, 12.1F, 3.1F},
    };
    const std::vector<float> values = varied_map();
    std::vector<std::uint8_t> scratch;
    for (const RotatedRect& rect : cases) {
        const std::optional<double> expected = projected_mean(values, rect);
        const std::optional<float> score = rect_score({values, map_size}, rect, scratch);
        ASSERT_TRUE(expected.has_value());
        ASSERT_TRUE(score.has_value());
        EXPECT_NEAR(*score, *expected, 1e-5) << rect.centre.x << "," << rect.centre.y;
    }
}

TEST(RectScore, NothingWhenNoPixelCentreIsInside) {
    const std::vector<float> values = varied_map();
    std::vector<std::uint8_t> scratch;
    EXPECT_FALSE(rect_score({values, map_size}, {{-20.0F, 5.0F}, {1.0F, 0.0F}, 10.0F, 4.0F}, scratch).has_value());
    // Between two rows of pixel centres.
    EXPECT_FALSE(rect_score({values, map_size}, {{10.0F, 5.0F}, {1.0F, 0.0F}, 10.0F, 0.5F}, scratch).has_value());
}

}  // namespace
}  // namespace deckforge::paddle
