// Charts and SmartArt diagrams that slides show through graphic frames. The
// loader keeps their parts as stored and they are parsed the first time any
// of them is asked for: decks that are never exported do not pay for them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ppt-core/model.hpp"

namespace deckforge {

namespace chart {
struct ChartSpace;
}  // namespace chart

// One cached point of a chart data source: its index and its text as stored.
struct ChartPoint {
    std::uint32_t index = 0;
    std::string text;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct ChartSeries {
    std::string name;  // empty when the series has none
    // From cat (or xVal): one list per level, the innermost first; several
    // only for multi-level categories, whose outer labels each stand at the
    // first index they cover. Empty when the series has no categories.
    std::vector<std::vector<ChartPoint>> category_levels;
    // From val (or yVal).
    std::vector<ChartPoint> values;
    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

struct Chart {
    std::optional<std::string> title;
    // Every series of every plot, in document order.
    std::vector<ChartSeries> series;
    friend bool operator==(const Chart&, const Chart&) = default;
};

// One paragraph of a diagram node, at the node's depth below the root (0 for
// the top-level nodes).
struct DiagramLine {
    std::uint32_t level = 0;
    std::string text;
    friend bool operator==(const DiagramLine&, const DiagramLine&) = default;
};

struct Diagram {
    std::vector<DiagramLine> lines;
    friend bool operator==(const Diagram&, const Diagram&) = default;
};

// Part name to the part's bytes as stored in the package.
using PartBytes = std::map<std::string, std::string, std::less<>>;

// Chart parts and diagram data parts by part name. Safe to share between
// threads: the one-time parse is guarded.
class GraphicParts {
public:
    GraphicParts() = default;
    // `drawing_rels` holds the relationships of the drawing parts, by the
    // drawing's part name.
    GraphicParts(PartBytes chart_parts, PartBytes diagram_parts, PartBytes drawing_parts = {},
                 PartBytes drawing_rels = {});
    GraphicParts(const GraphicParts&) = delete;
    GraphicParts& operator=(const GraphicParts&) = delete;

    // Null when the deck holds no such part.
    const Chart* chart(std::string_view part_name) const;
    const Diagram* diagram(std::string_view part_name) const;
    // The shapes of a diagram drawing part, in the graphic frame's
    // coordinates; null when the deck holds no such part.
    const std::vector<Shape>* diagram_drawing(std::string_view part_name) const;
    // The chart as the PDF export draws it, read the first time it is asked
    // for; null when the deck holds no such part.
    std::shared_ptr<const chart::ChartSpace> chart_space(std::string_view part_name) const;

private:
    void parse_once() const;

    // Diagram data is released once parsed; chart parts stay, for drawing.
    mutable PartBytes chart_bytes_;
    mutable PartBytes diagram_bytes_;
    mutable std::once_flag parsed_;
    mutable std::map<std::string, Chart, std::less<>> charts_;
    mutable std::map<std::string, Diagram, std::less<>> diagrams_;

    mutable PartBytes drawing_bytes_;
    mutable PartBytes drawing_rels_;
    mutable std::once_flag drawings_parsed_;
    mutable std::map<std::string, std::vector<Shape>, std::less<>> drawings_;

    mutable std::mutex chart_spaces_mutex_;
    mutable std::map<std::string, std::shared_ptr<const chart::ChartSpace>, std::less<>> chart_spaces_;
};

}  // namespace deckforge
