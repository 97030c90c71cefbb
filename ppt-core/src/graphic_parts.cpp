#include "ppt-core/graphic_parts.hpp"

#include <utility>

#include "chart_part.hpp"
#include "ppt-core/chart.hpp"
#include "diagram_part.hpp"
#include "graphic_part_texts.hpp"
#include "package.hpp"
#include "part_parser.hpp"
#include "relationships.hpp"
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

GraphicParts::GraphicParts(PartBytes chart_parts, PartBytes diagram_parts, PartBytes drawing_parts,
                           PartBytes drawing_rels)
    : chart_bytes_(std::move(chart_parts)),
      diagram_bytes_(std::move(diagram_parts)),
      drawing_bytes_(std::move(drawing_parts)),
      drawing_rels_(std::move(drawing_rels)) {}

void GraphicParts::parse_once() const {
    std::call_once(parsed_, [this] {
        for (const auto& [name, bytes] : chart_bytes_) {
            charts_.emplace(name, parse_chart_part(PartText::decode(bytes).view()));
        }
        for (const auto& [name, bytes] : diagram_bytes_) {
            diagrams_.emplace(name, parse_diagram_data(PartText::decode(bytes).view()));
        }
        // Chart bytes stay: drawing reads them again into its own model.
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

// Parsed apart from the charts and data parts: the text exports never draw.
const std::vector<Shape>* GraphicParts::diagram_drawing(std::string_view part_name) const {
    std::call_once(drawings_parsed_, [this] {
        const MediaLengths no_lengths;
        for (const auto& [name, bytes] : drawing_bytes_) {
            std::optional<Relationships> relationships;
            if (const auto rels = drawing_rels_.find(name); rels != drawing_rels_.end()) {
                relationships = parse_relationships(PartText::decode(rels->second).view());
            }
            ParsedPart parsed = parse_part(PartText::decode(bytes).view(),
                                           relationships ? &*relationships : nullptr, no_lengths);
            drawings_.emplace(name, std::move(parsed.shapes));
        }
        drawing_bytes_.clear();
        drawing_rels_.clear();
    });
    return find_in(drawings_, part_name);
}

std::shared_ptr<const chart::ChartSpace> GraphicParts::chart_space(std::string_view part_name) const {
    const std::lock_guard lock(chart_spaces_mutex_);
    if (const auto found = chart_spaces_.find(part_name); found != chart_spaces_.end()) return found->second;
    const auto bytes = chart_bytes_.find(part_name);
    if (bytes == chart_bytes_.end()) return nullptr;
    auto parsed = std::make_shared<const chart::ChartSpace>(chart::read_chart_space(PartText::decode(bytes->second).view()));
    chart_spaces_.emplace(std::string(part_name), parsed);
    return parsed;
}

void collect_graphic_part_names(const std::vector<Shape>& shapes, GraphicPartNames& names) {
    for (const auto& shape : shapes) {
        if (const auto* frame = std::get_if<GraphicFrameShape>(&shape.value)) {
            if (frame->chart_part) names.charts.insert(*frame->chart_part);
            if (frame->diagram_part) names.diagrams.insert(*frame->diagram_part);
            if (frame->diagram_drawing_part) names.drawings.insert(*frame->diagram_drawing_part);
        } else if (const auto* group = std::get_if<GroupShape>(&shape.value)) {
            collect_graphic_part_names(group->children, names);
        }
    }
}

std::shared_ptr<const GraphicParts> take_graphic_parts(Package& package, const GraphicPartNames& names) {
    std::set<std::string, std::less<>> rels_names;
    for (const auto& name : names.drawings) rels_names.insert(rels_path(name));
    PartBytes rels_by_rels_name = take_parts(package, rels_names);
    PartBytes drawing_rels;
    for (const auto& name : names.drawings) {
        auto found = rels_by_rels_name.find(rels_path(name));
        if (found != rels_by_rels_name.end()) drawing_rels.emplace(name, std::move(found->second));
    }
    return std::make_shared<const GraphicParts>(take_parts(package, names.charts), take_parts(package, names.diagrams),
                                                take_parts(package, names.drawings), std::move(drawing_rels));
}

}  // namespace deckforge
