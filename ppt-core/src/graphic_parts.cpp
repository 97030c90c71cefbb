#include "ppt-core/graphic_parts.hpp"

#include <utility>

#include "chart_part.hpp"
#include "diagram_part.hpp"
#include "graphic_part_texts.hpp"
#include "text_decode.hpp"

namespace deckforge {

namespace {

template <class Record>
const Record* find_in(const std::map<std::string, Record, std::less<>>& records, std::string_view part_name) {
    const auto found = records.find(part_name);
    return found == records.end() ? nullptr : &found->second;
}

PartBytes take_parts(Package& package, const std::set<std::string, std::less<>>& names) {
    PartBytes parts;
    for (const auto& name : names) {
        if (const auto found = package.find(name); found != package.end()) parts.emplace(name, std::move(found->second));
    }
    return parts;
}

}  // namespace

GraphicParts::GraphicParts(PartBytes chart_parts, PartBytes diagram_parts)
    : chart_bytes_(std::move(chart_parts)), diagram_bytes_(std::move(diagram_parts)) {}

void GraphicParts::parse_once() const {
    std::call_once(parsed_, [this] {
        for (const auto& [name, bytes] : chart_bytes_) {
            charts_.emplace(name, parse_chart_part(PartText::decode(bytes).view()));
        }
        for (const auto& [name, bytes] : diagram_bytes_) {
            diagrams_.emplace(name, parse_diagram_data(PartText::decode(bytes).view()));
        }
        chart_bytes_.clear();
        diagram_bytes_.clear();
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

std::shared_ptr<const GraphicParts> take_graphic_parts(Package& package, const GraphicPartNames& names) {
    return std::make_shared<const GraphicParts>(take_parts(package, names.charts), take_parts(package, names.diagrams));
}

}  // namespace deckforge
