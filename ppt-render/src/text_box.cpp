#include "text_box.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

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

void report_feature_once(RenderState& state, std::string_view tag, std::string_view message) {
    const bool reported = std::any_of(state.degradations.begin(), state.degradations.end(), [&](const auto& d) {
        const auto* feature = std::get_if<typeset::degrade::FeatureDegraded>(&d.payload);
        return feature != nullptr && feature->tag == tag;
    });
    if (!reported) {
        state.degradations.push_back({typeset::degrade::FeatureDegraded{std::string(tag), std::string(message)}});
    }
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
