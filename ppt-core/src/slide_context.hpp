// The layout, master, theme and colour map a slide is resolved against, all
// borrowed from the render context.
#pragma once

#include <string>
#include <vector>

#include "ppt-core/graphic_parts.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

struct SlideContext {
    // A missing level leaves every level below it missing too.
    const LayoutRecord* layout = nullptr;
    const MasterRecord* master = nullptr;
    std::string layout_name;  // set with `layout`
    std::string master_name;  // set with `master`
    const Theme* theme = nullptr;
    ColorMap color_map;
    std::vector<const Shape*> layout_placeholders;
    std::vector<const Shape*> master_placeholders;
    const TextStyles* text_styles = nullptr;
    const ListStyle* default_text_style = nullptr;
    const TableStyles* table_styles = nullptr;  // the deck's own
    const GraphicParts* graphics = nullptr;     // null: frames find no chart or drawing
    std::size_t slide_number = 0;  // 1-based, what slide-number fields print
};

// The context borrows from both arguments; neither may die before it.
SlideContext make_slide_context(const RenderContext& context, const SlideRecord& slide, std::size_t slide_number);

}  // namespace deckforge
