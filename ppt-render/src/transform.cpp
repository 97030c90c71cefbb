#include "transform.hpp"

#include <utility>

#include "angles.hpp"

namespace deckforge::render {
namespace {

constexpr std::int64_t full_turn = 21600000;  // 360 degrees in 60000ths

// The rotation reduced into [0, 360) degrees before the sine is taken.
SinCos clockwise(std::int32_t rotation) {
    std::int64_t reduced = static_cast<std::int64_t>(rotation) % full_turn;
    if (reduced < 0) reduced += full_turn;
    return sin_cos_degrees(static_cast<double>(reduced) / angle_units_per_degree);
}

}  // namespace

typeset::Affine rotation_flip_matrix(double cx, double cy, std::int32_t rotation, bool flip_h, bool flip_v) {
    const SinCos r = clockwise(rotation);
    const double fx = flip_h ? -1.0 : 1.0;
    const double fy = flip_v ? -1.0 : 1.0;
    // R(theta) * F in the y-down space: clockwise on the page.
    typeset::Affine m;
    m.a = r.cos * fx;
    m.b = r.sin * fx;
    m.c = -r.sin * fy;
    m.d = r.cos * fy;
    // Conjugated by the translation to the centre: p' = RF (p - c) + c.
    m.e = cx - (m.a * cx + m.c * cy);
    m.f = cy - (m.b * cx + m.d * cy);
    return m;
}

void append_rotated(Items& out, Items items, double cx, double cy, const Transform& transform) {
    if (items.empty()) return;
    if (transform.rotation == 0 && !transform.flip_h && !transform.flip_v) {
        for (auto& item : items) out.push_back(std::move(item));
        return;
    }
    typeset::draw::Group group;
    group.transform = rotation_flip_matrix(cx, cy, transform.rotation, transform.flip_h, transform.flip_v);
    group.children = std::move(items);
    out.emplace_back(std::move(group));
}

}  // namespace deckforge::render
