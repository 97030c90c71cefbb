#include "group.hpp"

#include <cmath>
#include <utility>

#include "transform.hpp"

namespace deckforge::render {

void render_group(const ResolvedGroup& group, const Placement& placement, Items& items,
                  const ChildRenderer& render_child) {
    const Transform& transform = group.transform;
    const bool turned = transform.rotation != 0 || transform.flip_h || transform.flip_v;
    if (!turned || !transform.frame) {
        for (const auto& shape : group.children) render_child(shape, placement, items);
        return;
    }
    Items children;
    for (const auto& shape : group.children) render_child(shape, placement, children);
    const PlacedBox box = placed_box(*transform.frame, placement);
    const double cx = (box.x0 + box.x1) / 2.0;
    const double cy = (box.y0 + box.y1) / 2.0;
    // Turning about a centre that overflowed would put infinities in the page.
    if (!std::isfinite(cx) || !std::isfinite(cy)) return;
    append_rotated(items, std::move(children), cx, cy, transform);
}

}  // namespace deckforge::render
