// From the detection model's probability map to text-line boxes: a
// binarised and slightly dilated mask, its 8-connected components, the
// minimum-area rectangle of each, a mean-probability score inside it, and
// an expansion by a fixed ratio (the model is trained on shrunk text
// regions) scaled back to image pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "paddle/detect.hpp"
#include "probability_map.hpp"
#include "reading_order.hpp"
#include "rect_score.hpp"
#include "rotated_rect.hpp"
#include "rounding.hpp"

namespace deckforge::paddle {

namespace {

constexpr float text_threshold = 0.3F;
constexpr std::int32_t min_component_side = 3;
constexpr float min_rect_side = 3.0F;
constexpr float min_box_score = 0.5F;
constexpr float unclip_ratio = 1.6F;

void binarise_row(std::span<const float> row, std::vector<std::uint8_t>& mask_row) {
    const float* values = row.data();
    std::uint8_t* mask = mask_row.data();
    for (std::size_t x = 0; x < row.size(); ++x) mask[x] = values[x] >= text_threshold ? 1 : 0;
    std::fill(mask_row.begin() + static_cast<std::ptrdiff_t>(row.size()), mask_row.end(), 0);
}

// The binarised map dilated by a 2 x 2 square anchored at the top-left:
// a pixel is set when it or its right, lower or lower-right neighbour is
// text. This joins characters split by one-pixel gaps.
std::vector<std::uint8_t> dilated_text_mask(const ProbabilityMap& probabilities) {
    const Extent map = probabilities.size;
    const std::size_t width = map.width;
    std::vector<std::uint8_t> mask(width * map.height);
    std::vector<std::uint8_t> current(width);
    std::vector<std::uint8_t> below(width);
    std::vector<std::uint8_t> column(width);
    binarise_row(probabilities.row(0), current);
    for (std::uint32_t y = 0; y < map.height; ++y) {
        if (y + 1 < map.height) {
            binarise_row(probabilities.row(y + 1), below);
        } else {
            std::fill(below.begin(), below.end(), 0);
        }
        for (std::size_t x = 0; x < width; ++x) column[x] = current[x] | below[x];
        std::uint8_t* out = mask.data() + y * width;
        for (std::size_t x = 0; x + 1 < width; ++x) out[x] = column[x] | column[x + 1];
        out[width - 1] = column[width - 1];
        current.swap(below);
    }
    return mask;
}

struct Component {
    std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
    std::int32_t max_x = -1;
    std::int32_t min_y = std::numeric_limits<std::int32_t>::max();
    std::int32_t max_y = -1;
    std::size_t pixels = 0;
};

// Working buffers reused across the components of one map.
struct Scratch {
    std::vector<GridPoint> stack;
    // Topmost and bottommost pixel of each column of the current component:
    // the hull needs no other pixel.
    std::vector<std::int32_t> column_top;
    std::vector<std::int32_t> column_bottom;
    std::vector<GridPoint> outline;
    std::vector<GridPoint> hull;
    std::vector<std::uint8_t> inside;
};

// Flood-fills the component seeded at (x, y), clearing its pixels from the
// mask as they are visited.
Component take_component(std::vector<std::uint8_t>& mask, Extent map, GridPoint seed, Scratch& scratch) {
    Component component;
    const auto width = static_cast<std::int32_t>(map.width);
    const auto height = static_cast<std::int32_t>(map.height);
    mask[static_cast<std::size_t>(seed.y) * map.width + static_cast<std::size_t>(seed.x)] = 0;
    scratch.stack.push_back(seed);
    while (!scratch.stack.empty()) {
        const GridPoint pixel = scratch.stack.back();
        scratch.stack.pop_back();
        ++component.pixels;
        component.min_x = std::min(component.min_x, pixel.x);
        component.max_x = std::max(component.max_x, pixel.x);
        component.min_y = std::min(component.min_y, pixel.y);
        component.max_y = std::max(component.max_y, pixel.y);
        std::int32_t& top = scratch.column_top[static_cast<std::size_t>(pixel.x)];
        std::int32_t& bottom = scratch.column_bottom[static_cast<std::size_t>(pixel.x)];
        top = std::min(top, pixel.y);
        bottom = std::max(bottom, pixel.y);
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const GridPoint next{pixel.x + dx, pixel.y + dy};
                if ((dx == 0 && dy == 0) || next.x < 0 || next.y < 0 || next.x >= width || next.y >= height) continue;
                const auto at = static_cast<std::size_t>(next.y) * map.width + static_cast<std::size_t>(next.x);
                std::uint8_t& set = mask[at];
                if (set == 0) continue;
                set = 0;
                scratch.stack.push_back(next);
            }
        }
    }
    return component;
}

// Collects the component's outline (its column extremes, in x-then-y order;
// 8-connectivity leaves no column between min_x and max_x empty) and resets
// the extremes for the next component.
void take_outline(const Component& component, Extent map, Scratch& scratch) {
    scratch.outline.clear();
    for (std::int32_t x = component.min_x; x <= component.max_x; ++x) {
        std::int32_t& top = scratch.column_top[static_cast<std::size_t>(x)];
        std::int32_t& bottom = scratch.column_bottom[static_cast<std::size_t>(x)];
        scratch.outline.push_back({x, top});
        if (bottom != top) scratch.outline.push_back({x, bottom});
        top = static_cast<std::int32_t>(map.height);
        bottom = -1;
    }
}

// Every hull vertex is a column extreme, so the hull of the outline is the
// hull of all the component's pixels.
RotatedRect component_rect(const Component& component, Scratch& scratch) {
    if (component.pixels >= 3) {
        convex_hull(scratch.outline, scratch.hull);
        if (scratch.hull.size() >= 3) return min_area_rect(scratch.hull);
    }
    RotatedRect bounds;
    const auto min_x = static_cast<float>(component.min_x);
    const auto max_x = static_cast<float>(component.max_x);
    const auto min_y = static_cast<float>(component.min_y);
    const auto max_y = static_cast<float>(component.max_y);
    bounds.centre = {(min_x + max_x) / 2.0F, (min_y + max_y) / 2.0F};
    bounds.length = std::max(max_x - min_x, 0.0F);
    bounds.thickness = std::max(max_y - min_y, 0.0F);
    return bounds;
}

DetBox expanded_box(const RotatedRect& rect, float score, Extent image, Extent input) {
    const float area = rect.length * rect.thickness;
    const float perimeter = 2.0F * (rect.length + rect.thickness);
    const float offset = perimeter > 0.0F ? area * unclip_ratio / perimeter : 0.0F;
    std::array<Point, 4> quad =
        rect_corners(rect.centre, rect.direction, rect.length / 2.0F + offset, rect.thickness / 2.0F + offset);
    const float scale_x = static_cast<float>(image.width) / static_cast<float>(input.width);
    const float scale_y = static_cast<float>(image.height) / static_cast<float>(input.height);
    for (Point& corner : quad) corner = {corner.x * scale_x, corner.y * scale_y};

    DetBox box;
    box.quad = quad;
    box.score = score;
    box.angle = std::atan2(quad[1].y - quad[0].y, quad[1].x - quad[0].x);
    const QuadBounds bounds = quad_bounds(quad);
    const std::int64_t width_limit = std::min<std::int64_t>(image.width, std::numeric_limits<std::int32_t>::max());
    const std::int64_t height_limit = std::min<std::int64_t>(image.height, std::numeric_limits<std::int32_t>::max());
    const auto clip = [](std::int32_t value, std::int64_t limit) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, limit));
    };
    box.x0 = clip(floor_to_i32(bounds.min_x), width_limit);
    box.y0 = clip(floor_to_i32(bounds.min_y), height_limit);
    box.x1 = clip(ceil_to_i32(bounds.max_x), width_limit);
    box.y1 = clip(ceil_to_i32(bounds.max_y), height_limit);
    return box;
}

}  // namespace

std::vector<DetBox> boxes_from_map(std::span<const float> probabilities, Extent map, Extent image, Extent input) {
    std::vector<DetBox> boxes;
    // Pixel coordinates are 32-bit; a real map is a few thousand wide.
    constexpr std::uint32_t max_side = std::numeric_limits<std::int32_t>::max();
    if (map.width == 0 || map.height == 0 || map.width > max_side || map.height > max_side) return boxes;

    const ProbabilityMap probability_map{probabilities, map};
    std::vector<std::uint8_t> mask = dilated_text_mask(probability_map);
    Scratch scratch;
    scratch.column_top.assign(map.width, static_cast<std::int32_t>(map.height));
    scratch.column_bottom.assign(map.width, -1);
    for (std::uint32_t y = 0; y < map.height; ++y) {
        for (std::uint32_t x = 0; x < map.width; ++x) {
            if (mask[std::size_t{y} * map.width + x] == 0) continue;
            const GridPoint seed{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
            const Component component = take_component(mask, map, seed, scratch);
            take_outline(component, map, scratch);
            if (component.max_x + 1 - component.min_x < min_component_side ||
                component.max_y + 1 - component.min_y < min_component_side) {
                continue;
            }
            const RotatedRect rect = component_rect(component, scratch);
            if (!(rect.length >= min_rect_side && rect.thickness >= min_rect_side)) continue;
            const std::optional<float> score = rect_score(probability_map, rect, scratch.inside);
            if (!score || !(*score >= min_box_score)) continue;
            boxes.push_back(expanded_box(rect, *score, image, input));
        }
    }
    sort_reading_order(boxes);
    return boxes;
}

}  // namespace deckforge::paddle
