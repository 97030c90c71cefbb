#include "geometry_source.hpp"

#include <optional>
#include <string>

namespace deckforge {
namespace {

using Event = XmlReader::Event;
using geometry::Command;

std::string attribute_text(const XmlReader& reader, std::string_view name) {
    return std::string(reader.attribute_local(name).value_or(""));
}

// Children named gd of an avLst or gdLst.
void read_guides(XmlReader& reader, std::vector<std::pair<std::string, std::string>>& out, std::size_t& budget,
                 bool& truncated) {
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        if (reader.local_name() == "gd") {
            if (budget == 0) {
                truncated = true;
            } else {
                --budget;
                out.emplace_back(attribute_text(reader, "name"), attribute_text(reader, "fmla"));
            }
        }
        reader.skip_element();
    }
}

std::optional<Command> command_of(std::string_view name) {
    if (name == "moveTo") return Command::MoveTo;
    if (name == "lnTo") return Command::LineTo;
    if (name == "arcTo") return Command::ArcTo;
    if (name == "quadBezTo") return Command::QuadTo;
    if (name == "cubicBezTo") return Command::CubicTo;
    if (name == "close") return Command::Close;
    return std::nullopt;
}

// The pt children's x and y, in order.
void read_points(XmlReader& reader, std::vector<std::string>& args) {
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        if (reader.local_name() == "pt" && args.size() < 6) {
            args.push_back(attribute_text(reader, "x"));
            args.push_back(attribute_text(reader, "y"));
        }
        reader.skip_element();
    }
}

void read_path(XmlReader& reader, geometry::PathSource& path, std::size_t& budget, bool& truncated) {
    path.w = attribute_text(reader, "w");
    path.h = attribute_text(reader, "h");
    path.fill = attribute_text(reader, "fill");
    path.stroke = attribute_text(reader, "stroke");
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        const auto command = command_of(reader.local_name());
        if (!command || budget == 0) {
            if (command) truncated = true;
            reader.skip_element();
            continue;
        }
        --budget;
        std::vector<std::string> args;
        if (*command == Command::ArcTo) {
            for (const char* name : {"wR", "hR", "stAng", "swAng"}) args.push_back(attribute_text(reader, name));
            reader.skip_element();
        } else {
            read_points(reader, args);
        }
        path.steps.emplace_back(*command, std::move(args));
    }
}

}  // namespace

geometry::GeometrySource read_geometry_source(XmlReader& reader) {
    geometry::GeometrySource source;
    if (reader.event() != Event::StartElement) return source;
    std::size_t guide_budget = geometry::max_guides;
    std::size_t step_budget = geometry::max_steps;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "avLst") {
            read_guides(reader, source.adjust, guide_budget, source.truncated);
        } else if (name == "gdLst") {
            read_guides(reader, source.guides, guide_budget, source.truncated);
        } else if (name == "rect") {
            source.text_rect = std::array<std::string, 4>{attribute_text(reader, "l"), attribute_text(reader, "t"),
                                                          attribute_text(reader, "r"), attribute_text(reader, "b")};
            reader.skip_element();
        } else if (name == "pathLst" && reader.event() == Event::StartElement) {
            while (next_child(reader)) {
                if (reader.local_name() == "path" && source.paths.size() < geometry::max_paths) {
                    read_path(reader, source.paths.emplace_back(), step_budget, source.truncated);
                } else {
                    if (reader.local_name() == "path") source.truncated = true;
                    reader.skip_element();
                }
            }
        } else {
            reader.skip_element();
        }
    }
    return source;
}

}  // namespace deckforge
