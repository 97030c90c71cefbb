// Opacity pairs of paths: (fill opacity, stroke opacity), each clamped to
// [0, 1] with non-finite values counting as opaque. Pairs are keyed by the
// bit patterns of the two values, which for clamped values is numeric order.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {

using OpacityPair = std::pair<double, double>;

inline double clamp_opacity(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0; }

inline OpacityPair opacity_pair(const draw::Path& path) {
    return {path.fill ? clamp_opacity(path.fill->opacity) : 1.0,
            path.stroke ? clamp_opacity(path.stroke->opacity) : 1.0};
}

// A stroke drawn through a soft mask paints by filling, so its opacity
// goes to both.
inline OpacityPair masked_stroke_pair(const PathStroke& stroke) {
    const double opacity = clamp_opacity(stroke.opacity);
    return {opacity, opacity};
}

// Glyphs are filled.
inline OpacityPair opacity_pair(const draw::Text& text) { return {clamp_opacity(text.opacity), 1.0}; }

// A picture's opacity paints like a fill's.
inline OpacityPair opacity_pair(const draw::Image& image) { return {clamp_opacity(image.opacity), 1.0}; }

inline bool is_opaque(const OpacityPair& pair) { return pair.first == 1.0 && pair.second == 1.0; }

inline OpacityKey opacity_key(const OpacityPair& pair) {
    return {std::bit_cast<std::uint64_t>(pair.first), std::bit_cast<std::uint64_t>(pair.second)};
}

}  // namespace deckforge::typeset
