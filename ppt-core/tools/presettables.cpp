// Compiles the preset shape definitions into C++ tables: presettables
// DEFINITIONS.xml OUT.inc. Fails when a preset does not compile cleanly, so
// that every preset the tables hold draws exactly as defined.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "geometry_source.hpp"
#include "ppt-core/geometry.hpp"

namespace {

using namespace deckforge;
using namespace deckforge::geometry;

std::string number(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : "0";
}

std::string operand(const Operand& o) { return "{" + number(o.constant) + ", " + std::to_string(o.slot) + "}"; }

constexpr const char* op_names[] = {"Val", "MulDiv", "AddSub", "AddDiv", "IfElse", "Abs",  "At2", "Cat2", "Cos",
                                    "Max", "Min",    "Mod",    "Pin",    "Sat2",   "Sin",  "Sqrt", "Tan"};
constexpr const char* command_names[] = {"MoveTo", "LineTo", "ArcTo", "QuadTo", "CubicTo", "Close"};
constexpr const char* fill_names[] = {"None", "Norm", "Lighten", "LightenLess", "Darken", "DarkenLess"};

struct Tables {
    std::ostringstream inputs, guides, paths, steps, entries;
    std::size_t input_count = 0, guide_count = 0, path_count = 0, step_count = 0, entry_count = 0;
};

void add(Tables& t, const std::string& name, const Compiled& compiled) {
    const CustomGeometry& g = compiled.geometry;
    t.entries << "    {\"" << name << "\", " << t.input_count << ", " << compiled.inputs.size() << ", " << t.guide_count
              << ", " << g.guides.size() << ", " << t.path_count << ", " << g.paths.size() << ", " << t.step_count
              << ", " << g.steps.size() << ", " << g.slot_count << ", ";
    if (g.text_rect) {
        t.entries << "TextRect{" << operand(g.text_rect->l) << ", " << operand(g.text_rect->t) << ", "
                  << operand(g.text_rect->r) << ", " << operand(g.text_rect->b) << "}},\n";
    } else {
        t.entries << "std::nullopt},\n";
    }
    for (std::size_t i = 0; i < compiled.inputs.size(); ++i) {
        t.inputs << "    {\"" << compiled.inputs[i].first << "\", " << builtin_count + static_cast<std::int32_t>(i)
                 << ", " << number(compiled.inputs[i].second) << "},\n";
    }
    for (const Instruction& in : g.guides) {
        t.guides << "    {Op::" << op_names[static_cast<int>(in.op)] << ", " << in.target << ", " << operand(in.x)
                 << ", " << operand(in.y) << ", " << operand(in.z) << "},\n";
    }
    for (const PathInfo& p : g.paths) {
        t.paths << "    {" << number(p.w) << ", " << number(p.h) << ", PathFill::" << fill_names[static_cast<int>(p.fill)]
                << ", " << (p.stroke ? "true" : "false") << ", " << p.first << ", " << p.count << "},\n";
    }
    for (const Step& s : g.steps) {
        t.steps << "    {Command::" << command_names[static_cast<int>(s.command)] << ", {{";
        for (std::size_t i = 0; i < s.args.size(); ++i) t.steps << (i ? ", " : "") << operand(s.args[i]);
        t.steps << "}}},\n";
    }
    t.input_count += compiled.inputs.size();
    t.guide_count += g.guides.size();
    t.path_count += g.paths.size();
    t.step_count += g.steps.size();
    ++t.entry_count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: presettables DEFINITIONS.xml OUT.inc\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string document = buffer.str();
    XmlReader reader(document);
    if (!next_child(reader)) {
        std::cerr << "presettables: no document element in " << argv[1] << "\n";
        return 1;
    }
    std::map<std::string, Compiled> presets;  // byte order of the names
    while (next_child(reader)) {
        const std::string name(reader.local_name());
        GeometrySource source = read_geometry_source(reader);
        // The published pie names its text rectangle's top and right the
        // wrong way round (t="ir" r="it").
        if (name == "pie" && source.text_rect && (*source.text_rect)[1] == "ir") {
            std::swap((*source.text_rect)[1], (*source.text_rect)[2]);
        }
        const Compiled compiled = compile(source, AdjustMode::Inputs);
        if (compiled.geometry.problems != 0) {
            std::cerr << "presettables: preset " << name << " does not compile cleanly (" << int(compiled.geometry.problems)
                      << ")\n";
            return 1;
        }
        presets.emplace(name, compiled);
    }
    if (reader.failed() || presets.empty()) {
        std::cerr << "presettables: cannot read " << argv[1] << ": " << reader.error_message() << "\n";
        return 1;
    }
    Tables t;
    for (const auto& [name, compiled] : presets) add(t, name, compiled);

    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated by presettables from presetShapeDefinitions.xml; do not edit.\n";
    out << "constexpr AdjustInput preset_inputs[] = {\n" << t.inputs.str() << "};\n";
    out << "constexpr Instruction preset_guides[] = {\n" << t.guides.str() << "};\n";
    out << "constexpr PathInfo preset_paths[] = {\n" << t.paths.str() << "};\n";
    out << "constexpr Step preset_steps[] = {\n" << t.steps.str() << "};\n";
    out << "constexpr PresetEntry preset_entries[] = {\n" << t.entries.str() << "};\n";
    return out.good() ? 0 : 1;
}
