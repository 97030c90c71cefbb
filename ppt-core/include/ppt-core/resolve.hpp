// Resolution of stored colours, fills, lines and typefaces against a colour
// map and a theme: what the renderer draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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
// A gradient reduced to one colour.
struct GradientColor {
    ResolvedColor color;
    friend bool operator==(const GradientColor&, const GradientColor&) = default;
};
using ResolvedFill = std::variant<NoColor, SolidColor, GradientColor>;

struct ResolvedLine {
    std::optional<std::int64_t> width;
    LineDash dash = LineDash::Solid;
    std::optional<ResolvedColor> color;
    friend bool operator==(const ResolvedLine&, const ResolvedLine&) = default;
};

// `placeholder` is the colour that "phClr" stands for (the colour of the
// style reference being applied); black when there is none. A missing theme
// resolves every scheme colour to black.
ResolvedColor resolve_color(const Color& color, const ColorMap& color_map, const Theme* theme,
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
