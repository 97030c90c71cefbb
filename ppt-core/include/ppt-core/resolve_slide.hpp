// A slide in the form the renderer draws: resolved against its layout,
// master and theme. Placeholders take their counterparts' frames, text takes
// the merged list styles, colours go through the colour map and the theme.
// Built once per slide per export and dropped after drawing; the read-side
// dictionaries and text exports never see it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ppt-core/chart.hpp"
#include "ppt-core/drawing_values.hpp"
#include "ppt-core/graphic_parts.hpp"
#include "ppt-core/model.hpp"
#include "ppt-core/resolve.hpp"

namespace deckforge {

// An outer shadow on the page: the shape's copy moved by (dx, dy) EMU,
// blurred over `blur` EMU.
struct ResolvedShadow {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    std::int64_t blur = 0;
    ResolvedColor color;
};

// A run with every property merged down the list-style chain.
struct ResolvedRun {
    // A line break is "\n"; a slide-number field prints the slide's number,
    // other fields keep their stored text. The letters as written: capitals
    // are the renderer's to draw.
    std::string text;
    RunKind kind = RunKind::Text;
    std::optional<float> size_pt;
    bool bold = false;
    bool italic = false;
    UnderlineStyle underline = UnderlineStyle::None;
    StrikeStyle strike = StrikeStyle::None;
    TextCaps caps = TextCaps::None;
    std::int32_t baseline = 0;  // 1/1000 percent of the size; positive raises
    std::int32_t spacing = 0;   // hundredths of a point added after each letter
    std::optional<std::string> latin;  // theme references already resolved
    std::optional<std::string> ea;
    std::optional<std::string> cs;
    std::optional<ResolvedColor> color;            // absent: black
    std::optional<ResolvedColor> underline_color;  // absent: the text's
    std::optional<ResolvedColor> highlight;
    std::optional<ResolvedGradient> gradient;  // drawn over the text's frame; `color` is its first stop
    std::optional<ResolvedShadow> shadow;
};

struct NoBulletMark {};
struct CharacterBullet {
    std::string character;
};
struct NumberedBullet {
    NumberScheme scheme;
    std::uint32_t start = 1;  // the first number of the list
};
using BulletMark = std::variant<NoBulletMark, CharacterBullet, NumberedBullet>;

struct ResolvedTabStop {
    std::int64_t position = 0;  // EMU from the left of the text area
    TabAlign align = TabAlign::Left;
};

// The default tab interval when no defTabSz applies: one inch.
constexpr std::int64_t default_tab_size_emu = 914400;

// A paragraph with its properties merged down the list-style chain.
struct ResolvedParagraph {
    std::uint8_t level = 0;
    TextAlign align = TextAlign::Left;
    // Written right to left; such a paragraph without an alignment of its
    // own or inherited is aligned right.
    bool rtl = false;
    std::optional<std::int64_t> margin_left;   // EMU
    std::optional<std::int64_t> margin_right;  // EMU
    std::optional<std::int64_t> indent;        // EMU, of the first line
    std::optional<Spacing> line_spacing;
    std::optional<Spacing> space_before;
    std::optional<Spacing> space_after;
    BulletMark bullet;
    // Absent font, colour and size follow the paragraph's first run.
    std::optional<std::string> bullet_font;
    std::optional<ResolvedColor> bullet_color;
    std::optional<std::int64_t> bullet_size;         // of the text size, 100000 = 100 %
    std::optional<std::int64_t> bullet_size_points;  // hundredths of a point; wins over bullet_size
    std::vector<ResolvedTabStop> tab_stops;          // as listed
    bool tab_stops_truncated = false;                // the file listed more than were kept
    std::int64_t default_tab_size = default_tab_size_emu;  // EMU
    std::vector<ResolvedRun> runs;
    // The paragraph mark (endParaRPr over the inherited run properties):
    // the size and font of a line that holds no text. Its text is empty.
    ResolvedRun end_mark;
};

// Body properties with the defaults applied.
struct ResolvedBody {
    std::int64_t inset_left = 91440;
    std::int64_t inset_top = 45720;
    std::int64_t inset_right = 91440;
    std::int64_t inset_bottom = 45720;
    TextAnchor anchor = TextAnchor::Top;
    bool anchor_ctr = false;
    bool wrap = true;
    VerticalText vertical = VerticalText::Horizontal;
    std::int32_t rotation = 0;        // 60000ths of a degree, added to the shape's
    std::int32_t columns = 1;         // at least 1
    std::int64_t column_spacing = 0;  // EMU between columns, at least 0
    // NormAutofit keeps the file's optional font scale and line-spacing
    // reduction (1/1000 percent) as written.
    Autofit autofit;
    std::vector<ResolvedParagraph> paragraphs;
};

struct ResolvedTextShape {
    Transform transform;  // with the effective frame
    ResolvedBody body;
};

struct ResolvedAutoShape {
    Transform transform;
    Geometry geometry;
    ResolvedFill fill;
    std::optional<ResolvedLine> line;
    std::optional<ResolvedBody> body;
    std::optional<ResolvedShadow> shadow = std::nullopt;
    // Where the text goes when the shape names it (diagram drawings); placed
    // like `transform`.
    std::optional<Transform> text_transform = std::nullopt;
};

struct ResolvedConnector {
    Transform transform;
    Geometry geometry;
    ResolvedFill fill;
    std::optional<ResolvedLine> line;
};

struct ResolvedPicture {
    Transform transform;
    std::string rel_id;
    std::optional<std::string> media_name;
    std::optional<std::array<std::int32_t, 4>> crop;       // srcRect l, t, r, b
    std::optional<std::array<std::int32_t, 4>> fill_rect;  // stretch fillRect l, t, r, b
    float opacity = 1.0f;                                   // alphaModFix, 0..1
    ResolvedTone tone = {};
    Geometry geometry = {};  // the outline the picture is cut to
    std::optional<ResolvedLine> line = std::nullopt;
    std::optional<ResolvedShadow> shadow = std::nullopt;
};

// A cell border with the precedence of what set it (the table style's
// parts, lowest first, then the cell itself): where two cells' borders meet,
// the one set with the higher precedence shows.
struct ResolvedBorder {
    ResolvedLine line;
    std::uint8_t precedence = 0;
};

struct ResolvedCell {
    std::vector<ResolvedParagraph> paragraphs;
    std::int32_t col_span = 1;
    std::int32_t row_span = 1;
    bool merged = false;  // covered by another cell's span
    ResolvedFill fill;    // the cell's own, else its table style's
    std::int64_t margin_left = 91440;
    std::int64_t margin_right = 91440;
    std::int64_t margin_top = 45720;
    std::int64_t margin_bottom = 45720;
    TextAnchor anchor = TextAnchor::Top;
    // Absent: no border on that side.
    std::optional<ResolvedBorder> border_left;
    std::optional<ResolvedBorder> border_right;
    std::optional<ResolvedBorder> border_top;
    std::optional<ResolvedBorder> border_bottom;
    std::optional<ResolvedBorder> border_tl_br;  // top-left to bottom-right
    std::optional<ResolvedBorder> border_bl_tr;  // bottom-left to top-right
};

struct ResolvedRow {
    std::optional<std::int64_t> height;
    std::vector<ResolvedCell> cells;
};

struct ResolvedTable {
    Transform transform;
    std::vector<std::int64_t> col_widths;
    std::vector<ResolvedRow> rows;
    std::optional<std::string> style_id;
    // The style was found, in the deck or among the built-in ones, and its
    // fills, borders and text are in the cells.
    bool style_applied = false;
    ResolvedFill background;  // the style's tblBg, behind every cell
};

// A frame whose content is not drawn as shapes: a chart, a diagram without
// its drawing, or an object with no preview.
struct ResolvedGraphicFrame {
    Transform transform;
    std::optional<std::string> uri = std::nullopt;
    std::optional<std::string> chart_part = std::nullopt;
    // The diagram's node texts, when it has a data part but no drawing.
    const Diagram* diagram = nullptr;
    // The chart to draw, and the slide's colour map and theme it resolves in.
    std::shared_ptr<const chart::ChartSpace> chart = nullptr;
    ColorMap color_map = {};
    const Theme* theme = nullptr;
};

struct ResolvedShape;

struct ResolvedGroup {
    Transform transform;
    std::vector<ResolvedShape> children;
};

struct ResolvedShape {
    // A shape without a transform in the model has a default (frameless)
    // Transform here; renderers skip shapes whose frame is absent.
    std::variant<ResolvedTextShape, ResolvedAutoShape, ResolvedConnector, ResolvedPicture, ResolvedGroup, ResolvedTable,
                 ResolvedGraphicFrame>
        value;
};

struct NoResolvedBackground {};
struct SolidBackground {
    ResolvedColor color;
};
struct GradientBackground {
    ResolvedGradient gradient;
};
struct PatternBackground {
    ResolvedPattern pattern;
};
struct PictureBackgroundRef {
    ResolvedPictureFill fill;  // laid over the page as over a shape's box
};
using ResolvedBackground = std::variant<NoResolvedBackground, SolidBackground, PictureBackgroundRef, GradientBackground,
                                        PatternBackground>;

// Something resolution could not do faithfully, for the renderer to report.
struct ResolveNote {
    std::string tag;
    std::string message;
};

// The artwork of a master or layout that shows behind a slide: its shapes
// that are not placeholders, resolved in the slide's colours.
struct ResolvedLayer {
    // Equal keys mean equal drawings, so slides may share one: the part, the
    // colour map, and the slide number when the artwork prints it.
    std::string key;
    std::vector<ResolvedShape> shapes;  // empty when the caller has the drawing
};

struct ResolvedSlide {
    // Drawn over the background in order (master, then layout), under the
    // slide's own shapes.
    std::vector<ResolvedLayer> layers;
    std::vector<ResolvedShape> shapes;  // drawing order
    ResolvedBackground background;
    std::size_t slide_number = 0;  // 1-based
    std::vector<ResolveNote> notes;
};

// "obj", "body", "subTitle" and an absent type match as "body"; "ctrTitle"
// as "title"; anything else as itself.
std::string normalize_placeholder_type(const std::optional<std::string>& type);

// The counterpart of a placeholder among a layout's or master's top-level
// placeholder shapes, in document order; null when none matches.
const Shape* find_counterpart(const std::vector<const Shape*>& candidates, const Placeholder& placeholder);

// Whether the caller already holds the drawing of the layer with this key.
using LayerDrawn = std::function<bool(std::string_view key)>;

// Resolves slide `index` (0-based) of the presentation for drawing. A layer
// that `drawn` already knows keeps its key but not its shapes: every slide
// of a layout would otherwise resolve the same artwork again.
ResolvedSlide resolve_slide(const RenderContext& context, const SlideRecord& slide, std::size_t index,
                            const LayerDrawn& drawn = {});

}  // namespace deckforge
