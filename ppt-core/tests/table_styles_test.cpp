/*
 * Checks table styles from parsing to resolved cells. parse_table_styles reads a style list into
 * TableStyles keyed by id, and builtin_table_style supplies predefined styles by id.
 * find_table_style looks in the deck's list before the built-ins, and resolve_table applies the
 * found style to a TableShape under a SlideContext. The StyledTable fixture points its context at
 * its own theme, master text styles and deck styles, so tests change those members before calling
 * resolve_table. Expected cell colours come from resolve_color on the same theme rather than
 * literal numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_table_styles.hpp"
#include "ppt-core/resolve.hpp"
#include "slide_context.hpp"
#include "table_resolve.hpp"
#include "table_styles.hpp"

namespace deckforge {
namespace {

// Id of the built-in Medium Style 2 - Accent 1, used directly and also as a deck id that overrides
// the built-in.
constexpr std::string_view kMediumStyle2Accent1 = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";

// Scheme colour helper as in the resolve tests; the slot is only looked up at resolution.
Color scheme(std::string slot, std::vector<ColorModifier> modifiers = {}) {
    return Color{std::move(slot), std::move(modifiers)};
}

// Returns one part of a style, recording a failure when that part is absent. In that case it
// returns a static empty part, so the test can keep reading fields without touching an empty
// optional.
const TableStylePart& part(const TableStyle& style, TablePart which) {
    const auto& slot = style.parts[static_cast<std::size_t>(which)];
    EXPECT_TRUE(slot.has_value());
    static const TableStylePart kEmpty;
    return slot ? *slot : kEmpty;
}

// Fills and borders are kept either inline or as a one-based theme reference, as given. b and i
// take on and off, and def leaves the flag unset. Unknown border elements are skipped and a style
// without an id is dropped. A repeated id keeps its first definition, and a style with an id but
// no parts is kept, which makes two styles.
TEST(TableStyles, ParsesPartsSidesFillsAndText) {
    const TableStyles styles = parse_table_styles(R"(<a:tblStyleLst xmlns:a="urn:a" def="{A}">
<a:tblStyle styleId="{A}" styleName="Mine">
  <a:tblBg><a:fillRef idx="3"><a:schemeClr val="accent2"/></a:fillRef></a:tblBg>
  <a:wholeTbl>
    <a:tcTxStyle b="on" i="def"><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef><a:schemeClr val="dk1"><a:tint val="50000"/></a:schemeClr></a:tcTxStyle>
    <a:tcStyle><a:tcBdr>
      <a:left><a:ln w="12700"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:ln></a:left>
      <a:insideH><a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef></a:insideH>
      <a:tl2br><a:ln w="3"/></a:tl2br><a:unknown/>
    </a:tcBdr><a:fill><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:fill></a:tcStyle>
  </a:wholeTbl>
  <a:band1H><a:tcStyle><a:tcBdr/><a:fillRef idx="2"><a:schemeClr val="accent1"/></a:fillRef></a:tcStyle></a:band1H>
  <a:firstRow><a:tcTxStyle i="off"><a:font><a:latin typeface="Georgia"/><a:ea typeface=""/><a:cs typeface="Arial"/></a:font><a:srgbClr val="00FF00"/></a:tcTxStyle><a:tcStyle><a:fill><a:noFill/></a:fill></a:tcStyle></a:firstRow>
</a:tblStyle>
<a:tblStyle styleName="no id"><a:wholeTbl/></a:tblStyle>
<a:tblStyle styleId="{A}" styleName="repeated"/>
<a:tblStyle styleId="{B}"/>
</a:tblStyleLst>)");
    ASSERT_EQ(styles.size(), 2u);
    const TableStyle& mine = styles.at("{A}");
    EXPECT_EQ(mine.name, "Mine") << "the first definition of an id stands";
    EXPECT_EQ(mine.background, TableStyleFill{(StyleRef{3, scheme("accent2")})});

    const TableStylePart& whole = part(mine, TablePart::WholeTable);
    EXPECT_EQ(whole.text.bold, true);
    EXPECT_EQ(whole.text.italic, std::nullopt) << "def leaves it unset";
    EXPECT_EQ(whole.text.color, scheme("dk1", {{ColorModifierKind::Tint, 50000}}));
    ASSERT_TRUE(whole.text.font);
    EXPECT_EQ(whole.text.font->idx, "minor");
    // Borders sit in an array indexed by the TableEdge value; edges the part does not set stay
    // nullopt.
    EXPECT_EQ(whole.borders[static_cast<std::size_t>(TableEdge::Left)],
              TableStyleLine{(Line{12700, std::nullopt, Color{RgbColor{255, 0, 0}, {}}})});
    EXPECT_EQ(whole.borders[static_cast<std::size_t>(TableEdge::InsideH)],
              TableStyleLine{(StyleRef{1, scheme("accent1")})});
    EXPECT_EQ(whole.borders[static_cast<std::size_t>(TableEdge::TopLeftToBottomRight)],
              TableStyleLine{(Line{3, std::nullopt, std::nullopt})});
    EXPECT_EQ(whole.borders[static_cast<std::size_t>(TableEdge::Right)], std::nullopt);
    EXPECT_EQ(whole.fill, TableStyleFill{Fill{SolidFill{scheme("lt1")}}});

    EXPECT_EQ(part(mine, TablePart::Band1H).fill, TableStyleFill{(StyleRef{2, scheme("accent1")})});
    const TableStylePart& first_row = part(mine, TablePart::FirstRow);
    EXPECT_EQ(first_row.text.italic, false);
    EXPECT_EQ(first_row.text.color, (Color{RgbColor{0, 255, 0}, {}}));
    EXPECT_EQ(first_row.text.typefaces, (ThemeFonts{"Georgia", std::nullopt, "Arial"})) << "an empty typeface names none";
    EXPECT_EQ(first_row.fill, TableStyleFill{Fill{NoFill{}}});
    EXPECT_FALSE(mine.parts[static_cast<std::size_t>(TablePart::LastRow)].has_value());
}

// A cut-off list keeps each style closed before the cut and drops the one in progress. Empty text
// and an empty list give no styles, and at most kMaxTableStyles are read.
TEST(TableStyles, DamagedListsKeepWhatWasComplete) {
    EXPECT_TRUE(parse_table_styles("").empty());
    EXPECT_TRUE(parse_table_styles("<a:tblStyleLst/>").empty());
    const TableStyles cut = parse_table_styles(
        R"(<a:tblStyleLst><a:tblStyle styleId="{A}"/><a:tblStyle styleId="{B}"><a:wholeTbl>)");
    EXPECT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut.contains("{A}"));

    std::string many = "<a:tblStyleLst>";
    // Ids are distinct numbers, so no style is lost to the repeated-id rule before the cap is
    // reached.
    for (std::size_t i = 0; i < kMaxTableStyles + 5; ++i) many += "<a:tblStyle styleId=\"" + std::to_string(i) + "\"/>";
    many += "</a:tblStyleLst>";
    EXPECT_EQ(parse_table_styles(many).size(), kMaxTableStyles);
}

TEST(TableStyles, BuiltinStylesByIdAndTheDecksOwnFirst) {
    // One of each family, in either letter case; Dark Style 2 pairs its
    // accents, so accent 2 has no style of its own.
    const std::pair<std::string_view, bool> ids[] = {
        {"{2D5ABB26-0587-4C30-8999-92F81FD0307C}", true},  // Themed Style 1
        {"{638B1855-1B75-4FBE-930C-398BA8C253C6}", true},  // Themed Style 2 - Accent 6
        {"{3b4b98b0-60ac-42c2-afa5-b58cd77fa1e5}", true},  // Light Style 1 - Accent 1
        {"{912C8C85-51F0-491E-9774-3900AFEF0FD7}", true},  // Light Style 2 - Accent 6
        {"{616DA210-FB5B-4158-B5E0-FEB733F419BA}", true},  // Light Style 3
        {"{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", true},  // Medium Style 1
        {kMediumStyle2Accent1, true},
        {"{8EC20E35-A176-4012-BC5E-935CFFF8708E}", true},  // Medium Style 3
        {"{16D9F66E-5EB9-4882-86FB-DCBF35E3C3E4}", true},  // Medium Style 4 - Accent 6
        {"{AF606853-7671-496A-8E4F-DF71F8EC918B}", true},  // Dark Style 1 - Accent 6
        {"{46F890A9-2807-4EBB-B81D-B2AA78EC7F39}", true},  // Dark Style 2 - Accent 5/Accent 6
        {"{00000000-0000-0000-0000-000000000000}", false},
        {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3}", false},
    };
    // Built-in ids match in either letter case; an id one character short is not found.
    for (const auto& [id, known] : ids) EXPECT_EQ(builtin_table_style(id).has_value(), known) << id;

    // Medium Style 2 - Accent 1, as presentation programs draw it: a solid
    // accent header with bold light text over a thick light rule, banded
    // rows in two tints of the accent, light grid lines.
    const std::optional<TableStyle> medium = builtin_table_style(kMediumStyle2Accent1);
    ASSERT_TRUE(medium);
    const TableStylePart& header = part(*medium, TablePart::FirstRow);
    EXPECT_EQ(header.fill, TableStyleFill{Fill{SolidFill{scheme("accent1")}}});
    EXPECT_EQ(header.text.bold, true);
    EXPECT_EQ(header.text.color, scheme("lt1"));
    EXPECT_EQ(header.borders[static_cast<std::size_t>(TableEdge::Bottom)],
              TableStyleLine{(Line{38100, std::nullopt, scheme("lt1")})});
    EXPECT_EQ(part(*medium, TablePart::WholeTable).fill,
              TableStyleFill{Fill{SolidFill{scheme("accent1", {{ColorModifierKind::Tint, 20000}})}}});
    EXPECT_EQ(part(*medium, TablePart::Band1H).fill,
              TableStyleFill{Fill{SolidFill{scheme("accent1", {{ColorModifierKind::Tint, 40000}})}}});

    // A deck style under a built-in's id wins, so find_table_style returns the deck's entry. With
    // no deck list and an unknown id it returns nullptr.
    TableStyles deck;
    deck[std::string(kMediumStyle2Accent1)].name = "redefined";
    std::optional<TableStyle> builtin;
    const TableStyle* found = find_table_style(&deck, kMediumStyle2Accent1, builtin);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "redefined");
    EXPECT_EQ(find_table_style(nullptr, "{nothing}", builtin), nullptr);
}

// Resolution of a table against a theme whose accent 1 is (68, 114, 196).
class StyledTable : public testing::Test {
protected:
    // Accent1 and accent2 get fixed colours at scheme indices 4 and 5. The context holds pointers
    // to this fixture's theme, text styles and deck styles, which live as long as the test.
    StyledTable() {
        theme.color_scheme[4] = RgbColor{68, 114, 196};
        theme.color_scheme[5] = RgbColor{237, 125, 49};
        context.theme = &theme;
        context.text_styles = &master_styles;
        context.table_styles = &deck_styles;
        // The master's other style makes table text dark grey and not bold.
        ParagraphProperties other;
        other.default_run.color = Color{RgbColor{64, 64, 64}, {}};
        other.default_run.bold = false;
        master_styles.other.levels[0] = other;
    }

    // Resolves through the context's colour map and the fixture theme, the same inputs
    // resolve_table uses, so expectations follow any theme change.
    ResolvedColor color(const Color& value) const { return resolve_color(value, context.color_map, &theme); }
    ResolvedFill solid(const Color& value) const { return SolidColor{color(value)}; }

    // One cell with one paragraph holding one text run; run_properties, when given, are the run's
    // own and override the table style.
    static TableCell text_cell(std::string text, std::optional<RunProperties> run_properties = std::nullopt) {
        TableCell cell;
        Paragraph paragraph;
        paragraph.runs.push_back(deckforge::Run{std::move(text), RunKind::Text, std::nullopt, run_properties});
        cell.paragraphs.push_back(std::move(paragraph));
        return cell;
    }

    // `rows` rows of two text cells.
    static TableShape table_of(std::string_view style_id, std::size_t rows) {
        // Two 50-wide columns in a 100 by 100 frame, with the table flags left as TableShape sets
        // them, so each test switches on the parts it needs.
        TableShape shape;
        shape.transform = Transform{Rect{0, 0, 100, 100}, std::nullopt};
        shape.table.style_id = std::string(style_id);
        shape.table.col_widths = {50, 50};
        for (std::size_t r = 0; r < rows; ++r) {
            shape.table.rows.push_back(TableRow{std::nullopt, {text_cell("a"), text_cell("b")}});
        }
        return shape;
    }

    Theme theme;
    TextStyles master_styles;
    TableStyles deck_styles;
    SlideContext context;
};

// With first_row the header takes row 0 and the bands start at row 1, so row 1 is band1; without
// it row 0 is band1. last_row gives the last row the header fill in place of its band. first_col
// gives column 0 the header fill on every row while column 1 keeps the whole-table fill. With no
// flags every cell gets the whole-table tint 20000.
TEST_F(StyledTable, MediumStyle2HeaderAndBandsAsFlagsSwitchThemOn) {
    const ResolvedFill header = solid(scheme("accent1"));
    const ResolvedFill band1 = solid(scheme("accent1", {{ColorModifierKind::Tint, 40000}}));
    const ResolvedFill plain = solid(scheme("accent1", {{ColorModifierKind::Tint, 20000}}));
    struct Case {
        const char* name;
        bool first_row, last_row, band_row, first_col;
        std::vector<ResolvedFill> first_column;  // fill of each row's first cell
        std::vector<ResolvedFill> second_column;
    };
    const Case cases[] = {
        {"header and banded rows", true, false, true, false, {header, band1, plain, band1}, {header, band1, plain, band1}},
        {"bands start at the top without a header", false, false, true, false, {band1, plain, band1, plain},
         {band1, plain, band1, plain}},
        {"a total row takes the header's look", true, true, true, false, {header, band1, plain, header},
         {header, band1, plain, header}},
        {"no flags: the whole table's fill", false, false, false, false, {plain, plain, plain, plain},
         {plain, plain, plain, plain}},
        {"first column", false, false, false, true, {header, header, header, header}, {plain, plain, plain, plain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableShape shape = table_of(kMediumStyle2Accent1, 4);
        shape.table.first_row = c.first_row;
        shape.table.last_row = c.last_row;
        shape.table.band_row = c.band_row;
        shape.table.first_col = c.first_col;
        const ResolvedTable table = resolve_table(shape, context);
        EXPECT_TRUE(table.style_applied);
        for (std::size_t r = 0; r < 4; ++r) {
            EXPECT_EQ(table.rows[r].cells[0].fill, c.first_column[r]) << "row " << r;
            EXPECT_EQ(table.rows[r].cells[1].fill, c.second_column[r]) << "row " << r;
        }
    }
}

// Text properties layer master, then style part, then the run's own. The header's bold and lt1
// come from the style over the master's grey, not-bold default. Body rows are not bold and take
// dk1 over the master's grey. The run's own red, not-bold properties win over the header part.
TEST_F(StyledTable, StyleTextStandsAboveTheMasterAndBelowTheRun) {
    TableShape shape = table_of(kMediumStyle2Accent1, 2);
    shape.table.first_row = true;
    RunProperties own;
    own.color = Color{RgbColor{255, 0, 0}, {}};
    own.bold = false;
    shape.table.rows[0].cells[1] = text_cell("own", own);
    const ResolvedTable table = resolve_table(shape, context);

    const ResolvedRun& header = table.rows[0].cells[0].paragraphs.at(0).runs.at(0);
    EXPECT_TRUE(header.bold) << "the style's bold over the master's";
    EXPECT_EQ(header.color, color(scheme("lt1")));
    const ResolvedRun& body = table.rows[1].cells[0].paragraphs.at(0).runs.at(0);
    EXPECT_FALSE(body.bold);
    EXPECT_EQ(body.color, color(scheme("dk1")));
    const ResolvedRun& run_says = table.rows[0].cells[1].paragraphs.at(0).runs.at(0);
    EXPECT_FALSE(run_says.bold);
    EXPECT_EQ(run_says.color, (ResolvedColor{255, 0, 0, std::nullopt}));
}

// A cell's own fill and borders replace the style's side by side: a noFill left border removes
// that side, and sides the cell leaves unset keep the style's lines. An own NoFill resolves to
// NoColor rather than the header fill.
TEST_F(StyledTable, CellOwnPropertiesOverrideTheStyle) {
    TableShape shape = table_of(kMediumStyle2Accent1, 2);
    shape.table.first_row = true;
    TableCell& header = shape.table.rows[0].cells[0];
    header.fill = SolidFill{Color{RgbColor{0, 255, 0}, {}}};
    header.border_bottom = Line{25400, std::nullopt, Color{RgbColor{255, 0, 0}, {}}};
    header.border_left = Line{std::nullopt, std::nullopt, std::nullopt, true};  // noFill: none
    shape.table.rows[0].cells[1].fill = NoFill{};
    const ResolvedTable table = resolve_table(shape, context);

    const ResolvedCell& own = table.rows[0].cells[0];
    EXPECT_EQ(own.fill, (ResolvedFill{SolidColor{ResolvedColor{0, 255, 0, std::nullopt}}}));
    ASSERT_TRUE(own.border_bottom);
    EXPECT_EQ(own.border_bottom->line.color, (ResolvedColor{255, 0, 0, std::nullopt}));
    // The own bottom line must outrank the style line that the cell below carries on the same
    // edge.
    EXPECT_GT(own.border_bottom->precedence, table.rows[1].cells[0].border_top->precedence);
    EXPECT_EQ(own.border_left, std::nullopt);
    ASSERT_TRUE(own.border_top) << "sides the cell does not set keep the style's";
    EXPECT_EQ(own.border_top->line.color, color(scheme("lt1")));
    EXPECT_EQ(table.rows[0].cells[1].fill, ResolvedFill{NoColor{}});

    // The style's header rule sits on the header's bottom edge only.
    const ResolvedCell& styled = table.rows[0].cells[1];
    // The 38100 header rule is on the header's bottom edge only; the row below's top edge carries
    // the 12700 style line.
    ASSERT_TRUE(styled.border_bottom);
    EXPECT_EQ(styled.border_bottom->line.width, 38100);
    EXPECT_EQ(table.rows[1].cells[1].border_top->line.width, 12700);
}

// Whole-table edges land on cells by position: top only on row 0, insideH on the bottoms between
// rows, insideV on the rights between columns. This style sets no left or bottom, so the outer
// left and the last row's bottom stay empty. The diagonal applies to each cell.
TEST_F(StyledTable, DeckStylesWithEdgesInsidesDiagonalsAndMissingColours) {
    TableStyle mine;
    TableStylePart whole;
    whole.borders[static_cast<std::size_t>(TableEdge::Top)] = Line{100, std::nullopt, scheme("accent1")};
    whole.borders[static_cast<std::size_t>(TableEdge::InsideH)] = Line{200, std::nullopt, scheme("accent2")};
    whole.borders[static_cast<std::size_t>(TableEdge::InsideV)] = Line{300, std::nullopt, scheme("accent2")};
    whole.borders[static_cast<std::size_t>(TableEdge::TopLeftToBottomRight)] = Line{400, std::nullopt, scheme("dk1")};
    // A colour the theme does not have still draws, as black.
    whole.fill = Fill{SolidFill{scheme("nosuchslot")}};
    whole.text.italic = true;
    mine.parts[static_cast<std::size_t>(TablePart::WholeTable)] = whole;
    deck_styles["{MINE}"] = mine;

    const ResolvedTable table = resolve_table(table_of("{MINE}", 2), context);
    ASSERT_TRUE(table.style_applied);
    const ResolvedCell& top_left = table.rows[0].cells[0];
    EXPECT_EQ(top_left.border_top->line.width, 100);
    EXPECT_EQ(top_left.border_bottom->line.width, 200) << "insideH between rows";
    EXPECT_EQ(top_left.border_right->line.width, 300) << "insideV between columns";
    EXPECT_EQ(top_left.border_left, std::nullopt);
    EXPECT_EQ(top_left.border_tl_br->line.width, 400);
    EXPECT_EQ(top_left.border_bl_tr, std::nullopt);
    EXPECT_EQ(top_left.fill, (ResolvedFill{SolidColor{ResolvedColor{0, 0, 0, std::nullopt}}}));
    EXPECT_TRUE(top_left.paragraphs.at(0).runs.at(0).italic);
    EXPECT_EQ(table.rows[1].cells[1].border_bottom, std::nullopt) << "no bottom side in the style";

    // An id found neither in the deck nor among the built-ins leaves style_applied false.
    EXPECT_FALSE(resolve_table(table_of("{UNKNOWN}", 1), context).style_applied);
}

// A part's text fonts replace those of earlier parts as a whole: the header's Georgia wins over
// the whole-table minor font reference. Body rows resolve minor to the theme's minor latin face,
// which is set here on the theme the context points to.
TEST_F(StyledTable, PartFontsReplaceTheFontOfEarlierParts) {
    theme.minor_font.latin = "Minor Sans";
    TableStyle fonts;
    TableStylePart whole, header;
    whole.text.font = FontRef{"minor", std::nullopt};
    header.text.typefaces = ThemeFonts{"Georgia", std::nullopt, std::nullopt};
    fonts.parts[static_cast<std::size_t>(TablePart::WholeTable)] = whole;
    fonts.parts[static_cast<std::size_t>(TablePart::FirstRow)] = header;
    deck_styles["{FONTS}"] = fonts;
    TableShape shape = table_of("{FONTS}", 2);
    shape.table.first_row = true;
    const ResolvedTable table = resolve_table(shape, context);
    EXPECT_EQ(table.rows[0].cells[0].paragraphs.at(0).runs.at(0).latin, "Georgia");
    EXPECT_EQ(table.rows[1].cells[0].paragraphs.at(0).runs.at(0).latin, "Minor Sans");
}

}  // namespace
}  // namespace deckforge
