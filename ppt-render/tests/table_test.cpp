#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "paragraphs.hpp"
#include "pdf-typeset/flow.hpp"
#include "render_fixture.hpp"
#include "shape_renderers.hpp"

namespace deckforge::render {
namespace {

using testing::emu;
using testing::frame_pt;
using testing::items_of;
using testing::paragraph;
using testing::text_run;
using typeset::draw::Path;

const typeset::Degradation table_style{typeset::degrade::FeatureDegraded{
    "table-style", "tableStyleId 既不在 tableStyles.xml 中也非内置样式;仅绘制直接填充 / 边框"}};
const typeset::Degradation table_grid{typeset::degrade::FeatureDegraded{
    "table-grid", "tblGrid 列宽缺失;按最大行格数等分表宽降级"}};

ResolvedColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, std::nullopt}; }

// A cell without margins, filled so that its box shows in the items.
ResolvedCell filled(std::vector<ResolvedParagraph> paragraphs = {}) {
    ResolvedCell cell;
    cell.paragraphs = std::move(paragraphs);
    cell.margin_left = cell.margin_right = cell.margin_top = cell.margin_bottom = 0;
    cell.fill = SolidColor{rgb(0, 128, 255)};
    return cell;
}

// Text exactly `lines` x `advance` points tall.
std::vector<ResolvedParagraph> lines_tall(int lines, float advance) {
    std::string text = "line";
    for (int i = 1; i < lines; ++i) text += "\nline";
    ResolvedParagraph properties;
    properties.line_spacing = PointSpacing{advance};
    return {paragraph({text_run(text)}, properties)};
}

ResolvedRow row(std::vector<ResolvedCell> cells, std::optional<double> height = std::nullopt) {
    ResolvedRow out;
    out.cells = std::move(cells);
    if (height) out.height = emu(*height);
    return out;
}

ResolvedTable table_at(double x, double y, double width, double height, std::vector<ResolvedRow> rows,
                       std::vector<double> grid = {}) {
    ResolvedTable table;
    table.transform = frame_pt(x, y, width, height);
    table.rows = std::move(rows);
    for (double column : grid) table.col_widths.push_back(emu(column));
    return table;
}

struct Box {
    double x, y, w, h;
    friend bool operator==(const Box&, const Box&) = default;
};

void PrintTo(const Box& box, std::ostream* out) {
    *out << "(" << box.x << ", " << box.y << ", " << box.w << ", " << box.h << ")";
}

// The boxes of the filled rectangles, in drawing order.
std::vector<Box> fill_boxes(const Items& items) {
    std::vector<Box> out;
    for (const Path* path : items_of<Path>(items)) {
        if (!path->fill || path->segments.size() < 3) continue;
        const auto& from = std::get<typeset::seg::MoveTo>(path->segments[0]);
        const auto& to = std::get<typeset::seg::LineTo>(path->segments[2]);
        out.push_back({from.x, from.y, to.x - from.x, to.y - from.y});
    }
    return out;
}

ResolvedBorder pen(ResolvedLine line, std::uint8_t precedence = 0) { return {line, precedence}; }

// A border: a stroked path from one point to another.
const Path* border_path(const typeset::DrawItem& item) {
    const auto* path = std::get_if<Path>(&item.value);
    if (path == nullptr || path->fill || !path->stroke || path->segments.size() != 2) return nullptr;
    return path;
}

// The borders as lines, in drawing order.
std::vector<typeset::draw::Line> lines_of(const Items& items) {
    std::vector<typeset::draw::Line> lines;
    for (const typeset::DrawItem& item : items) {
        const Path* path = border_path(item);
        if (path == nullptr) continue;
        const auto& from = std::get<typeset::seg::MoveTo>(path->segments[0]);
        const auto& to = std::get<typeset::seg::LineTo>(path->segments[1]);
        lines.push_back({from.x, from.y, to.x, to.y, path->stroke->color, path->stroke->width});
    }
    return lines;
}

class Table : public testing::RenderTest {
protected:
    Items render(const ResolvedTable& table, const Placement& placement = {}) {
        Items items;
        render_table(context(), state, table, placement, items);
        return items;
    }
};

TEST_F(Table, ColumnsShareTheFrameWidth) {
    struct Case {
        const char* name;
        std::vector<double> grid;
        std::size_t cells;
        std::vector<Box> expected;
        bool grid_degraded;
    };
    const Case cases[] = {
        {"grid twice the frame", {200, 200}, 2, {{10, 20, 100, 100}, {110, 20, 100, 100}}, false},
        {"proportional", {100, 300}, 2, {{10, 20, 50, 100}, {60, 20, 150, 100}}, false},
        {"zero grid sum", {0, 0}, 2, {{10, 20, 100, 100}, {110, 20, 100, 100}}, false},
        {"cells past the grid are dropped", {100}, 2, {{10, 20, 200, 100}}, false},
        {"no grid: largest row", {}, 4, {{10, 20, 50, 50}, {60, 20, 50, 50}, {110, 20, 50, 50}, {160, 20, 50, 50}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.degradations.clear();
        std::vector<ResolvedRow> rows = {row(std::vector<ResolvedCell>(c.cells, filled()))};
        // Without a grid, a shorter second row sets nothing.
        if (c.grid.empty()) rows.push_back(row({filled(), filled(), ResolvedCell{}}));
        const std::vector<Box> boxes = fill_boxes(render(table_at(10, 20, 200, 100, rows, c.grid)));
        const std::vector<Box> first_row(boxes.begin(), boxes.begin() + std::min(boxes.size(), c.expected.size()));
        EXPECT_EQ(first_row, c.expected);
        EXPECT_EQ(state.degradations,
                  c.grid_degraded ? std::vector<typeset::Degradation>{table_grid} : std::vector<typeset::Degradation>{});
    }
}

TEST_F(Table, RowHeights) {
    struct Case {
        const char* name;
        std::vector<ResolvedRow> rows;
        std::vector<Box> expected;
    };
    const Case cases[] = {
        {"stored heights share the frame height", {row({filled()}, 10), row({filled()}, 30)},
         {{0, 0, 100, 25}, {0, 25, 100, 75}}},
        {"a missing height divides equally", {row({filled()}, 10), row({filled()})},
         {{0, 0, 100, 50}, {0, 50, 100, 50}}},
        {"no heights divide equally, then text grows its row", {row({filled(lines_tall(4, 30))}), row({filled()})},
         {{0, 0, 100, 120}, {0, 120, 100, 50}}},
        // Margins count towards the requirement.
        {"text plus margins", {row({[] {
             ResolvedCell cell = filled(lines_tall(2, 30));
             cell.margin_top = cell.margin_bottom = emu(5);
             return cell;
         }()}, 50), row({filled()}, 50)},
         {{0, 0, 100, 70}, {0, 70, 100, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill_boxes(render(table_at(0, 0, 100, 100, c.rows, {100}))), c.expected);
    }
}

TEST_F(Table, RowSpanShortfallIsSpreadOverItsRows) {
    ResolvedCell spanning = filled(lines_tall(4, 25));
    spanning.row_span = 2;
    ResolvedCell covered;
    covered.merged = true;
    const ResolvedTable table = table_at(0, 0, 200, 60,
                                         {row({spanning, filled()}, 30), row({covered, filled()}, 30)}, {100, 100});
    EXPECT_EQ(fill_boxes(render(table)),
              (std::vector<Box>{{0, 0, 100, 100}, {100, 0, 100, 50}, {100, 50, 100, 50}}));
}

TEST_F(Table, MergedCellsDrawNothingAndSpansCoverTheirColumns) {
    ResolvedCell wide = filled();
    wide.col_span = 2;
    ResolvedCell covered = filled({paragraph({text_run("hidden")})});
    covered.merged = true;
    ResolvedCell too_wide = filled();
    too_wide.col_span = 5;
    const ResolvedTable table = table_at(0, 0, 300, 100,
                                         {row({wide, covered, filled()}), row({filled(), too_wide})}, {100, 100, 100});
    const Items items = render(table);
    EXPECT_EQ(fill_boxes(items),
              (std::vector<Box>{{0, 0, 200, 50}, {200, 0, 100, 50}, {0, 50, 100, 50}, {100, 50, 200, 50}}));
    EXPECT_TRUE(items_of<typeset::draw::Text>(items).empty());
}

TEST_F(Table, BordersInOrderWithDefaultsAndUnscaledWidths) {
    ResolvedCell cell;
    cell.border_top = pen({emu(2), LineDash::Solid, rgb(255, 0, 0)});
    cell.border_bottom = pen({});
    cell.border_left = pen({});
    cell.border_right = pen({std::nullopt, LineDash::Solid, rgb(0, 0, 255)});
    const Items items = render(table_at(10, 10, 100, 50, {row({cell})}, {100}), Placement{2.0, 1.0, 1.0});

    const typeset::PageRgb black{0, 0, 0};
    const std::vector<typeset::draw::Line> expected = {
        {21, 21, 221, 21, {1, 0, 0}, 2.0},
        {21, 121, 221, 121, black, 0.75},
        {21, 21, 21, 121, black, 0.75},
        {221, 21, 221, 121, {0, 0, 1}, 0.75},
    };
    EXPECT_EQ(lines_of(items), expected);
    EXPECT_EQ(items.size(), 4u);
}

TEST_F(Table, BordersKeepTheirDashesAndBands) {
    ResolvedLine dashed{emu(2), LineDash::Dash, rgb(255, 0, 0)};
    ResolvedLine doubled{emu(6), LineDash::Solid, rgb(0, 0, 255)};
    doubled.compound = CompoundLine::Double;
    ResolvedCell cell;
    cell.border_top = pen(dashed);
    cell.border_bottom = pen(doubled);
    const Items items = render(table_at(0, 0, 100, 50, {row({cell})}, {100}));
    ASSERT_EQ(items.size(), 2u);
    const Path* top = border_path(items[0]);
    const Path* bottom = border_path(items[1]);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->stroke->dash, (std::vector<double>{8, 6}));
    EXPECT_TRUE(top->stroke->bands.empty());
    EXPECT_EQ(bottom->stroke->bands.size(), 4u);
    EXPECT_TRUE(bottom->stroke->dash.empty());
}

// Fills go under every border and text over them; where cells' borders
// meet, the one of higher precedence is drawn last and shows.
TEST_F(Table, FillsThenBordersByPrecedenceThenText) {
    ResolvedCell header = filled({paragraph({text_run("Head")})});
    header.border_bottom = pen({emu(3), LineDash::Solid, rgb(255, 255, 255)}, 4);
    header.border_tl_br = pen({emu(1), LineDash::Solid, rgb(255, 0, 0)}, 6);
    ResolvedCell body = filled();
    body.border_top = pen({emu(1), LineDash::Solid, rgb(0, 0, 0)}, 1);
    body.border_bl_tr = pen({emu(1), LineDash::Solid, rgb(0, 0, 255)}, 1);
    ResolvedTable table = table_at(0, 0, 100, 100, {row({header}, 50), row({body}, 50)}, {100});
    table.background = SolidColor{rgb(0, 255, 0)};
    const Items items = render(table);

    EXPECT_EQ(fill_boxes(items), (std::vector<Box>{{0, 0, 100, 100}, {0, 0, 100, 50}, {0, 50, 100, 50}}))
        << "the style's background, then each cell";
    const std::vector<typeset::draw::Line> expected = {
        {0, 50, 100, 50, {0, 0, 0}, 1.0},      // the body's top, lowest precedence
        {0, 100, 100, 50, {0, 0, 1}, 1.0},     // the body's rising diagonal
        {0, 50, 100, 50, {1, 1, 1}, 3.0},      // the header's bottom wins the shared edge
        {0, 0, 100, 50, {1, 0, 0}, 1.0},       // the header's own falling diagonal
    };
    EXPECT_EQ(lines_of(items), expected);
    std::size_t last_line = 0;
    std::size_t first_text = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (border_path(items[i]) != nullptr) last_line = i;
        if (std::holds_alternative<typeset::draw::Text>(items[i].value)) first_text = std::min(first_text, i);
    }
    EXPECT_LT(last_line, first_text);
}

TEST_F(Table, BorderlessFilledCellDrawsOnlyItsFillAndText) {
    const ResolvedTable table = table_at(0, 0, 200, 100, {row({filled({paragraph({text_run("A cell")})})})}, {200});
    const Items items = render(table);
    ASSERT_GE(items.size(), 2u);
    const auto& fill = std::get<Path>(items.front().value);
    ASSERT_TRUE(fill.fill);
    EXPECT_EQ(fill.fill->color, (typeset::PageRgb{0, 128 / 255.0, 1}));
    EXPECT_EQ(fill.fill->opacity, 1.0);
    EXPECT_EQ(fill.stroke, std::nullopt);
    EXPECT_EQ(fill_boxes(items), (std::vector<Box>{{0, 0, 200, 100}}));
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_TRUE(std::holds_alternative<typeset::draw::Text>(items[i].value)) << i;
    }
}

TEST_F(Table, CellTextSitsInsideTheMarginsWithTheCellAnchor) {
    ResolvedCell cell;
    cell.paragraphs = {paragraph({text_run("Centred")})};
    cell.anchor = TextAnchor::Middle;
    const Items items = render(table_at(0, 0, 200, 100, {row({cell})}, {200}));

    NumberCounters counters;
    typeset::TextFrame frame;
    frame.paragraphs = build_paragraphs(cell.paragraphs, counters);
    frame.x0 = 7.2;
    frame.y0 = 3.6;
    frame.x1 = 200 - 7.2;
    frame.y1 = 100 - 3.6;
    frame.anchor = typeset::Anchor::Middle;
    EXPECT_EQ(items, typeset::layout_frame(context(), frame));
}

TEST_F(Table, DegradationsAndEmptyTables) {
    struct Case {
        const char* name;
        ResolvedTable table;
        std::vector<typeset::Degradation> degradations;
        bool draws;
    };
    ResolvedTable styled = table_at(0, 0, 100, 100, {row({filled()})}, {100});
    styled.style_id = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";
    ResolvedTable styled_without_rows = styled;
    styled_without_rows.rows.clear();
    ResolvedTable applied = styled;
    applied.style_applied = true;
    ResolvedTable frameless = table_at(0, 0, 100, 100, {row({filled()})}, {100});
    frameless.transform = Transform{};
    const Case cases[] = {
        {"unknown style raises and still draws", styled, {table_style}, true},
        {"applied style raises nothing", applied, {}, true},
        {"style raises even without rows", styled_without_rows, {table_style}, false},
        {"no grid and no cells", table_at(0, 0, 100, 100, {row({}), row({})}), {}, false},
        {"no frame", frameless, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.degradations.clear();
        EXPECT_EQ(!render(c.table).empty(), c.draws);
        EXPECT_EQ(state.degradations, c.degradations);
    }
    // Every styled table raises its own record.
    state.degradations.clear();
    render(styled);
    render(styled);
    EXPECT_EQ(state.degradations.size(), 2u);
}

TEST_F(Table, ThousandByHundredCellsDrawEveryCellOnce) {
    std::vector<ResolvedRow> rows;
    rows.reserve(1000);
    for (int r = 0; r < 1000; ++r) {
        std::vector<ResolvedCell> cells(100, filled({paragraph({text_run("x", 8.0f)})}));
        rows.push_back(row(std::move(cells)));
    }
    const Items items = render(table_at(0, 0, 1000, 500, std::move(rows), std::vector<double>(100, 10)));
    EXPECT_EQ(items_of<Path>(items).size(), 100000u);
    EXPECT_EQ(items_of<typeset::draw::Text>(items).size(), 100000u);
}

}  // namespace
}  // namespace deckforge::render
