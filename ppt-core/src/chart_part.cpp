// Validation contract: one forward pass; only chart/title, chart/
// autoTitleDeleted and the ser elements of the plot area's children are
// read, everything else (formatting, axes, labels, extension lists) is
// skipped whole. A series' name and its points come from the caches a chart
// keeps for its workbook (strCache, numCache, multiLvlStrCache) or from
// literals; formulas are not evaluated. A point without a valid u32 idx is
// dropped. An XML error ends the pass, keeping every series completed before
// it and dropping the one being read. Nesting is followed with depth
// counters, never recursion, and the reader bounds it at 256 levels; every
// string kept is a copy of text of the part, so memory grows with the part.
#include "chart_part.hpp"

#include <utility>

#include "attribute_values.hpp"
#include "text_body.hpp"
#include "xml_reader.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

// The texts of every v element inside the current element, joined with a
// space: a series name or a title taken from its cache.
std::string cached_text(XmlReader& reader) {
    std::string text;
    if (reader.event() != Event::StartElement) return text;
    int value_depth = 0;
    bool first = true;
    for (int depth = 1; depth > 0;) {
        switch (reader.next()) {
        case Event::StartElement:
            ++depth;
            if (value_depth == 0 && reader.local_name() == "v") {
                if (!first) text += ' ';
                first = false;
                value_depth = depth;
            }
            break;
        case Event::EndElement:
            if (depth == value_depth) value_depth = 0;
            --depth;
            break;
        case Event::Text:
            if (value_depth != 0) text += reader.text();
            break;
        case Event::EmptyElement: break;
        case Event::EndOfDocument:
        case Event::Error: return text;
        }
    }
    return text;
}

// The points of a data source (cat, val, xVal, yVal), whatever its form: one
// list per lvl of a multi-level cache, or a single list.
std::vector<std::vector<ChartPoint>> read_point_levels(XmlReader& reader) {
    std::vector<std::vector<ChartPoint>> levels(1);
    if (reader.event() != Event::StartElement) return levels;
    bool level_seen = false;
    int point_depth = 0;
    int value_depth = 0;
    std::optional<std::uint32_t> index;
    std::string value;
    for (int depth = 1; depth > 0;) {
        const Event event = reader.next();
        switch (event) {
        case Event::StartElement:
        case Event::EmptyElement: {
            if (event == Event::StartElement) ++depth;
            const auto name = reader.local_name();
            if (name == "lvl") {
                if (level_seen) levels.emplace_back();
                level_seen = true;
            } else if (event == Event::StartElement && name == "pt" && point_depth == 0) {
                point_depth = depth;
                index = parse_u32(reader.attribute_local("idx").value_or(""));
                value.clear();
            } else if (event == Event::StartElement && name == "v" && point_depth != 0 && value_depth == 0) {
                value_depth = depth;
            }
            break;
        }
        case Event::EndElement:
            if (depth == value_depth) value_depth = 0;
            if (depth == point_depth) {
                if (index) levels.back().push_back({*index, std::move(value)});
                value.clear();
                point_depth = 0;
            }
            --depth;
            break;
        case Event::Text:
            if (value_depth != 0) value += reader.text();
            break;
        case Event::EndOfDocument:
        case Event::Error: return levels;
        }
    }
    return levels;
}

ChartSeries parse_series(XmlReader& reader) {
    ChartSeries series;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "tx") {
            series.name = cached_text(reader);
        } else if (name == "cat" || name == "xVal") {
            series.category_levels = read_point_levels(reader);
            if (series.category_levels.size() == 1 && series.category_levels[0].empty()) {
                series.category_levels.clear();
            }
        } else if (name == "val" || name == "yVal") {
            series.values = std::move(read_point_levels(reader).front());
        } else {
            reader.skip_element();
        }
    }
    return series;
}

// Rich text paragraphs joined with "\n", or the cached text of a reference;
// an empty text when the title has neither (PowerPoint then makes one up).
std::string parse_title(XmlReader& reader) {
    std::string title;
    if (reader.event() != Event::StartElement) return title;
    while (next_child(reader)) {
        if (reader.local_name() != "tx" || reader.event() != Event::StartElement) {
            reader.skip_element();
            continue;
        }
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (name == "rich") {
                title = paragraphs_text(parse_text_body(reader).paragraphs);
            } else if (name == "strRef") {
                title = cached_text(reader);
            } else {
                reader.skip_element();
            }
        }
    }
    return title;
}

// Plot area children are the plots (barChart, lineChart, pieChart,
// scatterChart, ...) and the axes; the series of every plot are read the
// same way, whatever the chart type.
void parse_plot_area(XmlReader& reader, std::vector<ChartSeries>& out) {
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        if (reader.event() != Event::StartElement) continue;
        while (next_child(reader)) {
            if (reader.local_name() != "ser") {
                reader.skip_element();
                continue;
            }
            ChartSeries series = parse_series(reader);
            if (reader.failed()) return;
            out.push_back(std::move(series));
        }
    }
}

}  // namespace

Chart parse_chart_part(std::string_view chart_xml) {
    Chart chart;
    XmlReader reader(chart_xml);
    // chartSpace holds one chart element; its other children are styling.
    for (;;) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) return chart;
        if (event == Event::StartElement && reader.depth() == 1 && reader.local_name() == "chart") break;
    }
    bool title_element = false;
    bool title_deleted = false;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "title") {
            title_element = true;
            std::string title = parse_title(reader);
            if (!title.empty()) chart.title = std::move(title);
        } else if (name == "autoTitleDeleted") {
            title_deleted = parse_on_off(reader.attribute_local("val").value_or("1"));
            reader.skip_element();
        } else if (name == "plotArea") {
            parse_plot_area(reader, chart.series);
        } else {
            reader.skip_element();
        }
    }
    // A title element without text shows the name of a lone series.
    if (title_element && !chart.title && !title_deleted && chart.series.size() == 1 &&
        !chart.series[0].name.empty()) {
        chart.title = chart.series[0].name;
    }
    return chart;
}

}  // namespace deckforge
