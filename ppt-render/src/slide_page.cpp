#include "slide_page.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "background.hpp"
#include "shape_dispatch.hpp"

namespace deckforge::render {
namespace {

// The 4:3 default canvas, 10 x 7.5 inches.
constexpr PageSize fallback_page{720.0, 540.0};

// A master's or layout's artwork is drawn once per export into a shared
// form, which every slide that shows it reuses.
std::optional<std::uint32_t> layer_form(typeset::DocumentContext& context, RenderState& state,
                                        const ResolvedLayer& layer, const PageSize& size) {
    if (const auto found = state.layer_forms.find(layer.key); found != state.layer_forms.end()) return found->second;
    Items items;
    for (const auto& shape : layer.shapes) render_shape(context, state, shape, Placement{}, items);
    std::optional<std::uint32_t> form;
    if (!items.empty()) form = context.add_form({std::move(items), size.width, size.height});
    state.layer_forms.emplace(layer.key, form);
    return form;
}

}  // namespace

PageSize page_size(const SlideSize& size) {
    if (size.cx <= 0 || size.cy <= 0) return fallback_page;
    return {static_cast<double>(size.cx) / emu_per_point, static_cast<double>(size.cy) / emu_per_point};
}

typeset::DrawPage render_slide(typeset::DocumentContext& context, RenderState& state, const ResolvedSlide& slide,
                               const PageSize& size) {
    typeset::DrawPage page;
    page.width = size.width;
    page.height = size.height;
    for (const ResolveNote& note : slide.notes) report_feature_once(state, note.tag, note.message);
    render_background(context, state, slide.background, size.width, size.height, page.items);
    for (const ResolvedLayer& layer : slide.layers) {
        if (const auto form = layer_form(context, state, layer, size)) page.items.emplace_back(typeset::draw::Form{*form});
    }
    for (const auto& shape : slide.shapes) render_shape(context, state, shape, Placement{}, page.items);
    return page;
}

}  // namespace deckforge::render
