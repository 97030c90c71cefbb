// Cutting a detected line out of the image. Nearly horizontal boxes are cut
// as their clipped bounds; others are warped so that the quad's long side
// becomes the crop's top row, which also turns vertical columns into
// horizontal strips read from their top.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paddle/preprocess.hpp"
#include "rounding.hpp"

namespace deckforge::paddle {

namespace {

// No box detected on a decodable image comes near this many pixels; the
// bound only keeps hand-made quads from overflowing the crop's size.
constexpr std::uint64_t max_warp_pixels = std::uint64_t{1} << 31;

// Result for boxes that leave nothing to cut: a 1 x 1 black image, so callers always receive a
// non-empty crop.
RgbImage black_pixel() { return RgbImage{1, 1, std::vector<std::uint8_t>(3, 0)}; }

float distance(Point a, Point b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

Point lerp(Point a, Point b, float t) { return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; }

RgbImage cut_rectangle(const RgbImage& image, const DetBox& box) {
    const std::int64_t width = image.width;
    const std::int64_t height = image.height;
    // The bounds are clamped again to this image, so a box whose bounds lie outside it cannot read
    // past the samples.
    const std::int64_t left = std::clamp<std::int64_t>(box.x0, 0, width);
    const std::int64_t top = std::clamp<std::int64_t>(box.y0, 0, height);
    const std::int64_t right = std::clamp<std::int64_t>(box.x1, 0, width);
    const std::int64_t bottom = std::clamp<std::int64_t>(box.y1, 0, height);
    // Bounds that are empty or inverted after clamping, such as x0 = x1 = 50, give the black
    // pixel.
    if (right - left < 1 || bottom - top < 1) return black_pixel();

    const auto crop_width = static_cast<std::uint32_t>(right - left);
    const auto crop_height = static_cast<std::uint32_t>(bottom - top);
    RgbImage crop{crop_width, crop_height, std::vector<std::uint8_t>(std::size_t{crop_width} * crop_height * 3)};
    const std::size_t row_bytes = std::size_t{crop_width} * 3;
    for (std::uint32_t y = 0; y < crop_height; ++y) {
        const auto row = static_cast<std::size_t>(top + y);
        // This is the first sample of the cut in source row top + y; each row then copies
        // crop_width * 3 contiguous bytes.
        const std::size_t offset = (row * image.width + static_cast<std::size_t>(left)) * 3;
        std::copy_n(image.samples.begin() + static_cast<std::ptrdiff_t>(offset), row_bytes,
                    crop.samples.begin() + static_cast<std::ptrdiff_t>(y * row_bytes));
    }
    return crop;
}

// Maps the quad onto the crop with P0 top-left, P1 top-right, P3 bottom-left and P2 bottom-right.
// Each output pixel is a bilinear blend of the corners, and the image is sampled bilinearly at
// that point.
RgbImage warp_quad(const RgbImage& image, const DetBox& box) {
    const auto& [p0, p1, p2, p3] = box.quad;
    // The longer of each pair of opposite sides sets the size, so a skewed quad is not squeezed:
    // P0P1 = 100, P3P2 = 98, P0P3 = 30 and P1P2 = 31 give a 100 x 31 crop.
    const std::uint32_t crop_width = std::max(1U, round_to_u32(std::max(distance(p0, p1), distance(p3, p2))));
    const std::uint32_t crop_height = std::max(1U, round_to_u32(std::max(distance(p0, p3), distance(p1, p2))));
    if (crop_width == 1 && crop_height == 1) return black_pixel();
    if (image.width == 0 || image.height == 0) return black_pixel();
    // Quads whose crop would exceed 2^31 pixels give the black pixel instead of an allocation of
    // that size.
    if (std::uint64_t{crop_width} * crop_height > max_warp_pixels) return black_pixel();

    RgbImage crop{crop_width, crop_height, std::vector<std::uint8_t>(std::size_t{crop_width} * crop_height * 3)};
    const std::int64_t last_x = std::int64_t{image.width} - 1;
    const std::int64_t last_y = std::int64_t{image.height} - 1;
    const auto sample_at = [&](std::int64_t x, std::int64_t y) {
        return image.samples.data() + (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 3;
    };
    // Dividing by size - 1 puts the first and last rows and columns exactly on the quad's edges.
    // The max with 2 avoids dividing by zero when a side is one pixel; that single row or column
    // then lies on the P0 edge.
    const float row_span = static_cast<float>(std::max(crop_height, 2U) - 1);
    const float column_span = static_cast<float>(std::max(crop_width, 2U) - 1);
    std::uint8_t* out = crop.samples.data();
    for (std::uint32_t j = 0; j < crop_height; ++j) {
        const float v = static_cast<float>(j) / row_span;
        const Point left = lerp(p0, p3, v);
        const Point right = lerp(p1, p2, v);
        for (std::uint32_t i = 0; i < crop_width; ++i, out += 3) {
            const float u = static_cast<float>(i) / column_span;
            const Point source = lerp(left, right, u);
            const float floor_x = std::floor(source.x);
            const float floor_y = std::floor(source.y);
            // fx and fy are the fractional offsets toward the next pixel, used as the bilinear
            // weights.
            const float fx = source.x - floor_x;
            const float fy = source.y - floor_y;
            // Limit first so that the +1 neighbour cannot overflow.
            const std::int64_t ix = std::clamp<std::int64_t>(saturating_cast<std::int64_t>(floor_x), -1, last_x + 1);
            const std::int64_t iy = std::clamp<std::int64_t>(saturating_cast<std::int64_t>(floor_y), -1, last_y + 1);
            // Neighbours outside the image are clamped to the nearest edge pixel, so sample points
            // past the border repeat the edge colour instead of reading out of range.
            const std::int64_t x_a = std::clamp<std::int64_t>(ix, 0, last_x);
            const std::int64_t x_b = std::clamp<std::int64_t>(ix + 1, 0, last_x);
            const std::int64_t y_a = std::clamp<std::int64_t>(iy, 0, last_y);
            const std::int64_t y_b = std::clamp<std::int64_t>(iy + 1, 0, last_y);
            const std::uint8_t* p00 = sample_at(x_a, y_a);
            const std::uint8_t* p10 = sample_at(x_b, y_a);
            const std::uint8_t* p01 = sample_at(x_a, y_b);
            const std::uint8_t* p11 = sample_at(x_b, y_b);
            for (std::size_t c = 0; c < 3; ++c) {
                const auto s00 = static_cast<float>(p00[c]);
                const auto s10 = static_cast<float>(p10[c]);
                const auto s01 = static_cast<float>(p01[c]);
                const auto s11 = static_cast<float>(p11[c]);
                // The two rows are blended horizontally by fx, then together vertically by fy.
                const float top = s00 + (s10 - s00) * fx;
                const float bottom = s01 + (s11 - s01) * fx;
                out[c] = clamp_round_sample(top + (bottom - top) * fy);
            }
        }
    }
    return crop;
}

}  // namespace

RgbImage crop_box(const RgbImage& image, const DetBox& box) {
    // A box at angle 0.03 is cut as its bounds by a plain row copy, while one at 0.1 is warped.
    if (std::fabs(box.angle) <= rectangular_cut_angle) return cut_rectangle(image, box);
    return warp_quad(image, box);
}

}  // namespace deckforge::paddle
