#include "shape_dispatch.hpp"

#include <cmath>
#include <optional>
#include <variant>

#include "chart/chart_render.hpp"
#include "group.hpp"
#include "pdf-typeset/flow.hpp"
#include "picture_fill.hpp"
#include "shape_outline.hpp"
#include "shape_renderers.hpp"

namespace deckforge::render {
namespace {

// A diagram without its drawing part lists its nodes' text, indented by
// level, shrunk to fit the frame.
void render_diagram_text(typeset::DocumentContext& context, const Diagram& diagram, const PlacedBox& box,
                         Items& items) {
    constexpr double inset = 7.2;       // the default text inset, 0.1 inch
    constexpr double level_indent = 18.0;
    typeset::TextFrame frame;
    frame.x0 = box.x0 + inset;
    frame.y0 = box.y0 + inset;
    frame.x1 = box.x1 - inset;
    frame.y1 = box.y1 - inset;
    frame.font_scale = 1.0;
    for (const DiagramLine& line : diagram.lines) {
        typeset::ParagraphBlock paragraph;
        paragraph.left_indent = level_indent * line.level;
        typeset::TextRun run;
        run.text = line.text;
        run.family = "Calibri";
        run.size = 14.0;
        run.color = {0.2, 0.2, 0.2};
        paragraph.runs.push_back(std::move(run));
        frame.paragraphs.push_back(std::move(paragraph));
    }
    for (auto& item : typeset::layout_frame(context, frame)) items.push_back(std::move(item));
}

// A chart is drawn from its part. What a frame shows when its content
// cannot be drawn: a grey box keeping its place on the slide, with a
// diagram's text inside it.
void render_graphic_frame(typeset::DocumentContext& context, RenderState& state, const ResolvedGraphicFrame& frame,
                          const Placement& placement, Items& items) {
    if (!frame.transform.frame) return;
    const PlacedBox box = placed_box(*frame.transform.frame, placement);
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1)) {
        return;
    }
    if (frame.chart) {
        const ChartScene scene{frame.chart.get(), frame.color_map, frame.theme};
        if (render_chart(context, state, scene, box, placement.scale, items)) return;
    }
    typeset::draw::Path path;
    path.segments = box_outline(box);
    path.fill = typeset::PathFill{{0.85, 0.85, 0.85}, 1.0, typeset::FillRule::NonZero};
    path.stroke = typeset::PathStroke{{0.6, 0.6, 0.6}, 0.75, 1.0, 0, 0, {}};
    items.emplace_back(std::move(path));
    if (frame.chart_part) return;
    if (frame.diagram != nullptr) {
        report_feature_once(state, "smartart", "SmartArt 没有绘图部件;以灰框列出节点文字");
        render_diagram_text(context, *frame.diagram, box, items);
        return;
    }
    report_feature_once(state, "graphic-frame", "图形框的内容无法绘制;以灰框占位");
}

struct Dispatch {
    typeset::DocumentContext& context;
    RenderState& state;
    const Placement& placement;
    Items& items;
    int depth;

    void operator()(const ResolvedTextShape& shape) const {
        if (shape.transform.frame) render_text_body(context, state, shape.transform, shape.body, placement, items);
    }
    void operator()(const ResolvedAutoShape& shape) const {
        std::optional<PictureLayer> picture;
        const auto* fill = std::get_if<ResolvedPictureFill>(&shape.fill);
        if (fill != nullptr && shape.transform.frame) picture = picture_layer(context, state, *fill);
        if (picture) {
            picture->rotation = shape.transform.rotation;
            picture->flip_h = shape.transform.flip_h;
            picture->flip_v = shape.transform.flip_v;
        }
        render_auto_shape(state, shape, placement, items, picture ? &*picture : nullptr);
        if (shape.body && shape.transform.frame) {
            // A shape that paints nothing casts its shadow from its text.
            const bool bare = std::holds_alternative<NoColor>(shape.fill) && !shape.line;
            const Transform text_frame =
                shape.text_transform ? *shape.text_transform : text_transform(shape.transform, shape.geometry);
            render_text_body(context, state, text_frame, *shape.body, placement, items,
                             bare ? shape.shadow : std::nullopt);
        }
    }
    void operator()(const ResolvedConnector& shape) const { render_connector(state, shape, placement, items); }
    void operator()(const ResolvedTable& table) const { render_table(context, state, table, placement, items); }
    void operator()(const ResolvedPicture& picture) const {
        render_picture(context, state, picture, placement, items);
    }
    void operator()(const ResolvedGraphicFrame& frame) const {
        render_graphic_frame(context, state, frame, placement, items);
    }
    void operator()(const ResolvedGroup& group) const {
        if (depth >= max_group_depth) return;
        render_group(group, placement, items, [this](const ResolvedShape& child, const Placement& at, Items& out) {
            render_shape(context, state, child, at, out, depth + 1);
        });
    }
};

}  // namespace

void render_shape(typeset::DocumentContext& context, RenderState& state, const ResolvedShape& shape,
                  const Placement& placement, Items& items, int depth) {
    std::visit(Dispatch{context, state, placement, items, depth}, shape.value);
}

}  // namespace deckforge::render
