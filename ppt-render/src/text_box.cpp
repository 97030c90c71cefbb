#include "text_box.hpp"

#include <utility>

namespace deckforge::render {
namespace {

std::pair<double, double> inset_span(double start, double end, std::int64_t before, std::int64_t after) {
    const double lead = static_cast<double>(before) / emu_per_point;
    const double trail = static_cast<double>(after) / emu_per_point;
    if (lead + trail < end - start) return {start + lead, end - trail};
    return {start, end};
}

}  // namespace

PlacedBox inset_box(const PlacedBox& box, const Insets& insets) {
    const auto [x0, x1] = inset_span(box.x0, box.x1, insets.left, insets.right);
    const auto [y0, y1] = inset_span(box.y0, box.y1, insets.top, insets.bottom);
    return {x0, y0, x1, y1};
}

typeset::Anchor frame_anchor(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::Middle: return typeset::Anchor::Middle;
        case TextAnchor::Bottom: return typeset::Anchor::Bottom;
        case TextAnchor::Top: break;
    }
    return typeset::Anchor::Top;
}

}  // namespace deckforge::render
