// Formulas to instructions. Names resolve when a guide is compiled, against
// the built-ins, the inputs and the guides defined before it, so a formula
// can only read values already computed: no cycle can form.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>

#include "ppt-core/geometry.hpp"

namespace deckforge::geometry {
namespace {

// One operator: its formula name, its opcode and how many operands follow the name.
struct OpName {
    std::string_view name;
    Op op;
    int arity;
};

constexpr std::array<OpName, 17> operators{{
    {"val", Op::Val, 1},    {"*/", Op::MulDiv, 3}, {"+-", Op::AddSub, 3}, {"+/", Op::AddDiv, 3},
    {"?:", Op::IfElse, 3},  {"abs", Op::Abs, 1},   {"at2", Op::At2, 2},   {"cat2", Op::Cat2, 3},
    {"cos", Op::Cos, 2},    {"max", Op::Max, 2},   {"min", Op::Min, 2},   {"mod", Op::Mod, 3},
    {"pin", Op::Pin, 3},    {"sat2", Op::Sat2, 3}, {"sin", Op::Sin, 2},   {"sqrt", Op::Sqrt, 1},
    {"tan", Op::Tan, 2},
}};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whitespace-separated words of a formula, at most `limit` of them.
template <std::size_t N>
std::size_t split(std::string_view text, std::array<std::string_view, N>& words) {
    // Words past the array's size are dropped, so extra trailing words of a formula are never
    // seen.
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size() && count < N) {
        while (i < text.size() && is_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        if (i > start) words[count++] = text.substr(start, i - start);
    }
    return count;
}

std::optional<double> number(std::string_view word) {
    // std::from_chars accepts no leading '+', so it is stripped first. "+2.5" gives 2.5, while
    // "3px", "inf" and "nan" give nothing.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

class Compiler {
public:
    Compiler() {
        // Built-in names take slots 0 to builtin_count - 1, and defined names are numbered from
        // there on.
        for (std::int32_t i = 0; i < builtin_count; ++i) names_.emplace(builtin_names[static_cast<std::size_t>(i)], i);
        next_slot_ = builtin_count;
    }

    Operand operand(std::string_view word) {
        // A name wins over a number, and a constant is marked by slot -1. An unknown word records
        // UndefinedGuide and yields a default Operand.
        if (const auto found = names_.find(word); found != names_.end()) return {0.0, found->second};
        if (const auto value = number(word)) return {*value, -1};
        problems_ |= UndefinedGuide;
        return {};
    }

    // A new slot for `name`; a later definition of the same name shadows it.
    std::int32_t define(std::string_view name) {
        const std::int32_t slot = next_slot_++;
        names_.insert_or_assign(std::string(name), slot);
        return slot;
    }

    Instruction formula(std::string_view text, std::int32_t target) {
        // Four words hold the operator and up to three operands; words beyond the arity are
        // ignored.
        std::array<std::string_view, 4> words{};
        const std::size_t count = split(text, words);
        Instruction out{Op::Val, target, {}, {}, {}};
        const auto* found = count == 0 ? operators.end()
                                       : std::ranges::find(operators, words[0], &OpName::name);
        if (found == operators.end() || count < static_cast<std::size_t>(found->arity) + 1) {
            problems_ |= UnknownOperator;
            return out;
        }
        out.op = found->op;
        Operand* args[] = {&out.x, &out.y, &out.z};
        for (int i = 0; i < found->arity; ++i) *args[i] = operand(words[static_cast<std::size_t>(i) + 1]);
        return out;
    }

    std::uint8_t problems() const { return problems_; }
    std::int32_t slot_count() const { return next_slot_; }
    void add_problem(Problem problem) { problems_ |= problem; }

private:
    std::map<std::string, std::int32_t, std::less<>> names_;
    std::int32_t next_slot_ = 0;
    std::uint8_t problems_ = 0;
};

PathFill path_fill(std::string_view mode) {
    if (mode == "none") return PathFill::None;
    if (mode == "lighten") return PathFill::Lighten;
    if (mode == "lightenLess") return PathFill::LightenLess;
    if (mode == "darken") return PathFill::Darken;
    if (mode == "darkenLess") return PathFill::DarkenLess;
    // Unknown modes, "norm" among them, fill normally.
    return PathFill::Norm;
}

// A path's own width or height: a non-negative number, else the shape's.
double path_extent(std::string_view text) {
    const auto value = number(text);
    // Zero, negative and unparsable text all give 0.
    return value && *value > 0.0 ? *value : 0.0;
}

std::size_t argument_count(Command command) {
    switch (command) {
        case Command::MoveTo:
        case Command::LineTo: return 2;
        case Command::ArcTo:
        case Command::QuadTo: return 4;
        case Command::CubicTo: return 6;
        case Command::Close: return 0;
    }
    return 0;
}

}  // namespace

Compiled compile(const GeometrySource& source, AdjustMode mode) {
    Compiler compiler;
    Compiled out;
    CustomGeometry& geometry = out.geometry;
    if (source.truncated) compiler.add_problem(TooLarge);

    // One budget covers adjust values and guides together, so max_guides caps their sum.
    std::size_t guides_left = max_guides;
    const auto add_guides = [&](const std::vector<std::pair<std::string, std::string>>& list, bool inputs) {
        for (const auto& [name, text] : list) {
            if (guides_left == 0) {
                compiler.add_problem(TooLarge);
                return;
            }
            --guides_left;
            // When the mode is not Inputs, adjust values compile as ordinary guides.
            if (inputs) {
                // An input's default is a plain value; anything else counts as 0.
                const Instruction parsed = compiler.formula(text, 0);
                // Only "val <number>" counts: "val 50000" gives 50000, while "val w" reads a slot
                // and gives 0.
                const double value = parsed.op == Op::Val && parsed.x.slot < 0 ? parsed.x.constant : 0.0;
                // The name is defined only after its text is parsed, so the input's own text
                // cannot refer to it.
                compiler.define(name);
                out.inputs.emplace_back(name, value);
                continue;
            }
            // The formula reads the names defined before this guide.
            Instruction instruction = compiler.formula(text, 0);
            // Because the name is defined after compiling, a guide g with formula "+- g 1 0" reads
            // an earlier g or records UndefinedGuide, never itself.
            instruction.target = compiler.define(name);
            geometry.guides.push_back(instruction);
        }
    };
    add_guides(source.adjust, mode == AdjustMode::Inputs);
    // Guides follow the adjust values, so guides can read adjust names but not the reverse.
    add_guides(source.guides, false);

    // The text rectangle's corners resolve against every adjust and guide name.
    if (source.text_rect) {
        const auto& rect = *source.text_rect;
        geometry.text_rect = TextRect{compiler.operand(rect[0]), compiler.operand(rect[1]), compiler.operand(rect[2]),
                                      compiler.operand(rect[3])};
    }
    for (const PathSource& path : source.paths) {
        if (geometry.paths.size() >= max_paths) {
            compiler.add_problem(TooLarge);
            break;
        }
        // Stroking is off only for "false" or "0"; first marks where this path's steps begin in
        // the shared step list.
        PathInfo info{path_extent(path.w), path_extent(path.h), path_fill(path.fill),
                      path.stroke != "false" && path.stroke != "0",
                      static_cast<std::uint32_t>(geometry.steps.size()), 0};
        for (const auto& [command, args] : path.steps) {
            // The step cap spans all paths. Once it is hit, later paths are still recorded, with
            // no steps, until max_paths is reached.
            if (geometry.steps.size() >= max_steps) {
                compiler.add_problem(TooLarge);
                break;
            }
            Step step{command, {}};
            const std::size_t needed = argument_count(command);
            // Too few arguments flag UndefinedGuide and leave the missing ones at their defaults;
            // extra arguments are ignored.
            if (args.size() < needed) compiler.add_problem(UndefinedGuide);
            for (std::size_t i = 0; i < needed && i < args.size(); ++i) step.args[i] = compiler.operand(args[i]);
            geometry.steps.push_back(step);
        }
        // count is the number of steps this path added, so first and count slice geometry.steps.
        info.count = static_cast<std::uint32_t>(geometry.steps.size()) - info.first;
        geometry.paths.push_back(info);
    }
    // Counts the built-ins plus every definition, shadowed ones included, since each define takes
    // a new slot.
    geometry.slot_count = compiler.slot_count();
    geometry.problems = compiler.problems();
    return out;
}

}  // namespace deckforge::geometry
