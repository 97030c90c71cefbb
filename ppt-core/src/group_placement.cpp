#include "group_placement.hpp"

#include <cmath>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace deckforge {

namespace {

// Far inside the int64 range, so that sums of positions and sizes stay
// representable downstream.
constexpr double kLargestEmu = 4.0e18;

struct AxisMap {
    double scale = 1.0;
    double offset = 0.0;

    std::optional<std::int64_t> position(std::int64_t value) const { return checked(value * scale + offset); }
    std::optional<std::int64_t> length(std::int64_t value) const { return checked(value * scale); }

    static std::optional<std::int64_t> checked(double value) {
        if (!std::isfinite(value) || std::abs(value) > kLargestEmu) return std::nullopt;
        return std::llround(value);
    }
};

// A child extent that is not positive cannot scale anything; that axis keeps
// its units and only moves by the offsets.
AxisMap axis_map(std::int64_t offset, std::int64_t extent, std::int64_t child_offset, std::int64_t child_extent) {
    const double scale =
        child_extent > 0 ? static_cast<double>(extent) / static_cast<double>(child_extent) : 1.0;
    return {scale, static_cast<double>(offset) - static_cast<double>(child_offset) * scale};
}

std::optional<Rect> map_rect(const Rect& rect, const AxisMap& x, const AxisMap& y) {
    const auto left = x.position(rect.x);
    const auto top = y.position(rect.y);
    const auto width = x.length(rect.cx);
    const auto height = y.length(rect.cy);
    if (!left || !top || !width || !height) return std::nullopt;
    return Rect{*left, *top, *width, *height};
}

// The group's own mapping from child units to its parent's units: the
// identity when either frame is missing.
std::pair<AxisMap, AxisMap> own_map(const Transform& transform) {
    if (!transform.frame || !transform.child_frame) return {};
    const Rect& frame = *transform.frame;
    const Rect& child = *transform.child_frame;
    return {axis_map(frame.x, frame.cx, child.x, child.cx), axis_map(frame.y, frame.cy, child.y, child.cy)};
}

// outer(inner(v)).
AxisMap compose(const AxisMap& outer, const AxisMap& inner) {
    return {outer.scale * inner.scale, outer.scale * inner.offset + outer.offset};
}

Transform& transform_of(ResolvedShape& shape) {
    return std::visit([](auto& value) -> Transform& { return value.transform; }, shape.value);
}

// `x` and `y` map the children's units into the top-level group's parent
// space. A nested group's own mapping is read from its frame as stored,
// before that frame itself is mapped.
void place(std::vector<ResolvedShape>& children, const AxisMap& x, const AxisMap& y) {
    for (ResolvedShape& child : children) {
        Transform& transform = transform_of(child);
        auto* nested = std::get_if<ResolvedGroup>(&child.value);
        std::pair<AxisMap, AxisMap> inner;
        if (nested != nullptr) inner = own_map(nested->transform);
        if (transform.frame) transform.frame = map_rect(*transform.frame, x, y);
        auto* shape = std::get_if<ResolvedAutoShape>(&child.value);
        if (shape != nullptr && shape->text_transform && shape->text_transform->frame) {
            shape->text_transform->frame = map_rect(*shape->text_transform->frame, x, y);
        }
        if (nested != nullptr) place(nested->children, compose(x, inner.first), compose(y, inner.second));
    }
}

}  // namespace

void place_group_children(ResolvedGroup& group) {
    const auto [x, y] = own_map(group.transform);
    place(group.children, x, y);
}

}  // namespace deckforge
