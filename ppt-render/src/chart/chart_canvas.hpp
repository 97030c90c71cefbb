// What every part of a chart drawing shares: the chart, the slide's colours
// it resolves in, the export's state, and helpers to paint the chart's
// elements (their spPr over the defaults), to set its text through the
// slide text flow, and to map data to the page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "axis_scale.hpp"
#include "pdf-typeset/context.hpp"
#include "pdf-typeset/flow.hpp"
#include "pdf-typeset/page.hpp"
#include "ppt-core/chart.hpp"
#include "ppt-core/resolve.hpp"
#include "render_state.hpp"

namespace deckforge::render::chart {

namespace model = ::deckforge::chart;

// The most points, bars, slices and markers one chart draws, and the most
// labels; past them the chart is drawn in part and says so. A slide's chart
// is legible long before either.
inline constexpr std::size_t max_drawn_points = 100000;
inline constexpr std::size_t max_drawn_labels = 2000;

// A text's look with its defaults applied.
struct TextLook {
    std::optional<std::string> latin;  // theme references resolved
    double size = 10.0;                // points, before the placement's scale
    bool bold = false;
    bool italic = false;
    ResolvedColor color{0, 0, 0, std::nullopt};
};

struct Canvas {
    typeset::DocumentContext& context;
    RenderState& state;
    const model::ChartSpace& chart;
    ColorMap color_map;
    const Theme* theme = nullptr;
    double scale = 1.0;  // of the placement: line widths and text sizes follow it
    Items* items;        // where plots, axes and text go
    Items* label_items;  // data labels, drawn over the plots and never clipped
    std::size_t points_left = max_drawn_points;
    std::size_t labels_left = max_drawn_labels;
    bool partial = false;  // something was left out past a limit

    // Takes one from the drawing budget; false (and the chart marked partial)
    // once it is spent.
    bool take_point();
    bool take_label();
};

// --- paint (chart_paint.cpp) ---

ResolvedColor resolve_in(const Canvas& canvas, const Color& color);
// The colour of series (or, for charts varying their colours, point)
// `index` of `count`: the theme's accents in turn, then darker and lighter
// rounds of them, as the chart's style picks them.
ResolvedColor series_color(const Canvas& canvas, std::size_t index);
// The element's fill, else `fallback`; nothing for no fill.
std::optional<typeset::PathFill> element_fill(Canvas& canvas, const model::ShapeStyle& style,
                                              const std::optional<ResolvedColor>& fallback, const PlacedBox& box);
// The element's line, else a line of `fallback` colour `width` points wide
// (before the placement's scale); nothing for no line.
std::optional<typeset::PathStroke> element_stroke(Canvas& canvas, const model::ShapeStyle& style,
                                                  const std::optional<ResolvedColor>& fallback, double width);
void add_path(Items& items, std::vector<typeset::PathSegment> segments, std::optional<typeset::PathFill> fill,
              std::optional<typeset::PathStroke> stroke);
std::vector<typeset::PathSegment> rect_path(double x0, double y0, double x1, double y1);
std::vector<typeset::PathSegment> polyline(const std::vector<std::pair<double, double>>& points, bool closed);
// Light grey of gridlines and axis lines when the file gives none.
ResolvedColor default_grid_color();
ResolvedColor default_axis_color();

// --- text (chart_text.cpp) ---

// The chart's base text look: the theme's minor font, 10 pt, the text colour
// of the slide, over which the chart space's txPr sets what it says.
TextLook base_look(const Canvas& canvas);
// `inherited` with what the first paragraph of txPr (or rich text) sets by
// default.
TextLook look_with(const Canvas& canvas, const std::optional<TextBody>& text_props, TextLook inherited);
// One paragraph of `text` (lines split at '\n') in `look`, aligned.
std::vector<typeset::ParagraphBlock> plain_blocks(const Canvas& canvas, std::string_view text, const TextLook& look,
                                                  typeset::Alignment alignment = typeset::Alignment::Center);
// Rich text (a title's tx/rich), each run over `look`.
std::vector<typeset::ParagraphBlock> rich_blocks(const Canvas& canvas, const TextBody& body, const TextLook& look);
typeset::ContentSize measure(Canvas& canvas, const std::vector<typeset::ParagraphBlock>& blocks, double width,
                             bool wrap);
// Sets the blocks in `box`, centred both ways; `rotation` in degrees
// clockwise turns the box about its centre (a quarter turn lays the text
// along the box's height).
void draw_blocks(Canvas& canvas, std::vector<typeset::ParagraphBlock> blocks, const PlacedBox& box,
                 double rotation = 0.0, typeset::Anchor anchor = typeset::Anchor::Middle);

// --- numbers ---

// The text of a value: the label's own format unless it follows the
// source, else the data's.
std::string value_text(double value, const std::optional<model::NumberFormat>& own, std::string_view data_format);

}  // namespace deckforge::render::chart
