#include "group.hpp"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "transform.hpp"

namespace deckforge::render {
namespace {

// Below this a child extent counts as zero and that axis is not scaled.
constexpr double min_child_extent_pt = 2.220446049250313e-16;
// Scales this close count as equal: the children keep a uniform placement.
constexpr double uniform_scale_tolerance = 1e-6;

double points(std::int64_t emu) { return static_cast<double>(emu) / emu_per_point; }

struct AxisMap {
    double scale = 1.0;
    double offset = 0.0;
};

AxisMap axis_map(std::int64_t offset, std::int64_t extent, std::int64_t child_offset, std::int64_t child_extent) {
    const double ce = points(child_extent);
    const double s = std::abs(ce) > min_child_extent_pt ? points(extent) / ce : 1.0;
    return {s, points(offset) - points(child_offset) * s};
}

bool finite(const typeset::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace

void render_group(const ResolvedGroup& group, const Placement& placement, Items& items,
                  const ChildRenderer& render_child) {
    const Transform& transform = group.transform;
    AxisMap x, y;
    if (transform.frame && transform.child_frame) {
        const Rect& own = *transform.frame;
        const Rect& child = *transform.child_frame;
        x = axis_map(own.x, own.cx, child.x, child.cx);
        y = axis_map(own.y, own.cy, child.y, child.cy);
    }
    // Child space to the group's parent space.
    typeset::Affine m{x.scale, 0.0, 0.0, y.scale, x.offset, y.offset};
    const bool turned = transform.rotation != 0 || transform.flip_h || transform.flip_v;
    if (turned && transform.frame) {
        const Rect& own = *transform.frame;
        const typeset::Affine r =
            rotation_flip_matrix(points(own.x) + points(own.cx) / 2.0, points(own.y) + points(own.cy) / 2.0,
                                 transform.rotation, transform.flip_h, transform.flip_v);
        m = {r.a * m.a, r.b * m.a, r.c * m.d, r.d * m.d, r.a * m.e + r.c * m.f + r.e, r.b * m.e + r.d * m.f + r.f};
    } else if (!turned && std::abs(x.scale - y.scale) <= uniform_scale_tolerance && x.scale > 0) {
        const Placement child{placement.scale * x.scale, placement.dx + placement.scale * x.offset,
                              placement.dy + placement.scale * y.offset};
        // Nested scales can overflow; such children cannot be placed.
        if (!std::isfinite(child.scale) || !std::isfinite(child.dx) || !std::isfinite(child.dy)) return;
        for (const auto& shape : group.children) render_child(shape, child, items);
        return;
    }
    const double k = placement.scale;
    typeset::Affine composed{m.a * k, m.b * k, m.c * k, m.d * k, m.e * k + placement.dx, m.f * k + placement.dy};
    if (!finite(composed)) return;
    Items children;
    for (const auto& shape : group.children) render_child(shape, Placement{}, children);
    if (children.empty()) return;
    typeset::draw::Group wrapped;
    wrapped.transform = composed;
    wrapped.children = std::move(children);
    items.emplace_back(std::move(wrapped));
}

}  // namespace deckforge::render
