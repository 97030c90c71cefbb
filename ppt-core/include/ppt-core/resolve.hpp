// Resolution of stored colours, fills, lines and typefaces against a colour
// map and a theme: what the renderer draws.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ppt-core/drawing_values.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

struct ResolvedColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    // Present only when an alpha modifier was applied; 0..1.
    std::optional<float> alpha;
    friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};

struct NoColor {
    friend bool operator==(const NoColor&, const NoColor&) = default;
};
struct SolidColor {
    ResolvedColor color;
    friend bool operator==(const SolidColor&, const SolidColor&) = default;
};
struct ResolvedStop {
    double position = 0.0;  // 0..1 along the colour band
    ResolvedColor color;     // its alpha, when given, is the stop's opacity
    friend bool operator==(const ResolvedStop&, const ResolvedStop&) = default;
};

// Linear runs along an angle; the others run from a focus out to the box.
enum class GradientShape : std::uint8_t { Linear, Circle, Rect, Shape };

// Fractions of a box: left and right from its left edge, top and bottom
// from its top edge.
struct BoxFractions {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    friend bool operator==(const BoxFractions&, const BoxFractions&) = default;
};

struct ResolvedGradient {
    std::vector<ResolvedStop> stops;  // at least one, by position (ties in document order)
    GradientShape shape = GradientShape::Linear;
    double angle = 0.0;  // degrees clockwise from the x axis; Linear only
    bool scaled = false;
    BoxFractions focus{0.5, 0.5, 0.5, 0.5};  // where a path gradient starts
    BoxFractions tile{};                     // the box the band spans
    TileFlip flip = TileFlip::None;
    bool rot_with_shape = true;
    bool stops_truncated = false;  // the file listed more stops than were kept
    friend bool operator==(const ResolvedGradient&, const ResolvedGradient&) = default;
};

// An 8 x 8 preset cell: set pixels in the foreground colour, the rest in the
// background colour.
struct ResolvedPattern {
    std::string preset;
    ResolvedColor foreground{0, 0, 0, std::nullopt};
    ResolvedColor background{255, 255, 255, std::nullopt};
    friend bool operator==(const ResolvedPattern&, const ResolvedPattern&) = default;
};

// A blip's grey, black-and-white or duotone look with its colours resolved.
struct ResolvedTone {
    bool grayscale = false;
    std::optional<std::int32_t> bi_level = std::nullopt;  // thresh, 1000ths of a percent
    std::optional<std::array<ResolvedColor, 2>> duotone = std::nullopt;  // dark, then light
    bool duotone_unread = false;  // a duotone that is not drawn
    friend bool operator==(const ResolvedTone&, const ResolvedTone&) = default;
};

ResolvedTone resolve_tone(const BlipTone& tone, const ColorMap& color_map, const Theme* theme,
                          const std::optional<ResolvedColor>& placeholder = std::nullopt);

// A picture laid into the shape's box: stretched (inset by fill_rect) or
// repeated at its own size, scaled, aligned to a corner of the box, offset
// and mirrored every other column or row.
struct ResolvedPictureFill {
    std::string media_name;
    std::optional<std::array<std::int32_t, 4>> crop = std::nullopt;       // srcRect l, t, r, b
    std::optional<std::array<std::int32_t, 4>> fill_rect = std::nullopt;  // stretch fillRect l, t, r, b
    bool tile = false;
    double tile_scale_x = 1.0;
    double tile_scale_y = 1.0;
    std::int64_t tile_offset_x = 0;  // EMU
    std::int64_t tile_offset_y = 0;
    float opacity = 1.0f;  // alphaModFix, 0..1
    ResolvedTone tone = {};
    RectAlign tile_align = RectAlign::TopLeft;
    TileFlip tile_flip = TileFlip::None;
    bool rot_with_shape = true;  // false: the picture stays upright while the shape turns
    friend bool operator==(const ResolvedPictureFill&, const ResolvedPictureFill&) = default;
};

using ResolvedFill = std::variant<NoColor, SolidColor, ResolvedGradient, ResolvedPattern, ResolvedPictureFill>;

// Nothing for a picture fill whose media is not named.
std::optional<ResolvedPictureFill> resolve_picture_fill(const BlipFill& blip, const ColorMap& color_map,
                                                        const Theme* theme,
                                                        const std::optional<ResolvedColor>& placeholder = std::nullopt);

// alphaModFix's amount (1000ths of a percent) as an opacity, 0..1.
float blip_opacity(const std::optional<std::int32_t>& alpha_mod_fix);

struct ResolvedLine {
    std::optional<std::int64_t> width;
    LineDash dash = LineDash::Solid;
    std::optional<ResolvedColor> color;  // a gradient's first stop when it has one
    LineCap cap = LineCap::Flat;
    LineJoin join = LineJoin::Miter;
    CompoundLine compound = CompoundLine::Single;
    // (dash, space) in multiples of the width; replaces `dash` when given.
    std::vector<std::pair<double, double>> custom_dash;
    LineEndStyle head;
    LineEndStyle tail;
    std::optional<ResolvedGradient> gradient;  // painted along the line in place of `color`
    friend bool operator==(const ResolvedLine&, const ResolvedLine&) = default;
};

// `placeholder` is the colour that "phClr" stands for (the colour of the
// style reference being applied); black when there is none. A missing theme
// resolves every scheme colour to black.
ResolvedColor resolve_color(const Color& color, const ColorMap& color_map, const Theme* theme,
                            const std::optional<ResolvedColor>& placeholder = std::nullopt);

// Nothing for a gradient without stops.
std::optional<ResolvedGradient> resolve_gradient(const GradientFill& gradient, const ColorMap& color_map,
                                                 const Theme* theme,
                                                 const std::optional<ResolvedColor>& placeholder = std::nullopt);

ResolvedPattern resolve_pattern(const PatternFill& pattern, const ColorMap& color_map, const Theme* theme,
                                const std::optional<ResolvedColor>& placeholder = std::nullopt);

ResolvedFill resolve_fill(const std::optional<Fill>& own, const std::optional<StyleRef>& fill_ref,
                          const ColorMap& color_map, const Theme* theme);

// Nothing when the line has neither a colour nor a width.
std::optional<ResolvedLine> resolve_line(const std::optional<Line>& own, const std::optional<StyleRef>& line_ref,
                                         const ColorMap& color_map, const Theme* theme);

// Theme font references ("+mj-lt", "+mn-ea", ...) to the theme's typeface;
// any other typeface unchanged. Nothing for an unknown reference or a
// typeface the theme does not have.
std::optional<std::string> resolve_typeface(std::string_view typeface, const Theme* theme);

}  // namespace deckforge
