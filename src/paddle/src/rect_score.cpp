#include "rect_score.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "rounding.hpp"

namespace deckforge::paddle {

namespace {

// Side values this close to zero count as on the edge.
constexpr float on_edge = 1.1920929e-7F;

std::uint32_t clamp_index(float value, std::uint32_t limit) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(saturating_cast<std::int64_t>(value), 0, limit));
}

}  // namespace

std::optional<float> rect_score(const ProbabilityMap& map, const RotatedRect& rect,
                                std::vector<std::uint8_t>& inside_row) {
    const std::array<Point, 4> corners =
        rect_corners(rect.centre, rect.direction, rect.length / 2.0F, rect.thickness / 2.0F);
    const QuadBounds bounds = quad_bounds(corners);
    const std::uint32_t x_begin = clamp_index(std::floor(bounds.min_x), map.size.width);
    const std::uint32_t x_end = clamp_index(std::ceil(bounds.max_x), map.size.width);
    const std::uint32_t y_begin = clamp_index(std::floor(bounds.min_y), map.size.height);
    const std::uint32_t y_end = clamp_index(std::ceil(bounds.max_y), map.size.height);
    if (x_begin >= x_end || y_begin >= y_end) return std::nullopt;

    std::array<Point, 4> edge{};
    for (std::size_t k = 0; k < 4; ++k) {
        edge[k] = {corners[(k + 1) % 4].x - corners[k].x, corners[(k + 1) % 4].y - corners[k].y};
    }
    const auto span = static_cast<std::int32_t>(x_end - x_begin);
    const auto first_x = static_cast<std::int32_t>(x_begin);
    inside_row.resize(static_cast<std::size_t>(span));
    std::uint8_t* inside = inside_row.data();
    float sum = 0.0F;
    std::uint64_t counted = 0;
    for (std::uint32_t y = y_begin; y < y_end; ++y) {
        const float centre_y = static_cast<float>(y) + 0.5F;
        // The side of the centre seen from each edge: (edge) x (centre -
        // start). Inside or on the rectangle when no two edges see it on
        // opposite sides. Written out per edge so the row vectorises.
        const auto side = [&](std::size_t k, float centre_x) {
            return edge[k].x * (centre_y - corners[k].y) - edge[k].y * (centre_x - corners[k].x);
        };
        for (std::int32_t i = 0; i < span; ++i) {
            const float centre_x = static_cast<float>(first_x + i) + 0.5F;
            const float s0 = side(0, centre_x);
            const float s1 = side(1, centre_x);
            const float s2 = side(2, centre_x);
            const float s3 = side(3, centre_x);
            const bool positive = (s0 > on_edge) | (s1 > on_edge) | (s2 > on_edge) | (s3 > on_edge);
            const bool negative = (s0 < -on_edge) | (s1 < -on_edge) | (s2 < -on_edge) | (s3 < -on_edge);
            inside[i] = static_cast<std::uint8_t>(!(positive & negative));
        }
        const std::span<const float> row = map.row(y);
        // Summed in order, so the score does not depend on vector width.
        for (std::int32_t i = 0; i < span; ++i) {
            if (inside[i] == 0) continue;
            const std::size_t x = x_begin + static_cast<std::size_t>(i);
            sum += x < row.size() ? row[x] : 0.0F;
            ++counted;
        }
    }
    if (counted == 0) return std::nullopt;
    return sum / static_cast<float>(counted);
}

}  // namespace deckforge::paddle
