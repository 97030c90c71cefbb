// Shape geometry as compiled programs. The guide formulas of a preset or of a
// custom geometry are turned once into instructions over numbered value
// slots (the built-in guides first, then adjust values, then guides), and
// the paths read those slots: drawing a shape evaluates numbers only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace deckforge::geometry {

// The 17 formula operators, in the order of their names in the format:
// "val */ +- +/ ?: abs at2 cat2 cos max min mod pin sat2 sin sqrt tan".
enum class Op : std::uint8_t { Val, MulDiv, AddSub, AddDiv, IfElse, Abs, At2, Cat2, Cos, Max, Min, Mod, Pin, Sat2, Sin, Sqrt, Tan };

// The built-in guides, each in its own slot from 0 in this order, which
// the evaluator fills by position.
inline constexpr std::array<std::string_view, 40> builtin_names{
    "w",    "h",    "l",    "t",    "r",    "b",    "hc",    "vc",    "wd2",  "hd2",
    "wd3",  "hd3",  "wd4",  "hd4",  "wd5",  "hd5",  "wd6",   "hd6",   "wd8",  "hd8",
    "wd10", "hd10", "wd12", "wd32", "hd32", "ss",   "ls",    "ssd2",  "ssd4", "ssd6",
    "ssd8", "ssd16", "ssd32", "cd2", "cd4", "cd8",  "3cd4",  "3cd8",  "5cd8", "7cd8"};
inline constexpr std::int32_t builtin_count = static_cast<std::int32_t>(builtin_names.size());

// A constant, or (slot >= 0) the value in a slot.
struct Operand {
    double constant = 0.0;
    std::int32_t slot = -1;
    friend bool operator==(const Operand&, const Operand&) = default;
};

// slots[target] = op(x, y, z)
struct Instruction {
    Op op = Op::Val;
    std::int32_t target = 0;
    Operand x, y, z;
    friend bool operator==(const Instruction&, const Instruction&) = default;
};

enum class Command : std::uint8_t { MoveTo, LineTo, ArcTo, QuadTo, CubicTo, Close };

// Arguments: MoveTo and LineTo x y; ArcTo wR hR stAng swAng; QuadTo the
// control point and the end; CubicTo two control points and the end.
struct Step {
    Command command = Command::Close;
    std::array<Operand, 6> args{};
    friend bool operator==(const Step&, const Step&) = default;
};

enum class PathFill : std::uint8_t { None, Norm, Lighten, LightenLess, Darken, DarkenLess };

// A path's own coordinate space (w, h; 0 means the shape's), how it is
// painted, and its steps within the program's.
struct PathInfo {
    double w = 0.0;
    double h = 0.0;
    PathFill fill = PathFill::Norm;
    bool stroke = true;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    friend bool operator==(const PathInfo&, const PathInfo&) = default;
};

// An adjust value a shape may override by name (presets only).
struct AdjustInput {
    std::string_view name;
    std::int32_t slot = 0;
    double value = 0.0;
};

struct TextRect {
    Operand l, t, r, b;
    friend bool operator==(const TextRect&, const TextRect&) = default;
};

// Something a geometry's source asked for that could not be compiled as
// written; each is drawn as best it can be.
enum Problem : std::uint8_t {
    UnknownOperator = 1,  // an unknown operator or a missing argument: the guide is 0
    UndefinedGuide = 2,   // a name that is neither a guide defined before nor a number: 0
    TooLarge = 4,         // guides, paths or steps past the limits were left out
};

// A compiled geometry, borrowed from the preset tables or a CustomGeometry.
struct Program {
    std::span<const AdjustInput> adjust;
    std::span<const Instruction> guides;
    std::span<const PathInfo> paths;
    std::span<const Step> steps;
    std::optional<TextRect> text_rect;  // absent: the whole box
    std::int32_t slot_count = builtin_count;
};

// The compiled form of a shape's own geometry (a:custGeom).
struct CustomGeometry {
    std::vector<Instruction> guides;
    std::vector<PathInfo> paths;
    std::vector<Step> steps;
    std::optional<TextRect> text_rect;
    std::int32_t slot_count = builtin_count;
    std::uint8_t problems = 0;  // Problem bits
    friend bool operator==(const CustomGeometry&, const CustomGeometry&) = default;

    Program program() const { return {{}, guides, paths, steps, text_rect, slot_count}; }
};

// Limits on what one geometry may hold; the rest is left out (TooLarge).
inline constexpr std::size_t max_guides = 8192;
inline constexpr std::size_t max_paths = 1024;
inline constexpr std::size_t max_steps = 100000;

// The geometry as written, before compiling: formulas and coordinates as
// the XML spells them.
struct PathSource {
    std::string w, h, fill, stroke;
    std::vector<std::pair<Command, std::vector<std::string>>> steps;
};
struct GeometrySource {
    std::vector<std::pair<std::string, std::string>> adjust;  // avLst: name, formula
    std::vector<std::pair<std::string, std::string>> guides;  // gdLst
    std::optional<std::array<std::string, 4>> text_rect;      // l t r b
    std::vector<PathSource> paths;
    bool truncated = false;  // the reader left elements out at the limits
};

// A custom geometry's avLst are guides like any other; a preset's are the
// inputs a shape overrides, numbered after the built-ins.
enum class AdjustMode : std::uint8_t { Guides, Inputs };

struct Compiled {
    CustomGeometry geometry;
    // AdjustMode::Inputs: each input's name and default, in slot order.
    std::vector<std::pair<std::string, double>> inputs;
};

Compiled compile(const GeometrySource& source, AdjustMode mode);

// The compiled preset of that name (one of the 187 presets), or null.
const Program* preset(std::string_view name);
// Every preset name, in byte order.
std::span<const std::string_view> preset_names();

}  // namespace deckforge::geometry
