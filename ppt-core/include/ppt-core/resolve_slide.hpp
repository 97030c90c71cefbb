// A slide in the form the renderer draws: resolved against its layout,
// master and theme. Placeholders take their counterparts' frames, text takes
// the merged list styles, colours go through the colour map and the theme.
// Built once per slide per export and dropped after drawing; the read-side
// dictionaries and text exports never see it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ppt-core/model.hpp"
#include "ppt-core/resolve.hpp"

namespace deckforge {

enum class TextAnchor : std::uint8_t { Top, Middle, Bottom };

// A run with every property merged down the list-style chain.
struct ResolvedRun {
    std::string text;  // a line break is "\n"; a field keeps its stored text
    RunKind kind = RunKind::Text;
    std::optional<float> size_pt;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<std::string> latin;  // theme references already resolved
    std::optional<std::string> ea;
    std::optional<std::string> cs;
    std::optional<ResolvedColor> color;  // absent: black
};

struct ResolvedParagraph {
    std::uint8_t level = 0;
    // The merged paragraph properties; `align` holds the effective alignment
    // and `default_run` is not used further.
    ParagraphProperties properties;
    std::vector<ResolvedRun> runs;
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
    bool vertical = false;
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
};

struct ResolvedCell {
    std::vector<ResolvedParagraph> paragraphs;
    std::int32_t col_span = 1;
    std::int32_t row_span = 1;
    bool merged = false;  // covered by another cell's span
    std::optional<ResolvedColor> fill;
    std::int64_t margin_left = 91440;
    std::int64_t margin_right = 91440;
    std::int64_t margin_top = 45720;
    std::int64_t margin_bottom = 45720;
    TextAnchor anchor = TextAnchor::Top;
    // Absent: no border on that side.
    std::optional<ResolvedLine> border_left;
    std::optional<ResolvedLine> border_right;
    std::optional<ResolvedLine> border_top;
    std::optional<ResolvedLine> border_bottom;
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
};

struct ResolvedGraphicFrame {
    Transform transform;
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
    bool from_gradient = false;  // a gradient reduced to its first stop
};
struct PictureBackgroundRef {
    std::string media_name;
};
using ResolvedBackground = std::variant<NoResolvedBackground, SolidBackground, PictureBackgroundRef>;

struct ResolvedSlide {
    std::vector<ResolvedShape> shapes;  // drawing order
    ResolvedBackground background;
    std::size_t slide_number = 0;  // 1-based
};

// "obj", "body", "subTitle" and an absent type match as "body"; "ctrTitle"
// as "title"; anything else as itself.
std::string normalize_placeholder_type(const std::optional<std::string>& type);

// The counterpart of a placeholder among a layout's or master's top-level
// placeholder shapes, in document order; null when none matches.
const Shape* find_counterpart(const std::vector<const Shape*>& candidates, const Placeholder& placeholder);

// Resolves slide `index` (0-based) of the presentation for drawing.
ResolvedSlide resolve_slide(const RenderContext& context, const SlideRecord& slide, std::size_t index);

}  // namespace deckforge
