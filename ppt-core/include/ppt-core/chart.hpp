// A chart part (c:chartSpace) as the PDF export draws it: its plots with
// their series' cached values, the axes, legend and titles, and the shape
// and text properties of each element as the XML gives them (scheme colours
// stay scheme colours; the renderer resolves them against the slide).
// Values come from the caches the chart keeps for its workbook, never from
// the workbook itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ppt-core/model.hpp"

namespace deckforge::chart {

enum class PlotKind : std::uint8_t { Bar, Line, Pie, Doughnut, Area, Scatter, Radar, Bubble, Stock, Surface, OfPie };

enum class Grouping : std::uint8_t { Standard, Clustered, Stacked, PercentStacked };

// spPr: the element's own fill and line; absent ones take the defaults.
struct ShapeStyle {
    std::optional<Fill> fill;
    std::optional<Line> line;
    friend bool operator==(const ShapeStyle&, const ShapeStyle&) = default;
};

// A manualLayout: fractions of the chart space. Edge mode places the box's
// corner at (x, y); factor mode moves the automatic position by them.
struct ManualLayout {
    double x = 0.0;
    double y = 0.0;
    std::optional<double> w;
    std::optional<double> h;
    bool x_edge = false;
    bool y_edge = false;
    bool inner = false;  // layoutTarget inner: the box is the plot's, axis labels outside it
    friend bool operator==(const ManualLayout&, const ManualLayout&) = default;
};

struct Title {
    std::optional<TextBody> rich;        // tx/rich
    std::optional<std::string> ref_text;  // tx/strRef's cache
    std::optional<TextBody> text_props;  // txPr: the style of a title made up from the series
    ShapeStyle style;
    bool overlay = false;
    std::optional<ManualLayout> layout;
    friend bool operator==(const Title&, const Title&) = default;
};

struct NumberFormat {
    std::string code = "General";
    bool source_linked = false;
    friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

struct DataLabels {
    bool show_value = false;
    bool show_percent = false;
    bool show_category = false;
    bool show_series = false;
    bool deleted = false;
    std::optional<std::string> position;  // dLblPos as written: ctr, inEnd, outEnd, t, b, l, r, bestFit, inBase
    std::optional<NumberFormat> format;
    std::optional<std::string> separator;
    ShapeStyle style;
    std::optional<TextBody> text_props;
    std::vector<std::uint32_t> deleted_points;  // dLbl idx with delete: those points show none
    friend bool operator==(const DataLabels&, const DataLabels&) = default;
};

struct Marker {
    std::optional<std::string> symbol;  // none, circle, square, diamond, triangle, x, star, dash, dot, plus, auto
    std::optional<std::int32_t> size;   // points, 2..72
    ShapeStyle style;
    friend bool operator==(const Marker&, const Marker&) = default;
};

// dPt: one point drawn unlike the rest of its series.
struct DataPoint {
    std::uint32_t index = 0;
    ShapeStyle style;
    std::optional<std::uint32_t> explosion;  // percent of the radius
    std::optional<Marker> marker;
    std::optional<bool> invert_if_negative;
    friend bool operator==(const DataPoint&, const DataPoint&) = default;
};

// A cached data source: ptCount slots (bounded), each a point's value or
// nothing where the cache has no point.
struct NumberData {
    std::vector<std::optional<double>> values;
    std::string format_code = "General";  // the cache's formatCode
    bool bad_values = false;               // a point held text that is not a finite number
    friend bool operator==(const NumberData&, const NumberData&) = default;
};
struct TextData {
    std::vector<std::optional<std::string>> values;
    friend bool operator==(const TextData&, const TextData&) = default;
};

struct Series {
    std::uint32_t index = 0;  // idx: the series' colour slot
    std::uint32_t order = 0;
    std::optional<std::string> name;
    // Categories (cat or xVal) as text: the innermost level of a
    // multi-level cache; numeric ones as their cache formats them.
    TextData categories;
    // Numeric categories or x values when the cache has numbers.
    std::optional<NumberData> numeric_categories;
    NumberData values;  // val or yVal
    std::optional<NumberData> bubble_sizes;
    ShapeStyle style;
    std::optional<Marker> marker;
    std::vector<DataPoint> points;
    std::optional<DataLabels> labels;
    bool smooth = false;
    bool invert_if_negative = false;
    std::optional<std::uint32_t> explosion;
    friend bool operator==(const Series&, const Series&) = default;
};

struct Plot {
    PlotKind kind = PlotKind::Bar;
    bool three_d = false;  // a 3-D variant, drawn flat
    Grouping grouping = Grouping::Clustered;
    bool horizontal = false;  // barDir bar: bars run along x
    std::int32_t gap_width = 150;  // percent of a bar's width
    std::int32_t overlap = 0;      // -100..100 percent
    bool vary_colors = false;
    std::int32_t first_slice_angle = 0;  // degrees clockwise from 12 o'clock
    std::int32_t hole_size = 50;         // percent of the radius
    bool markers = true;                 // lineChart marker; radar and scatter styles with markers
    std::optional<std::string> style;    // radarStyle or scatterStyle as written
    std::int32_t bubble_scale = 100;     // percent
    bool show_negative_bubbles = false;
    std::vector<Series> series;
    std::vector<std::int64_t> axis_ids;  // writers use any 32-bit number, negative ones too
    std::optional<DataLabels> labels;
    friend bool operator==(const Plot&, const Plot&) = default;
};

enum class AxisKind : std::uint8_t { Category, Value, Date, Series };

struct Axis {
    std::int64_t id = 0;
    AxisKind kind = AxisKind::Value;
    std::string position = "b";  // axPos: b, l, r, t
    bool deleted = false;
    bool reversed = false;  // orientation maxMin
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> major_unit;
    std::optional<double> log_base;
    std::int64_t cross_axis = 0;
    std::optional<std::string> crosses;  // autoZero, min, max
    std::optional<double> crosses_at;
    bool between = true;  // crossBetween between (bars sit between ticks) or midCat
    NumberFormat format;
    std::optional<std::string> tick_label_position;  // nextTo, low, high, none
    std::optional<std::string> major_tick_mark;      // out, in, cross, none
    bool major_gridlines = false;
    ShapeStyle gridline_style;
    ShapeStyle style;
    std::optional<TextBody> text_props;
    std::optional<Title> title;
    friend bool operator==(const Axis&, const Axis&) = default;
};

struct Legend {
    std::string position = "r";  // legendPos: b, tr, l, r, t
    bool overlay = false;
    std::vector<std::uint32_t> deleted_entries;  // legendEntry idx with delete
    ShapeStyle style;
    std::optional<TextBody> text_props;
    std::optional<ManualLayout> layout;
    friend bool operator==(const Legend&, const Legend&) = default;
};

struct ChartSpace {
    std::optional<Title> title;
    bool auto_title_deleted = false;
    std::vector<Plot> plots;  // in document order, the first drawn first
    std::vector<Axis> axes;
    std::optional<Legend> legend;
    std::optional<ManualLayout> plot_layout;
    ShapeStyle plot_area_style;
    ShapeStyle chart_style;  // chartSpace spPr
    std::optional<TextBody> text_props;  // chartSpace txPr: every text's defaults
    std::optional<std::int32_t> style;    // c:style (1..48), or c14:style less 100
    std::optional<ColorMap> color_map_override;
    bool rounded_corners = false;
    // Series, points or plots beyond the reader's limits were dropped.
    bool truncated = false;
    friend bool operator==(const ChartSpace&, const ChartSpace&) = default;
};

// The most of each that a chart keeps; the rest are dropped and the chart
// marked truncated. A slide's chart never needs more to be legible, and the
// bounds keep a hostile part's memory and drawing time small.
inline constexpr std::size_t max_chart_plots = 16;
inline constexpr std::size_t max_chart_axes = 16;
inline constexpr std::size_t max_chart_series = 256;
inline constexpr std::size_t max_chart_points = 65536;        // slots of one data source
inline constexpr std::size_t max_chart_values = 262144;        // slots of every source of the chart
inline constexpr std::size_t max_chart_data_points = 4096;     // dPt per series

// Never fails: an XML error ends the pass and keeps what was read before it.
ChartSpace read_chart_space(std::string_view chart_xml);

// The name of a chart type element (barChart, pie3DChart, ...) for reports.
std::string_view plot_kind_name(PlotKind kind);

}  // namespace deckforge::chart
