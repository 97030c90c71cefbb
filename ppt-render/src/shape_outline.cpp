// Guides are evaluated in doubles. A division by zero gives 0 and a result
// that is not finite becomes 0, so that absurd frames and adjust values
// still give finite outlines.
#include "shape_outline.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "angles.hpp"
#include "outline.hpp"

namespace deckforge::render {
namespace {

using geometry::Command;
using geometry::Op;
using geometry::Operand;

constexpr double full_turn = 21600000.0;  // 60000ths of a degree

// In the slot order of geometry::builtin_names.
static_assert(geometry::builtin_count == 40, "a value below for every built-in guide");

void set_builtins(std::vector<double>& slots, double w, double h) {
    const double ss = std::min(w, h), ls = std::max(w, h);
    const std::array<double, 40> values{
        w,       h,       0,       0,       w,        h,        w / 2,     h / 2,     w / 2,     h / 2,
        w / 3,   h / 3,   w / 4,   h / 4,   w / 5,    h / 5,    w / 6,     h / 6,     w / 8,     h / 8,
        w / 10,  h / 10,  w / 12,  w / 32,  h / 32,   ss,       ls,        ss / 2,    ss / 4,    ss / 6,
        ss / 8,  ss / 16, ss / 32, 10800000, 5400000, 2700000, 16200000, 8100000, 13500000, 18900000};
    std::copy(values.begin(), values.end(), slots.begin());
}

double degrees_of(double angle) { return angle / angle_units_per_degree; }
double turn_of(double y, double x) { return std::atan2(y, x) * 180.0 / std::numbers::pi * angle_units_per_degree; }

double apply(Op op, double x, double y, double z) {
    switch (op) {
        case Op::Val: return x;
        case Op::MulDiv: return z == 0.0 ? 0.0 : x * y / z;
        case Op::AddSub: return x + y - z;
        case Op::AddDiv: return z == 0.0 ? 0.0 : (x + y) / z;
        case Op::IfElse: return x > 0.0 ? y : z;
        case Op::Abs: return std::abs(x);
        case Op::At2: return turn_of(y, x);
        case Op::Cat2: return x * std::cos(std::atan2(z, y));
        case Op::Cos: return x * sin_cos_degrees(degrees_of(y)).cos;
        case Op::Max: return std::max(x, y);
        case Op::Min: return std::min(x, y);
        case Op::Mod: return std::sqrt(x * x + y * y + z * z);
        case Op::Pin: return y < x ? x : (y > z ? z : y);
        case Op::Sat2: return x * std::sin(std::atan2(z, y));
        case Op::Sin: return x * sin_cos_degrees(degrees_of(y)).sin;
        case Op::Sqrt: return x > 0.0 ? std::sqrt(x) : 0.0;
        case Op::Tan: return x * std::tan(degrees_of(y) * std::numbers::pi / 180.0);
    }
    return 0.0;
}

// "val N" with an integer N; anything else is not a plain value.
std::optional<double> plain_value(std::string_view formula) {
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    formula = trim(formula);
    if (!formula.starts_with("val") || formula.size() < 5 || (formula[3] != ' ' && formula[3] != '\t')) {
        return std::nullopt;
    }
    const std::string_view number = trim(formula.substr(3));
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return static_cast<double>(value);
}

struct Evaluator {
    std::vector<double> slots;

    double operator()(const Operand& operand) const {
        if (operand.slot < 0) return operand.constant;
        const auto index = static_cast<std::size_t>(operand.slot);
        return index < slots.size() ? slots[index] : 0.0;
    }
};

OutlinePath trace(const geometry::PathInfo& info, std::span<const geometry::Step> steps, const Evaluator& value,
                  const PlacedBox& box, double units_per_point) {
    const double sx = info.w > 0.0 ? box.width() / info.w : 1.0 / units_per_point;
    const double sy = info.h > 0.0 ? box.height() / info.h : 1.0 / units_per_point;
    Outline out(box.x0, box.y0);
    for (const geometry::Step& step : steps) {
        const auto x = [&](std::size_t i) { return value(step.args[i]) * sx; };
        const auto y = [&](std::size_t i) { return value(step.args[i]) * sy; };
        switch (step.command) {
            case Command::MoveTo: out.move(x(0), y(1)); break;
            case Command::LineTo: out.line(x(0), y(1)); break;
            case Command::ArcTo: {
                // Angles are seen from the centre in the path's own space;
                // more than a turn draws the same ellipse again.
                const double wr = value(step.args[0]), hr = value(step.args[1]);
                const ArcSweep sweep = parametric_sweep(wr, hr, value(step.args[2]),
                                                        std::clamp(value(step.args[3]), -full_turn, full_turn));
                out.arc_parametric(wr * sx, hr * sy, sweep.first, sweep.total);
                break;
            }
            case Command::QuadTo: out.quad(x(0), y(1), x(2), y(3)); break;
            case Command::CubicTo: out.curve(x(0), y(1), x(2), y(3), x(4), y(5)); break;
            case Command::Close: out.close(); break;
        }
    }
    return {out.take(), info.fill, info.stroke};
}

}  // namespace

namespace {

double usable_units(double units_per_point) {
    return units_per_point > 0.0 && std::isfinite(units_per_point) ? units_per_point : emu_per_point;
}

Evaluator evaluate_guides(const geometry::Program& program, const PlacedBox& box, double units_per_point,
                          std::span<const AdjustValue> adjust) {
    Evaluator value{std::vector<double>(static_cast<std::size_t>(std::max(program.slot_count, geometry::builtin_count)),
                                        0.0)};
    set_builtins(value.slots, box.width() * units_per_point, box.height() * units_per_point);
    for (const geometry::AdjustInput& input : program.adjust) {
        double given = input.value;
        for (const AdjustValue& override : adjust) {
            if (override.name == input.name) given = plain_value(override.formula).value_or(input.value);
        }
        const auto slot = static_cast<std::size_t>(input.slot);
        if (slot < value.slots.size()) value.slots[slot] = given;
    }
    for (const geometry::Instruction& guide : program.guides) {
        const double result = apply(guide.op, value(guide.x), value(guide.y), value(guide.z));
        const auto target = static_cast<std::size_t>(guide.target);
        if (target < value.slots.size()) value.slots[target] = std::isfinite(result) ? result : 0.0;
    }
    return value;
}

PlacedBox text_box_of(const geometry::Program& program, const Evaluator& value, const PlacedBox& box,
                      double units_per_point) {
    if (!program.text_rect) return box;
    const auto at = [&](const Operand& operand) { return value(operand) / units_per_point; };
    const double l = at(program.text_rect->l), t = at(program.text_rect->t);
    const double r = at(program.text_rect->r), b = at(program.text_rect->b);
    return {box.x0 + std::min(l, r), box.y0 + std::min(t, b), box.x0 + std::max(l, r), box.y0 + std::max(t, b)};
}

// The program that draws a geometry, with the adjust values that apply;
// null for an unknown preset.
const geometry::Program* program_of(const Geometry& geometry, std::string_view default_preset,
                                    std::optional<geometry::Program>& custom) {
    if (geometry.custom) return &custom.emplace(geometry.custom->program());
    return geometry::preset(geometry.preset ? std::string_view(*geometry.preset) : default_preset);
}

}  // namespace

ShapeOutline evaluate_outline(const geometry::Program& program, const PlacedBox& box, double units_per_point,
                              std::span<const AdjustValue> adjust) {
    units_per_point = usable_units(units_per_point);
    const Evaluator value = evaluate_guides(program, box, units_per_point, adjust);
    ShapeOutline out;
    out.text_box = text_box_of(program, value, box, units_per_point);
    out.paths.reserve(program.paths.size());
    for (const geometry::PathInfo& info : program.paths) {
        if (info.first > program.steps.size() || info.count > program.steps.size() - info.first) continue;
        out.paths.push_back(trace(info, program.steps.subspan(info.first, info.count), value, box, units_per_point));
    }
    return out;
}

ShapeOutline shape_outline(const Geometry& geometry, std::string_view default_preset, const PlacedBox& box,
                           double units_per_point) {
    std::optional<geometry::Program> custom;
    if (const geometry::Program* program = program_of(geometry, default_preset, custom)) {
        ShapeOutline out = evaluate_outline(*program, box, units_per_point, geometry.adjust);
        if (geometry.custom) out.problems = geometry.custom->problems;
        return out;
    }
    ShapeOutline out;
    out.paths.push_back({box_outline(box), geometry::PathFill::Norm, true});
    out.text_box = box;
    out.known = false;
    return out;
}

PlacedBox shape_text_box(const Geometry& geometry, std::string_view default_preset, const PlacedBox& box,
                         double units_per_point) {
    std::optional<geometry::Program> custom;
    const geometry::Program* program = program_of(geometry, default_preset, custom);
    if (program == nullptr || !program->text_rect) return box;
    units_per_point = usable_units(units_per_point);
    return text_box_of(*program, evaluate_guides(*program, box, units_per_point, geometry.adjust), box, units_per_point);
}

std::vector<typeset::PathSegment> box_outline(const PlacedBox& box) {
    return {typeset::seg::MoveTo{box.x0, box.y0}, typeset::seg::LineTo{box.x1, box.y0},
            typeset::seg::LineTo{box.x1, box.y1}, typeset::seg::LineTo{box.x0, box.y1}, typeset::seg::Close{}};
}

}  // namespace deckforge::render
