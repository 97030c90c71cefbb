// Validation contract: one forward pass; only the points of ptLst (modelId,
// type and the text body t) and the parent-of connections of cxnLst (srcId,
// destId, srcOrd) are read, everything else is skipped whole. Point texts go
// through the text body parser. An XML error ends the pass, keeping the
// points and connections read before it. Connections naming unknown points
// are ignored; the first point with a given modelId wins.
//
// Order: the text a diagram shows follows its data model's tree. The nodes
// are visited depth first from the document point, children in srcOrd order
// (document order among equals); points no connection reaches come after, in
// ptLst order. Layouts that place nodes elsewhere (cycles, pyramids) may show
// them in another order; the hierarchy is what a reader needs. The walk uses
// an explicit stack and visits each point once, so hostile cycles and deep
// chains cost neither recursion nor repeated output, and levels are capped.
#include "diagram_part.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "attribute_values.hpp"
#include "notes.hpp"
#include "text_body.hpp"
#include "xml_reader.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

// Deeper nodes are shown at this level: indentation beyond it would only
// let a hostile chain of nodes blow the output up.
constexpr std::uint32_t kMaxLevel = 8;

struct Point {
    std::string model_id;
    std::string type;
    std::vector<std::string> paragraphs;  // the non-blank ones
};

struct Connection {
    std::string source;
    std::string destination;
    std::uint32_t order = 0;
};

Point parse_point(XmlReader& reader) {
    Point point;
    point.model_id = std::string(reader.attribute_local("modelId").value_or(""));
    point.type = std::string(reader.attribute_local("type").value_or("node"));
    if (reader.event() != Event::StartElement) return point;
    while (next_child(reader)) {
        if (reader.local_name() != "t") {
            reader.skip_element();
            continue;
        }
        for (const auto& paragraph : parse_text_body(reader).paragraphs) {
            std::string text = paragraph_text(paragraph);
            if (!is_blank(text)) point.paragraphs.push_back(std::move(text));
        }
    }
    return point;
}

struct DataModel {
    std::vector<Point> points;
    std::vector<Connection> connections;
};

DataModel parse_data_model(std::string_view xml) {
    DataModel model;
    XmlReader reader(xml);
    for (;;) {
        const Event event = reader.next();
        if (event == Event::StartElement) break;
        if (event == Event::EndOfDocument || event == Event::Error || event == Event::EmptyElement) return model;
    }
    while (next_child(reader)) {
        const auto list = reader.local_name();
        if ((list != "ptLst" && list != "cxnLst") || reader.event() != Event::StartElement) {
            reader.skip_element();
            continue;
        }
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (list == "ptLst" && name == "pt") {
                Point point = parse_point(reader);
                if (reader.failed()) return model;
                model.points.push_back(std::move(point));
                continue;
            }
            if (list == "cxnLst" && name == "cxn" && reader.attribute_local("type").value_or("parOf") == "parOf") {
                model.connections.push_back({std::string(reader.attribute_local("srcId").value_or("")),
                                             std::string(reader.attribute_local("destId").value_or("")),
                                             parse_u32(reader.attribute_local("srcOrd").value_or("")).value_or(0)});
            }
            reader.skip_element();
        }
    }
    return model;
}

// Presentation points carry the layout's shapes, transitions the connector
// labels; neither is text a reader sees as a node.
bool shows_text(const Point& point) {
    return point.type != "pres" && point.type != "parTrans" && point.type != "sibTrans";
}

struct Child {
    std::uint32_t order;
    std::size_t sequence;  // connection order, for stable ties
    std::size_t point;
};

}  // namespace

Diagram parse_diagram_data(std::string_view data_xml) {
    const DataModel model = parse_data_model(data_xml);
    const std::size_t count = model.points.size();

    std::map<std::string_view, std::size_t> by_id;
    for (std::size_t i = 0; i < count; ++i) by_id.try_emplace(model.points[i].model_id, i);
    std::vector<std::vector<Child>> children(count);
    std::vector<bool> has_parent(count, false);
    for (std::size_t c = 0; c < model.connections.size(); ++c) {
        const auto source = by_id.find(model.connections[c].source);
        const auto destination = by_id.find(model.connections[c].destination);
        if (source == by_id.end() || destination == by_id.end() || source->second == destination->second) continue;
        children[source->second].push_back({model.connections[c].order, c, destination->second});
        has_parent[destination->second] = true;
    }
    for (auto& list : children) {
        std::sort(list.begin(), list.end(), [](const Child& a, const Child& b) {
            return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
        });
    }

    // Roots: the document points, then parentless points, then whatever a
    // cycle kept out of reach.
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < count; ++i) {
        if (model.points[i].type == "doc") roots.push_back(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!has_parent[i]) roots.push_back(i);
    }
    for (std::size_t i = 0; i < count; ++i) roots.push_back(i);

    Diagram diagram;
    std::vector<bool> visited(count, false);
    std::vector<std::pair<std::size_t, std::uint32_t>> stack;  // point, level
    for (const std::size_t root : roots) {
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            const auto [at, level] = stack.back();
            stack.pop_back();
            if (visited[at]) continue;
            visited[at] = true;
            const Point& point = model.points[at];
            if (shows_text(point)) {
                for (const auto& text : point.paragraphs) diagram.lines.push_back({level, text});
            }
            // The document point is the tree's root, not a level of its own.
            const std::uint32_t child_level = point.type == "doc" ? level : std::min(level + 1, kMaxLevel);
            for (auto child = children[at].rbegin(); child != children[at].rend(); ++child) {
                if (!visited[child->point]) stack.emplace_back(child->point, child_level);
            }
        }
    }
    return diagram;
}

std::optional<std::string> diagram_drawing_rel_id(std::string_view data_xml) {
    XmlReader reader(data_xml);
    for (;;) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) return std::nullopt;
        if ((event == Event::StartElement || event == Event::EmptyElement) && reader.local_name() == "dataModelExt") {
            const auto id = reader.attribute_local("relId");
            if (id && !id->empty()) return std::string(*id);
        }
    }
}

}  // namespace deckforge
