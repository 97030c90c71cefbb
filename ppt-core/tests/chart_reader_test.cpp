/*
 * Exercises read_chart_space, which turns chart-space XML into a ChartSpace of plots, series,
 * axes, legend, title, layout and text properties, with numeric caches held as vectors of optional
 * doubles. chart_space, bar_of and values_series nest a numeric cache inside a series inside a
 * clustered bar plot inside the plot area, so a case only has to supply the cache body. The tests
 * cover how points are placed by index, how oversized counts are cut against the max_chart_*
 * limits and reported through the truncated flag, plot kinds and their settings, axis and legend
 * fields, and partial results from damaged XML.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ppt-core/chart.hpp"

namespace deckforge::chart {
namespace {

std::string chart_space(std::string_view plot_area, std::string_view rest = "") {
    // rest goes after the plot area but still inside c:chart, where the legend and other
    // chart-level elements sit.
    return R"(<c:chartSpace xmlns:c="urn:c" xmlns:a="urn:a"><c:chart><c:plotArea><c:layout/>)" +
           std::string(plot_area) + "</c:plotArea>" + std::string(rest) + "</c:chart></c:chartSpace>";
}

std::string bar_of(std::string_view series) {
    return "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + std::string(series) +
           "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
}

// The series has an index, an order and values but no name or categories, so only the value cache
// differs between cases.
std::string values_series(std::string_view cache) {
    return "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val><c:numRef><c:f>S!$B$2</c:f><c:numCache>" +
           std::string(cache) + "</c:numCache></c:numRef></c:val></c:ser>";
}

using Values = std::vector<std::optional<double>>;

TEST(ChartReader, CachedValues) {
    struct Case {
        const char* name;
        std::string cache;
        Values expected;
        bool bad;
    };
    // The vector is ptCount long when given, else the highest valid idx plus one: "no ptCount"
    // with idx 2 gives three entries, the first two empty. Text that is not a finite number
    // ("abc", "inf", "NaN", the overflowing "1e999") gives nullopt and sets bad_values, while a
    // negative or missing idx only drops the point. Spaces and a leading plus around a number are
    // accepted.
    const std::vector<Case> cases = {
        {"in order", R"(<c:formatCode>General</c:formatCode><c:ptCount val="3"/><c:pt idx="0"><c:v>1.5</c:v></c:pt>)"
                     R"(<c:pt idx="1"><c:v>-2</c:v></c:pt><c:pt idx="2"><c:v>3e2</c:v></c:pt>)",
         {1.5, -2.0, 300.0}, false},
        {"shorter than ptCount", R"(<c:ptCount val="4"/><c:pt idx="1"><c:v>7</c:v></c:pt>)",
         {std::nullopt, 7.0, std::nullopt, std::nullopt}, false},
        {"out of order", R"(<c:ptCount val="2"/><c:pt idx="1"><c:v>2</c:v></c:pt><c:pt idx="0"><c:v>1</c:v></c:pt>)",
         {1.0, 2.0}, false},
        {"no ptCount", R"(<c:pt idx="2"><c:v>5</c:v></c:pt>)", {std::nullopt, std::nullopt, 5.0}, false},
        {"not numbers", R"(<c:ptCount val="4"/><c:pt idx="0"><c:v>abc</c:v></c:pt><c:pt idx="1"><c:v>inf</c:v></c:pt>)"
                        R"(<c:pt idx="2"><c:v>NaN</c:v></c:pt><c:pt idx="3"><c:v>1e999</c:v></c:pt>)",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, true},
        {"bad idx dropped", R"(<c:ptCount val="1"/><c:pt idx="-1"><c:v>4</c:v></c:pt><c:pt><c:v>4</c:v></c:pt>)",
         {std::nullopt}, false},
        {"spaces and plus", R"(<c:ptCount val="1"/><c:pt idx="0"><c:v> +4.25 </c:v></c:pt>)", {4.25}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartSpace chart = read_chart_space(chart_space(bar_of(values_series(c.cache))));
        ASSERT_EQ(chart.plots.size(), 1u);
        ASSERT_EQ(chart.plots[0].series.size(), 1u);
        // Whole vectors are compared, so both the length and every slot must match.
        EXPECT_EQ(chart.plots[0].series[0].values.values, c.expected);
        EXPECT_EQ(chart.plots[0].series[0].values.bad_values, c.bad);
        // None of these caches reaches a limit, so the chart must not be marked truncated.
        EXPECT_FALSE(chart.truncated);
    }
}

TEST(ChartReader, HugeCountsAreBoundedAndMarked) {
    // A ptCount of a million and an index far past the limit cost nothing.
    const ChartSpace chart = read_chart_space(chart_space(bar_of(values_series(
        R"(<c:ptCount val="1000000"/><c:pt idx="0"><c:v>1</c:v></c:pt><c:pt idx="4000000000"><c:v>2</c:v></c:pt>)"))));
    ASSERT_EQ(chart.plots.size(), 1u);
    // The million-long ptCount is cut to max_chart_points entries; index 0 keeps its value and the
    // point at 4000000000 lies past the cut and is dropped.
    EXPECT_EQ(chart.plots[0].series[0].values.values.size(), max_chart_points);
    EXPECT_EQ(chart.plots[0].series[0].values.values[0], 1.0);
    // The cut is reported through the chart-wide truncated flag rather than per series.
    EXPECT_TRUE(chart.truncated);

    std::string many;
    // Three series more than the limit; only the first max_chart_series are kept.
    for (std::size_t i = 0; i < max_chart_series + 3; ++i) many += values_series("<c:ptCount val=\"1\"/>");
    const ChartSpace wide = read_chart_space(chart_space(bar_of(many)));
    EXPECT_EQ(wide.plots[0].series.size(), max_chart_series);
    EXPECT_TRUE(wide.truncated);

    // Series that would take the chart past its values keep their names
    // but not their data.
    const std::string full = values_series("<c:ptCount val=\"" + std::to_string(max_chart_points) + "\"/>");
    std::string heavy;
    // With n = max_chart_values / max_chart_points + 1 series each declaring max_chart_points
    // points, the first n - 1 fit within max_chart_values and the last would go past it.
    for (std::size_t i = 0; i < max_chart_values / max_chart_points + 1; ++i) heavy += full;
    const ChartSpace big = read_chart_space(chart_space(bar_of(heavy)));
    // All n series stay in the plot; only the last one's data is withheld.
    ASSERT_EQ(big.plots[0].series.size(), max_chart_values / max_chart_points + 1);
    EXPECT_EQ(big.plots[0].series.front().values.values.size(), max_chart_points);
    EXPECT_TRUE(big.plots[0].series.back().values.values.empty());
    EXPECT_TRUE(big.truncated);
}

TEST(ChartReader, SeriesNamesCategoriesAndFormats) {
    // One series carries a name, style, a data point override, labels, multi-level categories and
    // a format code, so every field below is read from the same c:ser.
    const std::string series =
        R"(<c:ser><c:idx val="3"/><c:order val="1"/><c:tx><c:strRef><c:f>S!$B$1</c:f><c:strCache><c:ptCount val="1"/>)"
        R"(<c:pt idx="0"><c:v>Sales</c:v></c:pt></c:strCache></c:strRef></c:tx>)"
        R"(<c:spPr><a:solidFill><a:schemeClr val="accent2"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>)"
        R"(<c:dPt><c:idx val="1"/><c:explosion val="20"/><c:spPr><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></c:spPr></c:dPt>)"
        R"(<c:dLbls><c:numFmt formatCode="0.0%" sourceLinked="0"/><c:dLblPos val="outEnd"/><c:showVal val="1"/>)"
        R"(<c:showCatName val="0"/><c:showPercent val="1"/><c:dLbl><c:idx val="1"/><c:delete val="1"/></c:dLbl></c:dLbls>)"
        R"(<c:cat><c:multiLvlStrRef><c:f>S!$A$2</c:f><c:multiLvlStrCache><c:ptCount val="2"/>)"
        R"(<c:lvl><c:pt idx="0"><c:v>Jan</c:v></c:pt><c:pt idx="1"><c:v>Feb</c:v></c:pt></c:lvl>)"
        R"(<c:lvl><c:pt idx="0"><c:v>2024</c:v></c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>)"
        R"(<c:val><c:numRef><c:numCache><c:formatCode>#,##0</c:formatCode><c:ptCount val="2"/>)"
        R"(<c:pt idx="0"><c:v>1200</c:v></c:pt><c:pt idx="1"><c:v>800</c:v></c:pt></c:numCache></c:numRef></c:val>)"
        R"(<c:smooth val="1"/></c:ser>)";
    const ChartSpace chart = read_chart_space(chart_space(bar_of(series)));
    ASSERT_EQ(chart.plots.size(), 1u);
    ASSERT_EQ(chart.plots[0].series.size(), 1u);
    const Series& read = chart.plots[0].series[0];
    // index is taken from c:idx (3), not from c:order (1).
    EXPECT_EQ(read.index, 3u);
    EXPECT_EQ(read.name, "Sales");
    // Of the two c:lvl elements, only the first, with "Jan" and "Feb", becomes the category
    // values; the "2024" level is not in this vector.
    EXPECT_EQ(read.categories.values, (std::vector<std::optional<std::string>>{"Jan", "Feb"}));
    EXPECT_FALSE(read.numeric_categories);
    EXPECT_EQ(read.values.format_code, "#,##0");
    EXPECT_EQ(read.values.values, (Values{1200.0, 800.0}));
    EXPECT_TRUE(read.smooth);
    ASSERT_TRUE(read.style.fill);
    // A scheme colour keeps its slot name as a string in the colour's value variant.
    const auto* solid = std::get_if<SolidFill>(&*read.style.fill);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(std::get<std::string>(solid->color.value), "accent2");
    ASSERT_TRUE(read.style.line);
    // An a:ln holding a:noFill sets no_fill on the series line.
    EXPECT_TRUE(read.style.line->no_fill);
    ASSERT_EQ(read.points.size(), 1u);
    // The c:dPt override keeps its own index and explosion apart from the series.
    EXPECT_EQ(read.points[0].index, 1u);
    EXPECT_EQ(read.points[0].explosion, 20u);
    ASSERT_TRUE(read.labels);
    EXPECT_TRUE(read.labels->show_value);
    EXPECT_TRUE(read.labels->show_percent);
    // showCatName val="0" clears show_category; the per-point c:dLbl with delete val="1" puts its
    // index into deleted_points.
    EXPECT_FALSE(read.labels->show_category);
    EXPECT_EQ(read.labels->position, "outEnd");
    EXPECT_EQ(read.labels->deleted_points, std::vector<std::uint32_t>{1});
    ASSERT_TRUE(read.labels->format);
    // The label format is present because dLbls holds a numFmt; its formatCode is kept as written.
    EXPECT_EQ(read.labels->format->code, "0.0%");
}

TEST(ChartReader, PlotKindsAndSettings) {
    struct Case {
        std::string element;
        PlotKind kind;
        bool three_d;
    };
    // Each element name maps to a PlotKind, and the 3D variants set three_d on the same kind
    // instead of having kinds of their own.
    const std::vector<Case> cases = {
        {"bar3DChart", PlotKind::Bar, true},   {"lineChart", PlotKind::Line, false},
        {"pie3DChart", PlotKind::Pie, true},   {"doughnutChart", PlotKind::Doughnut, false},
        {"area3DChart", PlotKind::Area, true}, {"scatterChart", PlotKind::Scatter, false},
        {"radarChart", PlotKind::Radar, false}, {"bubbleChart", PlotKind::Bubble, false},
        {"stockChart", PlotKind::Stock, false}, {"ofPieChart", PlotKind::OfPie, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Self-closing plot elements with no series are still read as plots.
        const ChartSpace chart = read_chart_space(chart_space("<c:" + c.element + "/>"));
        ASSERT_EQ(chart.plots.size(), 1u);
        EXPECT_EQ(chart.plots[0].kind, c.kind);
        EXPECT_EQ(chart.plots[0].three_d, c.three_d);
    }

    // Out-of-range settings are clamped: gapWidth 9999 becomes 500 and holeSize 99 becomes 90,
    // while overlap "100%" reads as 100 with the percent sign dropped.
    const ChartSpace chart = read_chart_space(chart_space(
        R"(<c:barChart><c:barDir val="bar"/><c:grouping val="percentStacked"/><c:gapWidth val="9999"/>)"
        R"(<c:overlap val="100%"/></c:barChart><c:doughnutChart><c:firstSliceAng val="90"/>)"
        R"(<c:holeSize val="99"/></c:doughnutChart>)"));
    ASSERT_EQ(chart.plots.size(), 2u);
    // barDir val="bar" makes the plot horizontal.
    EXPECT_TRUE(chart.plots[0].horizontal);
    EXPECT_EQ(chart.plots[0].grouping, Grouping::PercentStacked);
    EXPECT_EQ(chart.plots[0].gap_width, 500);
    EXPECT_EQ(chart.plots[0].overlap, 100);
    EXPECT_EQ(chart.plots[1].first_slice_angle, 90);
    EXPECT_EQ(chart.plots[1].hole_size, 90);
}

TEST(ChartReader, AxesLegendTitleAndStyle) {
    // Axis ids are signed: the category axis has id -1 and the value axis names it with crossAx
    // val="-1".
    const std::string axes =
        R"(<c:catAx><c:axId val="-1"/><c:scaling><c:orientation val="maxMin"/></c:scaling><c:delete val="0"/>)"
        R"(<c:axPos val="l"/><c:crossAx val="2"/></c:catAx>)"
        R"(<c:valAx><c:axId val="2"/><c:scaling><c:logBase val="10"/><c:max val="100"/><c:min val="x"/></c:scaling>)"
        R"(<c:delete val="1"/><c:axPos val="b"/><c:majorGridlines><c:spPr><a:ln w="9525"/></c:spPr></c:majorGridlines>)"
        R"(<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Units</a:t></a:r></a:p></c:rich></c:tx></c:title>)"
        R"(<c:numFmt formatCode="0%" sourceLinked="1"/><c:crossAx val="-1"/><c:crossesAt val="5"/>)"
        R"(<c:crossBetween val="midCat"/><c:majorUnit val="20"/></c:valAx>)";
    // A legendEntry with delete val="1" records its idx in deleted_entries.
    const std::string rest =
        R"(<c:legend><c:legendPos val="b"/><c:legendEntry><c:idx val="2"/><c:delete val="1"/></c:legendEntry>)"
        R"(<c:overlay val="1"/></c:legend>)";
    // mc:AlternateContent offers a c14 style under mc:Choice and c:style 2 under mc:Fallback; the
    // test expects style 2, so the reader takes the fallback.
    const std::string xml =
        R"(<c:chartSpace xmlns:c="urn:c" xmlns:a="urn:a" xmlns:mc="urn:mc"><c:roundedCorners val="0"/>)"
        R"(<mc:AlternateContent><mc:Choice Requires="c14"><c14:style val="102"/></mc:Choice>)"
        R"(<mc:Fallback><c:style val="2"/></mc:Fallback></mc:AlternateContent>)"
        R"(<c:clrMapOvr bg1="dk1" tx1="lt1"/><c:chart><c:title><c:overlay val="0"/></c:title>)"
        R"(<c:autoTitleDeleted val="0"/><c:plotArea><c:layout><c:manualLayout><c:layoutTarget val="inner"/>)"
        R"(<c:xMode val="edge"/><c:yMode val="edge"/><c:x val="0.1"/><c:y val="0.2"/><c:w val="0.5"/><c:h val="0.6"/>)"
        R"(</c:manualLayout></c:layout><c:lineChart/>)" +
        axes + "</c:plotArea>" + rest + R"(</c:chart><c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz="1200"/></a:pPr>)"
        R"(</a:p></c:txPr></c:chartSpace>)";
    const ChartSpace chart = read_chart_space(xml);
    ASSERT_EQ(chart.axes.size(), 2u);
    EXPECT_EQ(chart.axes[0].kind, AxisKind::Category);
    EXPECT_EQ(chart.axes[0].id, -1);
    EXPECT_EQ(chart.axes[1].cross_axis, -1);
    EXPECT_TRUE(chart.axes[0].reversed);
    EXPECT_EQ(chart.axes[0].position, "l");
    const Axis& value = chart.axes[1];
    EXPECT_TRUE(value.deleted);
    EXPECT_EQ(value.log_base, 10.0);
    EXPECT_EQ(value.max, 100.0);
    // min is "x", which is not a number, so min stays empty while max reads 100.
    EXPECT_FALSE(value.min);
    EXPECT_TRUE(value.major_gridlines);
    ASSERT_TRUE(value.gridline_style.line);
    // The gridline width is the raw w attribute, 9525, with no unit conversion.
    EXPECT_EQ(value.gridline_style.line->width, 9525);
    ASSERT_TRUE(value.title && value.title->rich);
    EXPECT_EQ(value.format.code, "0%");
    EXPECT_TRUE(value.format.source_linked);
    EXPECT_EQ(value.crosses_at, 5.0);
    // crossBetween val="midCat" leaves between false.
    EXPECT_FALSE(value.between);
    EXPECT_EQ(value.major_unit, 20.0);
    ASSERT_TRUE(chart.legend);
    EXPECT_EQ(chart.legend->position, "b");
    EXPECT_TRUE(chart.legend->overlay);
    EXPECT_EQ(chart.legend->deleted_entries, std::vector<std::uint32_t>{2});
    ASSERT_TRUE(chart.title);
    // The chart title holds only c:overlay, so a title exists but has no rich text.
    EXPECT_FALSE(chart.title->rich);
    ASSERT_TRUE(chart.plot_layout);
    // layoutTarget val="inner" sets inner and xMode val="edge" sets x_edge.
    EXPECT_TRUE(chart.plot_layout->inner);
    EXPECT_TRUE(chart.plot_layout->x_edge);
    // EXPECT_DOUBLE_EQ allows for rounding when "0.2" is read as a double.
    EXPECT_DOUBLE_EQ(chart.plot_layout->y, 0.2);
    EXPECT_EQ(chart.plot_layout->w, 0.5);
    EXPECT_EQ(chart.style, 2);
    ASSERT_TRUE(chart.color_map_override);
    EXPECT_EQ(chart.color_map_override->bg1, "dk1");
    ASSERT_TRUE(chart.text_props);
    ASSERT_FALSE(chart.text_props->paragraphs.empty());
    ASSERT_TRUE(chart.text_props->paragraphs[0].properties);
    // defRPr sz is in hundredths of a point: 1200 / 100 = 12.
    EXPECT_EQ(chart.text_props->paragraphs[0].properties->default_run.size_pt, 12.0f);
}

TEST(ChartReader, DamageKeepsWhatCameBefore) {
    const std::string good = values_series(R"(<c:ptCount val="1"/><c:pt idx="0"><c:v>1</c:v></c:pt>)");
    // The first input cuts a second series mid-value; the second drops the last 20 characters of a
    // valid part; the third holds a DOCTYPE; the fourth is empty; the fifth has 300 bare '<'
    // inside the plot area.
    const std::vector<std::string> damaged = {
        chart_space(bar_of(good + "<c:ser><c:val><c:numRef><c:numCache><c:pt idx=\"0\"><c:v>2")),
        chart_space(bar_of(good)).substr(0, chart_space(bar_of(good)).size() - 20),
        "<c:chartSpace><!DOCTYPE x><c:chart/></c:chartSpace>",
        "",
        "<c:chartSpace><c:chart><c:plotArea>" + std::string(300, '<') + "</c:chartSpace>",
    };
    for (const std::string& xml : damaged) {
        const ChartSpace chart = read_chart_space(xml);
        // Every input must return, with no more than the one plot and one series that came before
        // the damage.
        EXPECT_LE(chart.plots.size(), 1u);
        if (!chart.plots.empty()) EXPECT_LE(chart.plots[0].series.size(), 1u);
    }
    const ChartSpace first = read_chart_space(damaged[0]);
    ASSERT_EQ(first.plots.size(), 1u);
    ASSERT_EQ(first.plots[0].series.size(), 1u);
    // The complete first series survives intact even though the series after it was cut off.
    EXPECT_EQ(first.plots[0].series[0].values.values, (Values{1.0}));
}

}  // namespace
}  // namespace deckforge::chart
