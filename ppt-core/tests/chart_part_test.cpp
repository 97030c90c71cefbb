/*
 * Drives parse_chart_part and chart_tables on chart XML built by small string helpers, checking
 * the extracted title and the text tables that sum up each chart's series. The helpers nest:
 * points writes a point cache, str_ref and num_ref wrap it as references, series places a name,
 * categories and values inside a c:ser, plot wraps series in a plot element next to a category
 * axis, and chart_space adds the outer elements. A final test builds a Chart directly to check
 * that table size stays bounded.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "chart_part.hpp"
#include "chart_table.hpp"

namespace deckforge {
namespace {

// The date1904 and txPr siblings around c:chart are elements the parser has to pass over without
// effect on the result.
std::string chart_space(std::string_view chart) {
    return R"(<c:chartSpace xmlns:c="urn:c" xmlns:a="urn:a" xmlns:r="urn:r"><c:date1904 val="0"/><c:chart>)" +
           std::string(chart) + "</c:chart><c:txPr/></c:chartSpace>";
}

std::string plot(std::string_view kind, std::string_view series) {
    // The category axis carries its own rich title "Axis" inside the plot area, so every case also
    // confirms that an axis title never becomes the chart title.
    return "<c:plotArea><c:layout/><c:" + std::string(kind) + "><c:barDir val=\"col\"/>" + std::string(series) +
           "<c:axId val=\"1\"/></c:" + std::string(kind) + "><c:catAx><c:axId val=\"1\"/><c:title><c:tx><c:rich>"
           "<a:p><a:r><a:t>Axis</a:t></a:r></a:p></c:rich></c:tx></c:title></c:catAx></c:plotArea>";
}

// A cache of points: pts given as (idx, text); the idx is written verbatim.
std::string points(std::vector<std::pair<std::string, std::string>> pts) {
    // ptCount is the number of pairs, not the highest index plus one: {"0", "5"}, {"3", "8"} gives
    // a count of 2 while the indices reach 3.
    std::string out = "<c:ptCount val=\"" + std::to_string(pts.size()) + "\"/>";
    for (const auto& [idx, text] : pts) out += "<c:pt idx=\"" + idx + "\"><c:v>" + text + "</c:v></c:pt>";
    return out;
}

std::string str_ref(std::string_view formula, std::vector<std::pair<std::string, std::string>> pts) {
    return "<c:strRef><c:f>" + std::string(formula) + "</c:f><c:strCache>" + points(std::move(pts)) +
           "</c:strCache></c:strRef>";
}

std::string num_ref(std::vector<std::pair<std::string, std::string>> pts) {
    return "<c:numRef><c:f>Sheet1!$B$2:$B$9</c:f><c:numCache><c:formatCode>General</c:formatCode>" +
           points(std::move(pts)) + "</c:numCache></c:numRef>";
}

std::string series(std::string_view name, std::string_view categories, std::string_view values,
                   std::string_view category_tag = "cat", std::string_view value_tag = "val") {
    std::string out = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>";
    // An empty name leaves out c:tx entirely, which the literals case uses to get an empty column
    // header.
    if (!name.empty()) out += "<c:tx>" + str_ref("Sheet1!$B$1", {{"0", std::string(name)}}) + "</c:tx>";
    out += "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>";
    // Empty categories or values omit their element, so a series without categories exercises the
    // numbering fallback.
    if (!categories.empty()) {
        // category_tag and value_tag let scatter series write xVal and yVal in place of cat and
        // val.
        out += "<c:" + std::string(category_tag) + ">" + std::string(categories) + "</c:" + std::string(category_tag) + ">";
    }
    if (!values.empty()) {
        out += "<c:" + std::string(value_tag) + ">" + std::string(values) + "</c:" + std::string(value_tag) + ">";
    }
    return out + "<c:smooth val=\"0\"/></c:ser>";
}

// Two category labels at indices 0 and 1, so a series whose values cover only index 0 still yields
// a Q2 row with an empty value cell.
const std::string kQuarters = str_ref("Sheet1!$A$2:$A$3", {{"0", "Q1"}, {"1", "Q2"}});

using Tables = std::vector<TextTable>;

TEST(ChartPart, TitlesAndTables) {
    struct Case {
        const char* name;
        std::string xml;
        std::optional<std::string> title;
        Tables tables;
    };
    const std::string rich_title = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Sales </a:t></a:r>"
                                   "<a:r><a:t>&amp; cost</a:t></a:r></a:p><a:p><a:r><a:t>2024</a:t></a:r></a:p>"
                                   "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    // In the first case the runs "Sales " and "&amp; cost" join with no separator and the two
    // paragraphs join with a newline, giving "Sales & cost\n2024"; each table's header row starts
    // with "Category" and has one column per series name.
    const Case cases[] = {
        {"bar chart: rich title, shared categories, two series",
         chart_space(rich_title + "<c:autoTitleDeleted val=\"0\"/>" +
                     plot("barChart", series("Sales", kQuarters, num_ref({{"0", "4.3"}, {"1", "2.5"}})) +
                                          series("Cost", kQuarters, num_ref({{"0", "2.4"}, {"1", "4.4"}})))),
         "Sales & cost\n2024",
         {{{"Category", "Sales", "Cost"}, {"Q1", "4.3", "2.4"}, {"Q2", "2.5", "4.4"}}}},
        {"title from a cached reference",
         chart_space("<c:title><c:tx>" + str_ref("Sheet1!$C$1", {{"0", "Cached"}}) + "</c:tx></c:title>" +
                     plot("lineChart", series("S", kQuarters, num_ref({{"0", "1"}})))),
         "Cached",
         {{{"Category", "S"}, {"Q1", "1"}, {"Q2", ""}}}},
        {"an empty title shows the lone series' name",
         chart_space("<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>" +
                     plot("pieChart", series("Share", kQuarters, num_ref({{"0", "60"}, {"1", "40"}})))),
         "Share",
         {{{"Category", "Share"}, {"Q1", "60"}, {"Q2", "40"}}}},
        {"no title element, no title",
         chart_space(plot("pieChart", series("Share", kQuarters, num_ref({{"0", "60"}})))),
         std::nullopt,
         {{{"Category", "Share"}, {"Q1", "60"}, {"Q2", ""}}}},
        {"a deleted title stays deleted",
         chart_space("<c:title/><c:autoTitleDeleted val=\"1\"/>" +
                     plot("areaChart", series("A", kQuarters, num_ref({{"0", "1"}})))),
         std::nullopt,
         {{{"Category", "A"}, {"Q1", "1"}, {"Q2", ""}}}},
        {"scatter: x and y values, each series its own x",
         chart_space(plot("scatterChart",
                          series("Up", num_ref({{"0", "0.5"}, {"1", "1.5"}}), num_ref({{"0", "10"}, {"1", "20"}}),
                                 "xVal", "yVal") +
                              series("Down", num_ref({{"0", "0.5"}, {"1", "2.5"}}), num_ref({{"0", "9"}, {"1", "3"}}),
                                     "xVal", "yVal"))),
         std::nullopt,
         {{{"Category", "Up"}, {"0.5", "10"}, {"1.5", "20"}}, {{"Category", "Down"}, {"0.5", "9"}, {"2.5", "3"}}}},
        {"multi-level categories: outer labels once, where they start",
         chart_space(plot("barChart",
                          series("V",
                                 "<c:multiLvlStrRef><c:f>x</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
                                 "<c:lvl>" + points({{"0", "Jan"}, {"1", "Feb"}, {"2", "Jan"}}) + "</c:lvl>"
                                 "<c:lvl>" + points({{"0", "East"}, {"2", "West"}}) + "</c:lvl>"
                                 "</c:multiLvlStrCache></c:multiLvlStrRef>",
                                 num_ref({{"0", "1"}, {"1", "2"}, {"2", "3"}})))),
         std::nullopt,
         {{{"", "Category", "V"}, {"East", "Jan", "1"}, {"", "Feb", "2"}, {"West", "Jan", "3"}}}},
        {"literals, sparse and unordered points, bad indices dropped",
         chart_space(plot("barChart",
                          series("", "<c:strLit>" + points({{"2", "c"}, {"0", "a"}, {"x", "bad"}}) + "</c:strLit>",
                                 "<c:numLit>" + points({{"2", "30"}, {"-1", "bad"}}) + "</c:numLit>"))),
         std::nullopt,
         {{{"Category", ""}, {"a", ""}, {"c", "30"}}}},
        {"no categories: numbered from 1",
         chart_space(plot("barChart", series("N", "", num_ref({{"0", "5"}, {"3", "8"}})))),
         std::nullopt,
         {{{"Category", "N"}, {"1", "5"}, {"4", "8"}}}},
        {"a name from several cached cells; formulas are not text",
         chart_space(plot("barChart", "<c:ser><c:tx>" + str_ref("Sheet1!$B$1:$C$1", {{"0", "North"}, {"1", "2024"}}) +
                                          "</c:tx><c:val>" + num_ref({{"0", "1"}}) + "</c:val></c:ser>")),
         std::nullopt,
         {{{"Category", "North 2024"}, {"1", "1"}}}},
        {"a literal name", chart_space(plot("barChart", "<c:ser><c:tx><c:v>Literal</c:v></c:tx></c:ser>")),
         std::nullopt,
         {{{"Category", "Literal"}}}},
        {"extension lists are skipped",
         chart_space(plot("barChart", series("Kept", kQuarters, num_ref({{"0", "1"}})) +
                                          "<c:extLst><c:ext><c15:filteredBarSeries><c:ser><c:tx><c:v>Hidden</c:v>"
                                          "</c:tx></c:ser></c15:filteredBarSeries></c:ext></c:extLst>")),
         std::nullopt,
         {{{"Category", "Kept"}, {"Q1", "1"}, {"Q2", ""}}}},
        {"truncated part keeps the completed series",
         "<c:chartSpace><c:chart><c:plotArea><c:barChart>" + series("Done", "", num_ref({{"0", "1"}})) +
             "<c:ser><c:tx><c:v>Cut",
         std::nullopt,
         {{{"Category", "Done"}, {"1", "1"}}}},
        {"not a chart", "<p:sld><p:cSld/></p:sld>", std::nullopt, {}},
        {"not XML", "\x01\x02 garbage <<<", std::nullopt, {}},
    };
    // Rows follow the union of point indices present: with no categories, values at 0 and 3 give
    // rows "1" and "4" and nothing for 1 or 2; literal categories at 2 and 0 with a value at 2
    // come out in index order as "a" then "c", with the bad indices "x" and "-1" dropped.
    for (const auto& c : cases) {
        // Foreign or damaged input must still return a Chart; the truncated case keeps the
        // finished "Done" series and drops the one cut mid-name.
        const Chart chart = parse_chart_part(c.xml);
        // A cached reference gives its text, an empty c:title with autoTitleDeleted val="0" falls
        // back to the lone series' name, and a missing title or autoTitleDeleted val="1" gives
        // none.
        EXPECT_EQ(chart.title, c.title) << c.name;
        // Scatter series get one table each with their x values in the Category column;
        // multi-level categories add an unnamed leading column for the outer level, filled only
        // where each outer label begins; a name built from two cached cells joins them with a
        // space; series inside extLst are not read.
        EXPECT_EQ(chart_tables(chart), c.tables) << c.name;
    }
}

// A few hundred bytes can name far-apart indices in many series; the table
// stays bounded whatever the indices.
TEST(ChartPart, TableSizeIsBounded) {
    Chart chart;
    // Each of the 2000 series holds one value at index i * 1000003, so the indices span close to
    // two billion; a row per possible index would be far too large.
    for (std::uint32_t i = 0; i < 2000; ++i) {
        ChartSeries series;
        series.values.push_back({i * 1000003u, "1"});
        chart.series.push_back(std::move(series));
    }
    const auto tables = chart_tables(chart);
    ASSERT_EQ(tables.size(), 1u);
    // One column per series plus the Category column: 2000 + 1 = 2001.
    EXPECT_EQ(tables[0].front().size(), 2001u);
    // 1 << 18 is 262144 cells, so with 2001 columns at most 131 rows fit.
    EXPECT_LE(tables[0].size() * tables[0].front().size(), std::size_t{1} << 18);
    // With no categories, index 0 is the first row and is labelled "1", holding series 0's value
    // "1".
    EXPECT_EQ(tables[0][1][0], "1");
    EXPECT_EQ(tables[0][1][1], "1");
}

}  // namespace
}  // namespace deckforge
