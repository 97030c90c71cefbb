// Shaded and patterned fills as PDF resources. Each resource is described
// by a value whose canonical key is the text of what gets written, so equal
// descriptions become one object however many paths, pages and forms use
// them. Every number is rounded to the four decimals it is written with
// before it enters a key, which keeps keys and output in step.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "pdf-typeset/page.hpp"

namespace deckforge::typeset {

// Stops past this many are dropped: each one costs a function in the file,
// and no editor writes nearly as many.
constexpr std::size_t kMaxShadingStops = 256;

// A smooth shading: its geometry kind, colour space and the pieces of its
// stitching function, each a linear ramp between two colours.
struct ShadingRecipe {
    ShadingKind kind = ShadingKind::Axial;
    bool grey = false;           // DeviceGray (a soft mask's alpha ramp) rather than DeviceRGB
    std::vector<double> bounds;  // where each piece after the first begins
    std::vector<std::vector<double>> from;  // per piece: the components at its start
    std::vector<std::vector<double>> to;    // and at its end
    // The stitching function alone: shadings of either kind share it.
    std::string function_key() const;
    std::string key() const;
};

// A soft mask: a luminosity group that draws `shading` through `place`
// over `bbox`, both in the space where the mask is set.
struct MaskRecipe {
    std::array<double, 4> bbox{};
    std::array<double, 6> place{};
    ShadingRecipe shading;
    std::string key() const;
};

// A tiling pattern, phased from the top of a page `page_height` tall.
struct PatternRecipe {
    HatchPattern hatch;
    double page_height = 0.0;
    std::string key() const;
};

// What one fill draws with: a shading placed by `place` (PDF space) and an
// optional soft mask, or a pattern.
struct PaintUse {
    std::optional<ShadingRecipe> shading;
    std::optional<MaskRecipe> mask;
    std::optional<PatternRecipe> pattern;
    std::array<double, 6> place{};
};

// Nothing when the fill has no paint or its paint cannot be laid out (a
// collapsed or non-finite placement, no stops, an empty path): the flat
// colour is drawn instead.
std::optional<PaintUse> paint_use(const PathFill& fill, const std::vector<PathSegment>& segments, double page_height);

// A soft mask that is white where a banded or painted stroke inks: a
// luminosity group stroking the path over `bbox`. Its key is the content
// it writes, so equal strokes of equal paths share one mask.
struct StrokeMaskRecipe {
    std::array<double, 4> bbox{};
    std::string content;
    std::string key() const;
};

// What a stroke with bands or a paint draws: the mask, and the box under it
// filled flat or with `shading` placed by `place` (PDF space).
struct StrokeUse {
    StrokeMaskRecipe mask;
    std::optional<ShadingRecipe> shading;
    std::array<double, 6> place{};
};

// Nothing for a plain stroke, which is stroked directly, and for one that
// cannot be laid out (no width, an empty or non-finite path): it is then
// stroked as one line in its flat colour.
std::optional<StrokeUse> stroke_use(const draw::Path& path, double page_height);

// The path's segments as content operators, y flipped for a page
// `page_height` tall.
void append_segments(std::string& out, const std::vector<PathSegment>& segments, double page_height);

// A text's gradient, as a fill of its box.
std::optional<PaintUse> text_paint_use(const TextPaint& paint, double page_height);

// The content of a pattern's cell, in cell units (0..8, y down).
std::string pattern_cell_content(const HatchPattern& hatch);

}  // namespace deckforge::typeset
