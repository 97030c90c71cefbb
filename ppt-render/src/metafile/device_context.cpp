/*
 * Turns a metafile's map modes, extents, origins and world transform into one affine from logical
 * units to the output, and keeps the stack of saved states and the selection of objects.
 * `to_device` chains the world transform, the window-to-viewport mapping from `page` and the
 * device's own output transform, in that order. `save` and `restore` copy whole `DcState` values,
 * so a restore brings back pen, brush, font, mapping and clip together. The free helpers compose,
 * apply, measure and range-check affines for the players, which build their output transforms with
 * `frame_onto`.
 */
#include "metafile/device_context.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace deckforge::render::metafile {
namespace {

// Deeper than any drawing program nests its saves; a file that saves in a
// loop stops saving here instead of growing without bound.
constexpr std::size_t most_saved_states = 1024;

// Logical units per millimetre of the fixed map modes, and whether y grows up.
double units_per_mm(MapMode mode) {
    // The 0.0 returned for the other modes is what `page` tests to tell a fixed mode from one that
    // maps the window, e.g. HiMetric on a 96 dpi device gives a scale of 3.78 / 100 = 0.0378
    // pixels per unit.
    switch (mode) {
    case MapMode::LoMetric: return 10.0;
    case MapMode::HiMetric: return 100.0;
    case MapMode::LoEnglish: return 100.0 / 25.4;
    case MapMode::HiEnglish: return 1000.0 / 25.4;
    case MapMode::Twips: return 1440.0 / 25.4;
    default: return 0.0;
    }
}

// An extent of 0 would divide by zero; GDI refuses one, so the last good
// value stands in.
double nonzero(double value) { return value == 0.0 ? 1.0 : value; }

}  // namespace

// Points are rows: x' = a x + c y + e, as `apply` computes, so the product applies `m` before `n`.
typeset::Affine compose(const typeset::Affine& m, const typeset::Affine& n) {
    return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c,
            m.c * n.b + m.d * n.d, m.e * n.a + m.f * n.c + n.e, m.e * n.b + m.f * n.d + n.f};
}

std::optional<typeset::Affine> frame_onto(const Box& frame, const Box& target) {
    const double width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Written as a negated comparison so that a NaN width or height is refused as well as zero.
    if (!(std::abs(width) > 0.0) || !(std::abs(height) > 0.0)) return std::nullopt;
    const double sx = (target.right - target.left) / width, sy = (target.bottom - target.top) / height;
    // Example: frame left 0, right 100 onto target left 10, right 60 gives sx 0.5 and e 10, so 0
    // lands on 10 and 100 on 60; a frame with right < left gives a negative sx.
    const typeset::Affine out{sx, 0.0, 0.0, sy, target.left - frame.left * sx, target.top - frame.top * sy};
    // A tiny frame can make the scale overflow float range; that result, and any NaN, counts as no
    // mapping.
    if (!bounded_affine(out)) return std::nullopt;
    return out;
}

Point apply(const typeset::Affine& m, Point p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

double linear_scale(const typeset::Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

bool bounded_affine(const typeset::Affine& m) {
    const auto bounded = [](double v) { return std::abs(v) <= std::numeric_limits<float>::max(); };
    return bounded(m.a) && bounded(m.b) && bounded(m.c) && bounded(m.d) && bounded(m.e) && bounded(m.f);
}

DeviceContext::DeviceContext(DeviceInfo device, std::size_t object_slots)
    : device_(device), objects_(object_slots) {}

// World first, then the page mapping, then the device onto the output page.
typeset::Affine DeviceContext::to_device() const { return compose(compose(state_.world, page()), device_.output); }

typeset::Affine DeviceContext::page() const {
    const DcState& s = state_;
    double sx = 1.0, sy = 1.0;
    const double per_mm = units_per_mm(s.map_mode);
    // A WMF box overrides even a fixed map mode: extents always decide the scale there.
    const bool maps = device_.window_always_maps || s.map_mode == MapMode::Isotropic ||
                      s.map_mode == MapMode::Anisotropic;
    if (per_mm > 0.0 && !device_.window_always_maps) {
        sx = device_.pixels_per_mm_x / per_mm;
        // The fixed modes have y growing up, hence the negative y scale.
        sy = -device_.pixels_per_mm_y / per_mm;
    } else if (maps) {
        // A zero window extent acts as 1, so the viewport extent is used unscaled.
        sx = s.viewport_ext.x / nonzero(s.window_ext.x);
        sy = s.viewport_ext.y / nonzero(s.window_ext.y);
        if (s.map_mode == MapMode::Isotropic) {
            // Isotropic keeps the smaller magnitude on both axes and each axis's own sign: sx 2,
            // sy -0.5 become 0.5 and -0.5.
            const double least = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(least, sx);
            sy = std::copysign(least, sy);
        }
    }
    // The window origin lands on the viewport origin.
    return {sx, 0.0, 0.0, sy, s.viewport_org.x - s.window_org.x * sx, s.viewport_org.y - s.window_org.y * sy};
}

bool DeviceContext::save() {
    if (saved_.size() >= most_saved_states) return false;
    saved_.push_back(state_);
    return true;
}

bool DeviceContext::restore(std::int32_t which) {
    const auto depth = static_cast<std::int64_t>(saved_.size());
    // Example with three saves: -1 gives index 2 (the latest), 1 gives index 0; -4 or 4 is out of
    // range and refused. The chosen state and every save above it are dropped.
    const std::int64_t target = which < 0 ? depth + which : static_cast<std::int64_t>(which) - 1;
    if (which == 0 || target < 0 || target >= depth) return false;
    state_ = std::move(saved_[static_cast<std::size_t>(target)]);
    saved_.resize(static_cast<std::size_t>(target));
    return true;
}

bool DeviceContext::select(const GdiObject& object) {
    // Any other alternative leaves the state untouched and reports false.
    if (const auto* pen = std::get_if<Pen>(&object)) {
        state_.pen = *pen;
    } else if (const auto* brush = std::get_if<Brush>(&object)) {
        state_.brush = *brush;
    } else if (const auto* font = std::get_if<Font>(&object)) {
        state_.font = *font;
    } else {
        return false;
    }
    return true;
}

}  // namespace deckforge::render::metafile
