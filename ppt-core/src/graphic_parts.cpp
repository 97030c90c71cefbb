#include "ppt-core/graphic_parts.hpp"

#include <utility>

#include "chart_part.hpp"
#include "diagram_part.hpp"
#include "graphic_part_texts.hpp"

namespace deckforge {

namespace {

template <class Record>
const Record* find_in(const std::map<std::string, Record, std::less<>>& records, std::string_view part_name) {
    const auto found = records.find(part_name);
    return found == records.end() ? nullptr : &found->second;
}

PartTexts read_texts(const Package& package, const std::set<std::string, std::less<>>& names) {
    PartTexts texts;
    for (const auto& name : names) {
        if (const auto text = part_text(package, name)) texts.emplace(name, std::string(text->view()));
    }
    return texts;
}

}  // namespace

GraphicParts::GraphicParts(PartTexts chart_parts, PartTexts diagram_parts)
    : chart_texts_(std::move(chart_parts)), diagram_texts_(std::move(diagram_parts)) {}

void GraphicParts::parse_once() const {
    std::call_once(parsed_, [this] {
        for (const auto& [name, text] : chart_texts_) charts_.emplace(name, parse_chart_part(text));
        for (const auto& [name, text] : diagram_texts_) diagrams_.emplace(name, parse_diagram_data(text));
        chart_texts_.clear();
        diagram_texts_.clear();
    });
}

const Chart* GraphicParts::chart(std::string_view part_name) const {
    parse_once();
    return find_in(charts_, part_name);
}

const Diagram* GraphicParts::diagram(std::string_view part_name) const {
    parse_once();
    return find_in(diagrams_, part_name);
}

void collect_graphic_part_names(const std::vector<Shape>& shapes, GraphicPartNames& names) {
    for (const auto& shape : shapes) {
        if (const auto* frame = std::get_if<GraphicFrameShape>(&shape.value)) {
            if (frame->chart_part) names.charts.insert(*frame->chart_part);
            if (frame->diagram_part) names.diagrams.insert(*frame->diagram_part);
        } else if (const auto* group = std::get_if<GroupShape>(&shape.value)) {
            collect_graphic_part_names(group->children, names);
        }
    }
}

std::shared_ptr<const GraphicParts> read_graphic_parts(const Package& package, const GraphicPartNames& names) {
    return std::make_shared<const GraphicParts>(read_texts(package, names.charts), read_texts(package, names.diagrams));
}

}  // namespace deckforge
