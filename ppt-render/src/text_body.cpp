#include <iterator>
#include <utility>
#include <variant>

#include "angles.hpp"
#include "fit_search.hpp"
#include "paragraphs.hpp"
#include "pdf-typeset/flow.hpp"
#include "percent.hpp"
#include "shape_renderers.hpp"
#include "text_box.hpp"

namespace deckforge::render {

void render_text_body(typeset::DocumentContext& context, RenderState& state, const Transform& transform,
                      const ResolvedBody& body, const Placement& placement, Items& items) {
    if (!transform.frame) return;
    if (body.vertical && !state.vertical_text_reported) {
        state.degradations.push_back(
            {typeset::degrade::FeatureDegraded{"vertical-text", "纵排文字(bodyPr@vert)v1 水平降级"}});
        state.vertical_text_reported = true;
    }

    const PlacedBox inner = inset_box(placed_box(*transform.frame, placement),
                                      {body.inset_left, body.inset_top, body.inset_right, body.inset_bottom});
    NumberCounters counters;
    typeset::TextFrame frame;
    frame.x0 = inner.x0;
    frame.y0 = inner.y0;
    frame.x1 = inner.x1;
    frame.y1 = inner.y1;
    frame.paragraphs = build_paragraphs(body.paragraphs, counters);
    frame.wrap = body.wrap;
    frame.anchor = frame_anchor(body.anchor);
    frame.rotation = transform.rotation / angle_units_per_degree;
    if (const auto* normal = std::get_if<NormAutofit>(&body.autofit)) {
        if (normal->font_scale) {
            frame.font_scale = fraction_of(*normal->font_scale);
        } else {
            frame.paragraphs =
                fit_paragraphs(context, std::move(frame.paragraphs), inner.width(), inner.height(), frame.wrap);
        }
    }

    Items laid = typeset::layout_frame(context, frame);
    items.insert(items.end(), std::make_move_iterator(laid.begin()), std::make_move_iterator(laid.end()));
}

}  // namespace deckforge::render
