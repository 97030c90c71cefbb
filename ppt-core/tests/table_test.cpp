/*
 * Checks parse_table against small DrawingML table snippets, each placed inside a root element
 * that has a <next/> sibling after the table. Tests build XML, parse it through parse,
 * parse_table_xml, parse_cells or single_cell, and compare the resulting Table, TableRow or
 * TableCell fields with expected values, often from a table of cases. The sibling check ties
 * parsing to reader position: after parse_table returns, next_child must land on next, or else
 * report end or error. The error tests leave the root unclosed and check which rows and grid
 * columns survive a failure, and the last test checks the kMaxTableCells limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table.hpp"

namespace deckforge {
namespace {

// Pairs the parsed table with what the reader found after it, so one call checks both the content
// and how far the reader advanced.
struct Parsed {
    Table table;
    // What followed the table: the name of the next sibling element, or
    // "end" / "error" when there was none.
    std::string after;
};

// Parses the first element of `body` as a table, inside a root that holds a
// <next/> sibling after it, so the test sees whether the table was consumed
// exactly.
Parsed parse(std::string_view body, bool close_root = true) {
    // With close_root false neither <next/> nor </root> is appended, so the input ends exactly
    // where body does.
    const std::string xml = R"(<root xmlns:a="urn:a">)" + std::string(body) + (close_root ? "<next/></root>" : "");
    XmlReader reader(xml);
    // The first next() reaches the root, and next_child then steps to its first child, the element
    // parse_table is handed.
    reader.next();
    next_child(reader);
    Parsed parsed{parse_table(reader), {}};
    // If parse_table consumed exactly its own element, the next child is <next/>; any other name
    // means the table reader stopped early or read past its end.
    if (next_child(reader)) {
        parsed.after = reader.local_name();
    } else {
        // A false from next_child is split by failed(): a reader error gives error, a plain end of
        // children gives end.
        parsed.after = reader.failed() ? "error" : "end";
    }
    return parsed;
}

// Records a failure tagged with the input unless the reader ended on the <next/> sibling, but
// still returns the table so the caller's own checks run.
Table parse_table_xml(std::string_view body) {
    const Parsed parsed = parse(body);
    EXPECT_EQ(parsed.after, "next") << body;
    return parsed.table;
}

// A table of one row holding the given cells.
Table parse_cells(std::string_view cells) {
    // Fixes the row height at 1 so callers vary only the cells.
    return parse_table_xml("<a:tbl><a:tr h=\"1\">" + std::string(cells) + "</a:tr></a:tbl>");
}

// On any shape other than one row of one cell this records a failure and returns a default
// TableCell, so later comparisons fail instead of indexing out of range.
TableCell single_cell(std::string_view cell) {
    const Table table = parse_cells(cell);
    if (table.rows.size() != 1 || table.rows[0].cells.size() != 1) {
        ADD_FAILURE() << "expected one cell: " << cell;
        return {};
    }
    return table.rows[0].cells[0];
}

// Keeps one entry per paragraph, empty ones included, so the paragraph count and order are checked
// along with the text.
std::vector<std::string> paragraph_texts(const TableCell& cell) {
    std::vector<std::string> texts;
    for (const auto& paragraph : cell.paragraphs) {
        std::string text;
        for (const auto& run : paragraph.runs) text += run.text;
        texts.push_back(text);
    }
    return texts;
}

// Column widths: +12 reads as 12, the fraction 12.5 and the missing w both give 0, -7 is kept, and
// the non-gridCol child adds nothing, so five gridCol elements give five widths. The extLst inside
// a gridCol must be skipped without ending the grid.
TEST(Table, GridRowsAndStyle) {
    const Table table = parse_table_xml(
        "<a:tbl>"
        "<a:tblPr firstRow=\"1\" bandRow=\"1\"><a:noFill/><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"
        "</a:tableStyleId></a:tblPr>"
        "<a:tblGrid><a:gridCol w=\"3048000\"/><a:gridCol w=\"+12\"><a:extLst><a:ext uri=\"x\"/></a:extLst>"
        "</a:gridCol><a:gridCol w=\"12.5\"/><a:gridCol/><a:gridCol w=\"-7\"/><a:other w=\"99\"/></a:tblGrid>"
        "<a:tr h=\"370840\"><a:tc/><a:tc/></a:tr>"
        "<a:tr><a:tc/><a:extLst><a:ext><a:tc/></a:ext></a:extLst></a:tr>"
        "<a:tr/>"
        "</a:tbl>");
    EXPECT_EQ(table.style_id, "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}");
    // Only the two flags set to 1 become true; every absent flag stays false.
    EXPECT_TRUE(table.first_row && table.band_row);
    EXPECT_FALSE(table.last_row || table.first_col || table.last_col || table.band_col);
    EXPECT_EQ(table.col_widths, (std::vector<std::int64_t>{3048000, 12, 0, 0, -7}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].height, 370840);
    EXPECT_EQ(table.rows[0].cells.size(), 2u);
    // The second row has no h attribute, so its height is nullopt rather than 0.
    EXPECT_EQ(table.rows[1].height, std::nullopt);
    EXPECT_EQ(table.rows[1].cells.size(), 1u);  // a tc nested in an extension is not a cell
    EXPECT_TRUE(table.rows[2].cells.empty());
}

// Whole Table values are compared, with the aggregate order column widths, rows, then style id. An
// empty tableStyleId yields an empty string, unlike a missing one, which stays nullopt, and a tr
// inside extLst does not become a row.
TEST(Table, EmptyAndMinimalTables) {
    struct Case {
        const char* name;
        const char* xml;
        Table expected;
    };
    const Case cases[] = {
        {"empty element", "<a:tbl/>", {}},
        {"no grid, no rows", "<a:tbl><a:tblPr/></a:tbl>", {}},
        {"empty style id", "<a:tbl><a:tblPr><a:tableStyleId/></a:tblPr></a:tbl>", {{}, {}, ""}},
        {"unknown children skipped", "<a:tbl><a:extLst><a:tr h=\"5\"/></a:extLst><a:tblGrid/></a:tbl>", {}},
        {"row without cells", "<a:tbl><a:tr h=\"5\"></a:tr></a:tbl>", {{}, {TableRow{5, {}}}, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_table_xml(c.xml), c.expected) << c.name;
}

// Heights are signed 64-bit integers with an optional sign; a bare sign, empty text, a fraction,
// or 9223372036854775808, one past the int64 maximum, all leave the height unset instead of
// clamping or truncating.
TEST(Table, RowHeights) {
    struct Case {
        const char* attribute;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {" h=\"370840\"", 370840},
        {" h=\"+5\"", 5},
        {" h=\"-5\"", -5},
        {" h=\"0\"", 0},
        {" h=\"-\"", std::nullopt},
        {" h=\"\"", std::nullopt},
        {" h=\"12.5\"", std::nullopt},
        {" h=\"9223372036854775808\"", std::nullopt},
    };
    for (const auto& c : cases) {
        const Table table = parse_table_xml("<a:tbl><a:tr" + std::string(c.attribute) + "/></a:tbl>");
        ASSERT_EQ(table.rows.size(), 1u) << c.attribute;
        EXPECT_EQ(table.rows[0].height, c.expected) << c.attribute;
    }
}

// Spans are read as non-negative integers with an optional plus sign. Merge flags accept 1, On,
// TRUE and true, while 0, yes and false leave them clear, and merged is set when either hMerge or
// vMerge is.
TEST(Table, SpansAndMergeFlags) {
    struct Case {
        const char* attributes;
        std::int32_t col_span;
        std::int32_t row_span;
        bool merged;
    };
    // A negative span, a sign with no digits, a fraction, and 4294967296 (2^32, past 32 bits) all
    // fall back to the default of 1, while an explicit 0 is kept.
    const Case cases[] = {
        {"", 1, 1, false},
        {R"( gridSpan="2")", 2, 1, false},
        {R"( gridSpan="+3" rowSpan="4")", 3, 4, false},
        {R"( rowSpan="0")", 1, 0, false},
        {R"( gridSpan="x")", 1, 1, false},
        {R"( gridSpan="")", 1, 1, false},
        {R"( gridSpan="+")", 1, 1, false},
        {R"( gridSpan="-1")", 1, 1, false},
        {R"( gridSpan="2.0")", 1, 1, false},
        {R"( rowSpan="4294967296")", 1, 1, false},
        // Fits 32 unsigned bits but not the signed field: no negative spans.
        {R"( gridSpan="2147483648")", 1, 1, false},
        {R"( gridSpan="2147483647")", 2147483647, 1, false},
        {R"( hMerge="1")", 1, 1, true},
        {R"( hMerge="On")", 1, 1, true},
        {R"( hMerge="0")", 1, 1, false},
        {R"( hMerge="yes")", 1, 1, false},
        {R"( vMerge="TRUE")", 1, 1, true},
        {R"( vMerge="true")", 1, 1, true},
        {R"( vMerge="false")", 1, 1, false},
        {R"( hMerge="0" vMerge="1")", 1, 1, true},
        {R"( hMerge="1" vMerge="0")", 1, 1, true},
    };
    for (const auto& c : cases) {
        const TableCell cell = single_cell("<a:tc" + std::string(c.attributes) + "/>");
        EXPECT_EQ(cell.col_span, c.col_span) << c.attributes;
        EXPECT_EQ(cell.row_span, c.row_span) << c.attributes;
        EXPECT_EQ(cell.merged, c.merged) << c.attributes;
    }
}

// The covered cell stays its own entry with merged set and a span of 1, so a row's cells list
// mirrors the XML, not the grid.
TEST(Table, HorizontalSpanIsStoredAsLaidOut) {
    const Table table = parse_cells(R"(<a:tc gridSpan="2"><a:tcPr/></a:tc><a:tc hMerge="1"><a:tcPr/></a:tc>)");
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(table.rows[0].cells[0].col_span, 2);
    EXPECT_FALSE(table.rows[0].cells[0].merged);
    EXPECT_EQ(table.rows[0].cells[1].col_span, 1);
    EXPECT_TRUE(table.rows[0].cells[1].merged);
}

// Margins follow the same signed integer rules as row heights, and a leading space is also
// rejected. Anchor is kept as raw text, an empty one as an empty string, and tcPr children such as
// extLst and cell3D are skipped without losing the attributes.
TEST(Table, CellMarginsAndAnchor) {
    using Margin = std::optional<std::int64_t>;
    struct Case {
        const char* tc_pr;
        Margin left, right, top, bottom;
        std::optional<std::string> anchor;
    };
    const Case cases[] = {
        {"<a:tcPr/>", {}, {}, {}, {}, {}},
        {R"(<a:tcPr marL="91440" marR="+0" marT="-12" marB="7"/>)", 91440, 0, -12, 7, {}},
        {R"(<a:tcPr marL="12.5" marR="abc" marT="" marB="-"/>)", {}, {}, {}, {}, {}},
        {R"(<a:tcPr marL="9223372036854775808" marR=" 1"/>)", {}, {}, {}, {}, {}},
        {R"(<a:tcPr anchor="ctr"/>)", {}, {}, {}, {}, "ctr"},
        {R"(<a:tcPr anchor=""/>)", {}, {}, {}, {}, ""},
        {R"(<a:tcPr marT="5" anchor="b"><a:extLst/><a:cell3D/></a:tcPr>)", {}, {}, 5, {}, "b"},
    };
    for (const auto& c : cases) {
        // Comparing whole TableCell values also checks that no other field, such as spans or
        // borders, picks up a value.
        TableCell expected;
        expected.margin_left = c.left;
        expected.margin_right = c.right;
        expected.margin_top = c.top;
        expected.margin_bottom = c.bottom;
        expected.anchor = c.anchor;
        EXPECT_EQ(single_cell("<a:tc>" + std::string(c.tc_pr) + "</a:tc>"), expected) << c.tc_pr;
    }
}

// Each ln element must fill its own border field, so swapping left and right or the two diagonals
// would show; Line is built here as width, dash preset, then color.
TEST(Table, CellBordersAndFill) {
    using Border = std::optional<Line>;
    struct Case {
        const char* name;
        const char* tc_pr_children;
        Border left, right, top, bottom, tl_br, bl_tr;
        std::optional<Fill> fill;
    };
    const Color red{RgbColor{255, 0, 0}, {}};
    const Color accent{std::string("accent1"), {ColorModifier{ColorModifierKind::LumMod, 75000}}};
    // A later solidFill replaces an earlier one, and noFill is stored as NoFill instead of leaving
    // fill empty.
    const Case cases[] = {
        {"left and right kept apart",
         R"(<a:lnL w="12700"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:lnL>)"
         R"(<a:lnR w="25400"><a:prstDash val="dash"/></a:lnR>)",
         Line{12700, std::nullopt, red}, Line{25400, "dash", std::nullopt}, {}, {}, {}, {}, {}},
        {"top and bottom", R"(<a:lnT w="1"/><a:lnB w="2"/>)", {}, {}, Line{1, {}, {}}, Line{2, {}, {}}, {}, {}, {}},
        {"diagonals", R"(<a:lnTlToBr w="12700"/><a:lnBlToTr w="3"/>)", {}, {}, {}, {}, Line{12700, {}, {}},
         Line{3, {}, {}}, {}},
        {"solid fill", R"(<a:solidFill><a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr></a:solidFill>)",
         {}, {}, {}, {}, {}, {}, SolidFill{accent}},
        {"later fill replaces earlier",
         R"(<a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)",
         {}, {}, {}, {}, {}, {}, SolidFill{red}},
        {"no fill is kept: it hides the style's", "<a:noFill/>", {}, {}, {}, {}, {}, {}, NoFill{}},
        {"picture fill", R"(<a:blipFill><a:blip r:embed="rId4"/><a:tile flip="x"/></a:blipFill>)", {}, {}, {}, {},
         {}, {}, BlipFill{.rel_id = "rId4", .tile = true, .tile_flip = TileFlip::X}},
    };
    for (const auto& c : cases) {
        TableCell expected;
        expected.border_left = c.left;
        expected.border_right = c.right;
        expected.border_top = c.top;
        expected.border_bottom = c.bottom;
        expected.border_tl_br = c.tl_br;
        expected.border_bl_tr = c.bl_tr;
        expected.fill = c.fill;
        EXPECT_EQ(single_cell("<a:tc><a:tcPr>" + std::string(c.tc_pr_children) + "</a:tcPr></a:tc>"), expected)
            << c.name;
    }
    // A gradient goes through the fill reader shapes use.
    const TableCell gradient = single_cell(
        R"(<a:tc><a:tcPr><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:gradFill>)"
        R"(</a:tcPr></a:tc>)");
    // Only the variant alternative is checked, not the gradient stops.
    ASSERT_TRUE(gradient.fill);
    EXPECT_TRUE(std::holds_alternative<GradientFill>(*gradient.fill));
}

// txBody may come before tcPr, bodyPr and lstStyle add no paragraph, an empty <a:p/> still counts,
// and a cell without txBody has no paragraphs.
TEST(Table, CellParagraphs) {
    struct Case {
        const char* name;
        const char* cell;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"one run", "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>A</a:t></a:r></a:p></a:txBody></a:tc>", {"A"}},
        {"two paragraphs in order",
         "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>first</a:t></a:r></a:p>"
         "<a:p><a:r><a:t>second</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>",
         {"first", "second"}},
        {"empty paragraph kept", "<a:tc><a:txBody><a:bodyPr/><a:p/></a:txBody></a:tc>", {""}},
        {"no body", "<a:tc><a:tcPr/></a:tc>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(paragraph_texts(single_cell(c.cell)), c.texts) << c.name;

    // Checks the run structure directly, since paragraph_texts would also give A if the text were
    // split across several runs.
    const TableCell cell = single_cell("<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>A</a:t></a:r></a:p></a:txBody></a:tc>");
    ASSERT_EQ(cell.paragraphs.size(), 1u);
    ASSERT_EQ(cell.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(cell.paragraphs[0].runs[0].text, "A");
}

// Each input breaks off inside the table, or closes a row with the wrong end tag, and the reader
// must report an error. Only fully closed rows survive, and grid columns are kept up to the last
// complete gridCol, so an unfinished gridCol or one with an open extLst is dropped.
TEST(Table, XmlErrorKeepsCompletedRows) {
    struct Case {
        const char* name;
        const char* xml;
        std::size_t rows;
        std::vector<std::int64_t> col_widths;
    };
    const Case cases[] = {
        {"inside the grid", R"(<a:tbl><a:tblGrid><a:gridCol w="1"/><a:gridCol w="2"/><a:gridCol)", 0, {1, 2}},
        {"inside a grid column", R"(<a:tbl><a:tblGrid><a:gridCol w="1"/><a:gridCol w="2"><a:extLst>)", 0, {1}},
        {"inside the style id", R"(<a:tbl><a:tblGrid><a:gridCol w="1"/></a:tblGrid><a:tblPr><a:tableStyleId>{x)", 0, {1}},
        {"between rows", R"(<a:tbl><a:tblGrid><a:gridCol w="1"/></a:tblGrid><a:tr><a:tc/></a:tr>)", 1, {1}},
        {"inside a later row", R"(<a:tbl><a:tr><a:tc/></a:tr><a:tr><a:tc/><a:tc><a:tcPr marL="1")", 1, {}},
        {"inside a cell body", R"(<a:tbl><a:tr><a:tc/></a:tr><a:tr><a:tc><a:txBody><a:p><a:r><a:t>x)", 1, {}},
        {"mismatched end tag", R"(<a:tbl><a:tr><a:tc/></a:tr><a:tr><a:tc></a:tr></a:tbl>)", 1, {}},
    };
    for (const auto& c : cases) {
        // close_root false, so nothing well-formed follows the damage.
        const Parsed parsed = parse(c.xml, false);
        EXPECT_EQ(parsed.after, "error") << c.name;
        EXPECT_EQ(parsed.table.rows.size(), c.rows) << c.name;
        EXPECT_EQ(parsed.table.col_widths, c.col_widths) << c.name;
    }
}

TEST(Table, ErrorAfterTheTableLeavesItWhole) {
    // The <broken tag after </a:tbl> fails only later reading, so the table already returned keeps
    // its row height and span.
    const Parsed parsed = parse(R"(<a:tbl><a:tr h="3"><a:tc gridSpan="2"/></a:tr></a:tbl><broken)", false);
    ASSERT_EQ(parsed.table.rows.size(), 1u);
    EXPECT_EQ(parsed.table.rows[0].height, 3);
    ASSERT_EQ(parsed.table.rows[0].cells.size(), 1u);
    EXPECT_EQ(parsed.table.rows[0].cells[0].col_span, 2);
}

// One wide row then many narrow ones: padding every row to the widest made
// the Markdown export build gigabytes. The kept rectangle stays bounded.
TEST(Table, KeepsAtMostTheCellLimitCountedAsRowsTimesTheWidestRow) {
    // The first row has 20000 cells, so every row counts as 20000 cells even though the rest hold
    // one, and the kept row count is the floor of kMaxTableCells over 20000.
    const std::size_t wide = 20000;
    std::string xml = "<a:tbl><a:tr>";
    for (std::size_t i = 0; i < wide; ++i) xml += "<a:tc/>";
    xml += "</a:tr>";
    for (std::size_t i = 0; i < 20000; ++i) xml += "<a:tr><a:tc/></a:tr>";
    xml += "</a:tbl>";
    const Table table = parse_table_xml(xml);
    ASSERT_FALSE(table.rows.empty());
    EXPECT_EQ(table.rows[0].cells.size(), wide);
    EXPECT_EQ(table.rows.size(), kMaxTableCells / wide);

    // A row wider than the limit keeps the limit's worth of cells.
    std::string one_row = "<a:tbl><a:tr>";
    // A row of kMaxTableCells + 5 cells is cut to the limit, and the one-cell row after it is
    // dropped because the rectangle is already full.
    for (std::size_t i = 0; i < kMaxTableCells + 5; ++i) one_row += "<a:tc/>";
    const Table wide_table = parse_table_xml(one_row + "</a:tr><a:tr><a:tc/></a:tr></a:tbl>");
    ASSERT_EQ(wide_table.rows.size(), 1u);
    EXPECT_EQ(wide_table.rows[0].cells.size(), kMaxTableCells);
}

}  // namespace
}  // namespace deckforge
