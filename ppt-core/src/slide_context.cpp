// Layouts, masters and themes are found by their exact file names. The slide
// record also names a master, but only the layout's own link is followed:
// a slide without its layout has no master either.
#include "slide_context.hpp"

#include "placeholder_match.hpp"

namespace deckforge {

namespace {

template <class Map>
const typename Map::mapped_type* find_named(const Map& map, const std::optional<std::string>& name) {
    if (!name) return nullptr;
    const auto found = map.find(*name);
    return found != map.end() ? &found->second : nullptr;
}

}  // namespace

SlideContext make_slide_context(const RenderContext& context, const SlideRecord& slide, std::size_t slide_number) {
    SlideContext out;
    out.slide_number = slide_number;
    out.layout = find_named(context.layouts, slide.layout_name);
    if (out.layout != nullptr) {
        out.layout_name = *slide.layout_name;
        out.master = find_named(context.masters, out.layout->master_name);
        if (out.master != nullptr) out.master_name = *out.layout->master_name;
    }
    if (out.master != nullptr) out.theme = find_named(context.themes, out.master->theme_name);

    if (slide.color_map_override) {
        out.color_map = *slide.color_map_override;
    } else if (out.layout != nullptr && out.layout->color_map_override) {
        out.color_map = *out.layout->color_map_override;
    } else if (out.master != nullptr && out.master->color_map) {
        out.color_map = *out.master->color_map;
    }

    if (out.layout != nullptr) out.layout_placeholders = placeholder_candidates(out.layout->shapes);
    if (out.master != nullptr) {
        out.master_placeholders = placeholder_candidates(out.master->shapes);
        if (out.master->text_styles) out.text_styles = &*out.master->text_styles;
    }
    if (context.default_text_style) out.default_text_style = &*context.default_text_style;
    out.table_styles = &context.table_styles;
    out.graphics = context.graphics.get();
    return out;
}

}  // namespace deckforge
