#include "transform.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace deckforge::render {
namespace {

constexpr std::int64_t full_turn = 21600000;  // 360 degrees in 60000ths
constexpr std::int64_t quarter_turn = full_turn / 4;

struct SinCos {
    double sin = 0.0;
    double cos = 1.0;
};

// Quarter turns take exact values so that a 90-degree shape lands on whole
// points instead of picking up 6e-17 noise from std::sin.
SinCos clockwise(std::int32_t rotation) {
    std::int64_t reduced = static_cast<std::int64_t>(rotation) % full_turn;
    if (reduced < 0) reduced += full_turn;
    switch (reduced) {
        case 0: return {0.0, 1.0};
        case quarter_turn: return {1.0, 0.0};
        case 2 * quarter_turn: return {0.0, -1.0};
        case 3 * quarter_turn: return {-1.0, 0.0};
        default: break;
    }
    const double radians = static_cast<double>(reduced) / 60000.0 * std::numbers::pi / 180.0;
    return {std::sin(radians), std::cos(radians)};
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
