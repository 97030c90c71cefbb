#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "chart/chart_canvas.hpp"
#include "chart/chart_render.hpp"
#include "ppt-core/chart.hpp"
#include "render_fixture.hpp"

namespace deckforge::render {
namespace {

using testing::items_of;

std::string numbers(const std::vector<std::string>& values) {
    std::string out = "<c:numRef><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" +
                      std::to_string(values.size()) + "\"/>";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
    }
    return out + "</c:numCache></c:numRef>";
}

std::string series(int index, const std::vector<std::string>& values) {
    return "<c:ser><c:idx val=\"" + std::to_string(index) + "\"/><c:order val=\"" + std::to_string(index) +
           "\"/><c:tx><c:strRef><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Series " +
           std::to_string(index + 1) + "</c:v></c:pt></c:strCache></c:strRef></c:tx>"
           "<c:cat><c:strRef><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>Alpha</c:v></c:pt>"
           "<c:pt idx=\"1\"><c:v>Beta</c:v></c:pt><c:pt idx=\"2\"><c:v>Gamma</c:v></c:pt></c:strCache></c:strRef></c:cat>"
           "<c:val>" + numbers(values) + "</c:val></c:ser>";
}

std::string chart_xml(const std::string& plot, const std::string& extra = "") {
    return R"(<c:chartSpace xmlns:c="urn:c" xmlns:a="urn:a"><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p>)"
           R"(<a:r><a:t>Results</a:t></a:r></a:p></c:rich></c:tx><c:overlay val="0"/></c:title><c:plotArea>)" +
           plot +
           R"(<c:catAx><c:axId val="-5"/><c:delete val="0"/><c:axPos val="b"/><c:crossAx val="7"/></c:catAx>)"
           R"(<c:valAx><c:axId val="7"/><c:delete val="0"/><c:axPos val="l"/><c:majorGridlines/>)"
           R"(<c:numFmt formatCode="General" sourceLinked="1"/><c:crossAx val="-5"/></c:valAx></c:plotArea>)"
           R"(<c:legend><c:legendPos val="r"/></c:legend></c:chart>)" + extra + "</c:chartSpace>";
}

std::string bar_plot(const std::string& series_xml, const std::string& grouping = "clustered") {
    return "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"" + grouping + "\"/>" + series_xml +
           "<c:gapWidth val=\"100\"/><c:axId val=\"-5\"/><c:axId val=\"7\"/></c:barChart>";
}

Theme accent_theme() {
    Theme theme;
    theme.color_scheme[4] = RgbColor{0x44, 0x72, 0xC4};  // accent1
    theme.color_scheme[5] = RgbColor{0xED, 0x7D, 0x31};  // accent2
    theme.minor_font.latin = "Liberation Sans";
    return theme;
}

class ChartRender : public testing::RenderTest {
protected:
    bool render(const std::string& xml) {
        chart_ = deckforge::chart::read_chart_space(xml);
        const ChartScene scene{&chart_, ColorMap{}, &theme_};
        return render_chart(context(), state, scene, PlacedBox{50, 50, 550, 350}, 1.0, items_);
    }

    // The paths drawn inside the plot's clip, where bars, lines and slices go.
    std::vector<const typeset::draw::Path*> plotted() const {
        std::vector<const typeset::draw::Path*> out;
        for (const auto* group : items_of<typeset::draw::Group>(items_)) {
            for (const auto* path : items_of<typeset::draw::Path>(group->children)) out.push_back(path);
        }
        return out;
    }

    // Every text item, groups included, each followed by '|'; words are
    // items of their own, so "Series 1" is "Series| |1|".
    static void collect_text(const Items& items, std::string& text) {
        for (const auto* item : items_of<typeset::draw::Text>(items)) text += item->text + "|";
        for (const auto* group : items_of<typeset::draw::Group>(items)) collect_text(group->children, text);
    }
    std::string all_text() const {
        std::string text;
        collect_text(items_, text);
        return text;
    }

    std::vector<std::string> degradation_tags() const {
        std::vector<std::string> tags;
        for (const auto& degradation : state.degradations) {
            if (const auto* feature = std::get_if<typeset::degrade::FeatureDegraded>(&degradation.payload)) {
                tags.push_back(feature->tag);
            }
        }
        return tags;
    }

    Theme theme_ = accent_theme();
    deckforge::chart::ChartSpace chart_;
    Items items_;
};

TEST_F(ChartRender, ClusteredColumnsTakeTheAccentsAndShowTheirText) {
    ASSERT_TRUE(render(chart_xml(bar_plot(series(0, {"12", "25", "37"}) + series(1, {"20", "14", "9"})))));
    const auto bars = plotted();
    ASSERT_EQ(bars.size(), 6u);
    const typeset::PageRgb accent1{0x44 / 255.0, 0x72 / 255.0, 0xC4 / 255.0};
    const typeset::PageRgb accent2{0xED / 255.0, 0x7D / 255.0, 0x31 / 255.0};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        ASSERT_TRUE(bars[i]->fill);
        EXPECT_EQ(bars[i]->fill->color, i < 3 ? accent1 : accent2) << i;
    }
    // Taller values stand taller: bar tops in y, the page growing down.
    auto top = [](const typeset::draw::Path* path) { return std::get<typeset::seg::MoveTo>(path->segments[0]).y; };
    EXPECT_LT(top(bars[2]), top(bars[1]));
    EXPECT_LT(top(bars[1]), top(bars[0]));
    const std::string text = all_text();
    for (const char* word : {"Results", "Alpha", "Beta", "Gamma", "Series| |1", "Series| |2", "0", "40"}) {
        EXPECT_NE(text.find(std::string(word) + "|"), std::string::npos) << word << " in " << text;
    }
    EXPECT_TRUE(state.degradations.empty());
}

TEST_F(ChartRender, HorizontalBarsCarryTheirLabelsAndAxisTitles) {
    std::string xml = chart_xml("<c:barChart><c:barDir val=\"bar\"/>" + series(0, {"12", "25", "37"}) +
                                "<c:dLbls><c:showVal val=\"1\"/></c:dLbls><c:axId val=\"-5\"/><c:axId val=\"7\"/></c:barChart>");
    const std::string title = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Region</a:t></a:r></a:p></c:rich></c:tx></c:title>";
    xml.replace(xml.find("<c:axPos val=\"b\"/>"), 18, "<c:axPos val=\"l\"/>" + title);
    xml.replace(xml.find("<c:axPos val=\"l\"/><c:majorGridlines/>"), 18, "<c:axPos val=\"b\"/>");
    ASSERT_TRUE(render(xml));
    const std::string text = all_text();
    for (const char* word : {"12", "25", "37", "Region", "Alpha", "Gamma"}) {
        EXPECT_NE(text.find(std::string(word) + "|"), std::string::npos) << word << " in " << text;
    }
    // Everything stays on the chart: labels beside their bars, the turned
    // title beside the axis.
    for (const auto* item : items_of<typeset::draw::Text>(items_)) {
        EXPECT_GT(item->x, 40.0) << item->text;
        EXPECT_LT(item->x, 560.0) << item->text;
    }
    for (const auto* group : items_of<typeset::draw::Group>(items_)) {
        if (!group->transform) continue;
        EXPECT_LT(std::abs(group->transform->e), 1000.0);
        EXPECT_LT(std::abs(group->transform->f), 1000.0);
    }
}

TEST_F(ChartRender, PercentStacksFillTheAxis) {
    ASSERT_TRUE(render(chart_xml(bar_plot(series(0, {"1", "3", "5"}) + series(1, {"3", "1", "5"}), "percentStacked"))));
    const auto bars = plotted();
    ASSERT_EQ(bars.size(), 6u);
    // A bar's outline runs from its top-left corner; its third point is bottom-right.
    auto top = [](const typeset::draw::Path* path) { return std::get<typeset::seg::MoveTo>(path->segments[0]).y; };
    auto bottom = [](const typeset::draw::Path* path) { return std::get<typeset::seg::LineTo>(path->segments[2]).y; };
    for (std::size_t i = 0; i < 3; ++i) {
        // The second series stands on the first, and together they reach
        // from 0 % to 100 % whatever the category's total.
        EXPECT_NEAR(bottom(bars[i + 3]), top(bars[i]), 1e-9);
        EXPECT_NEAR(bottom(bars[i]), bottom(bars[0]), 1e-9);
        EXPECT_NEAR(top(bars[i + 3]), top(bars[3]), 1e-9);
    }
    EXPECT_LT(top(bars[3]), bottom(bars[0]));
    EXPECT_NE(all_text().find("100%|"), std::string::npos);
}

TEST_F(ChartRender, TypesNotDrawnLeaveTheBoxAndNameThemselves) {
    EXPECT_FALSE(render(chart_xml("<c:stockChart>" + series(0, {"1", "2", "3"}) + "</c:stockChart>")));
    EXPECT_TRUE(items_.empty());
    EXPECT_EQ(degradation_tags(), std::vector<std::string>{"chart-stock"});
}

TEST_F(ChartRender, ThreeDimensionalBarsAreDrawnFlatOnce) {
    const std::string bars = "<c:bar3DChart><c:barDir val=\"col\"/>" + series(0, {"1", "2", "3"}) +
                             "<c:axId val=\"-5\"/><c:axId val=\"7\"/></c:bar3DChart>";
    ASSERT_TRUE(render(chart_xml(bars)));
    ASSERT_TRUE(render(chart_xml(bars)));
    EXPECT_EQ(plotted().size(), 6u);
    EXPECT_EQ(degradation_tags(), std::vector<std::string>{"chart-3d"});
}

TEST_F(ChartRender, DamagedAndHugeDataIsBoundedWithOneReport) {
    // Past the drawing budget, which stops the drawing, not the export.
    std::vector<std::string> many(8192, "7");
    many[5] = "oops";
    std::string all;
    for (int i = 0; i < 16; ++i) all += series(i, many);
    ASSERT_TRUE(render(chart_xml(bar_plot(all))));
    EXPECT_EQ(plotted().size(), chart::max_drawn_points);
    EXPECT_EQ(degradation_tags(), std::vector<std::string>{"chart-data"});
}

TEST_F(ChartRender, LegendKeepsTheEntriesThatFit) {
    std::string categories = "<c:cat><c:strRef><c:strCache><c:ptCount val=\"300\"/>";
    std::vector<std::string> values;
    for (int i = 0; i < 300; ++i) {
        categories += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>P" + std::to_string(i) + "</c:v></c:pt>";
        values.push_back("1");
    }
    categories += "</c:strCache></c:strRef></c:cat>";
    const std::string pie = "<c:pieChart><c:varyColors val=\"1\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" +
                            categories + "<c:val>" + numbers(values) + "</c:val></c:ser></c:pieChart>";
    ASSERT_TRUE(render(chart_xml(pie)));
    std::size_t shown = 0;
    for (const auto* text : items_of<typeset::draw::Text>(items_)) {
        if (text->text.starts_with("P")) ++shown;
    }
    // A 300-pt-high chart lists a dozen or so 10-pt entries, from the first.
    EXPECT_GT(shown, 5u);
    EXPECT_LT(shown, 40u);
    EXPECT_NE(all_text().find("P0|"), std::string::npos);
    EXPECT_TRUE(state.degradations.empty());
}

TEST_F(ChartRender, DateCategoriesTakeTheAxisFormatAndLabelsCanBeDeleted) {
    const std::string dates =
        "<c:cat><c:numRef><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/>"
        "<c:pt idx=\"0\"><c:v>45292</c:v></c:pt><c:pt idx=\"1\"><c:v>45323</c:v></c:pt></c:numCache></c:numRef></c:cat>";
    const std::string line = "<c:lineChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + dates + "<c:val>" +
                             numbers({"1234.5", "987.25"}) +
                             "</c:val></c:ser><c:dLbls><c:dLbl><c:idx val=\"1\"/><c:delete val=\"1\"/></c:dLbl>"
                             "<c:numFmt formatCode=\"#,##0.0\" sourceLinked=\"0\"/><c:showVal val=\"1\"/></c:dLbls>"
                             "<c:axId val=\"-5\"/><c:axId val=\"7\"/></c:lineChart>";
    std::string xml = chart_xml(line);
    xml.replace(xml.find("<c:axPos val=\"b\"/>"), 18, "<c:axPos val=\"b\"/><c:numFmt formatCode=\"mmm-yy\" sourceLinked=\"0\"/>");
    ASSERT_TRUE(render(xml));
    const std::string text = all_text();
    for (const char* word : {"Jan-24|", "Feb-24|", "1,234.5|"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    }
    EXPECT_EQ(text.find("987"), std::string::npos) << text;
}

TEST_F(ChartRender, PieSlicesShareTheCircle) {
    const std::string pie = "<c:pieChart><c:varyColors val=\"1\"/>" + series(0, {"1", "1", "2"}) +
                            "<c:firstSliceAng val=\"0\"/></c:pieChart>";
    ASSERT_TRUE(render(chart_xml(pie)));
    // No axes: the slices are drawn straight into the chart, each from the centre.
    std::vector<const typeset::draw::Path*> slices;
    for (const auto* path : items_of<typeset::draw::Path>(items_)) {
        if (path->segments.size() > 3 && std::holds_alternative<typeset::seg::CurveTo>(path->segments[2])) {
            slices.push_back(path);
        }
    }
    ASSERT_EQ(slices.size(), 3u);
    const auto centre = std::get<typeset::seg::MoveTo>(slices[0]->segments[0]);
    for (const auto* slice : slices) EXPECT_EQ(std::get<typeset::seg::MoveTo>(slice->segments[0]), centre);
    // The first slice starts at 12 o'clock, straight above the centre.
    EXPECT_NEAR(std::get<typeset::seg::LineTo>(slices[0]->segments[1]).x, centre.x, 1e-9);
    EXPECT_LT(std::get<typeset::seg::LineTo>(slices[0]->segments[1]).y, centre.y);
}

}  // namespace
}  // namespace deckforge::render
