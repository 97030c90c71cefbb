#include "paragraphs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render_fixture.hpp"

namespace deckforge::render {
namespace {

using testing::emu;
using testing::paragraph;
using testing::text_run;
using typeset::Alignment;
using typeset::LineSpacingKind;
using typeset::ParagraphBlock;

ParagraphBlock build_one(const ResolvedParagraph& source) {
    NumberCounters counters;
    const std::vector<ParagraphBlock> blocks = build_paragraphs({source}, counters);
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.front();
}

ResolvedParagraph numbered(std::uint32_t start = 1, NumberScheme scheme = {}) {
    ResolvedParagraph properties;
    properties.bullet = NumberedBullet{scheme, start};
    return properties;
}

ResolvedRun break_run() {
    ResolvedRun run = text_run("\n");
    run.kind = RunKind::Break;
    return run;
}

ResolvedParagraph character_bullet(std::string character = "\xE2\x80\xA2") {
    ResolvedParagraph properties;
    properties.bullet = CharacterBullet{std::move(character)};
    return properties;
}

// The bullet text of every paragraph, "" where there is none.
std::vector<std::string> bullet_texts(const std::vector<ResolvedParagraph>& paragraphs) {
    NumberCounters counters;
    std::vector<std::string> out;
    for (const ParagraphBlock& block : build_paragraphs(paragraphs, counters)) {
        out.push_back(block.bullet ? block.bullet->text : "");
    }
    return out;
}

TEST(BuildParagraphs, AlignmentValues) {
    const std::pair<TextAlign, Alignment> cases[] = {
        {TextAlign::Right, Alignment::Right},         {TextAlign::Center, Alignment::Center},
        {TextAlign::Justify, Alignment::Justify},     {TextAlign::Distributed, Alignment::Justify},
        {TextAlign::Left, Alignment::Left},
    };
    for (const auto& [align, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(align));
        ResolvedParagraph properties;
        properties.align = align;
        EXPECT_EQ(build_one(paragraph({text_run("a")}, properties)).alignment, expected);
        // A right-to-left paragraph keeps its alignment.
        properties.rtl = true;
        const ParagraphBlock rtl = build_one(paragraph({text_run("a")}, properties));
        EXPECT_EQ(rtl.alignment, expected);
        EXPECT_TRUE(rtl.rtl);
    }
}

TEST(BuildParagraphs, LineAndParagraphSpacing) {
    struct Case {
        const char* name;
        std::optional<Spacing> line, before, after;
        std::optional<float> first_run_size;  // nullopt: a run without a size
        bool has_runs;
        LineSpacingKind kind;
        double line_value, before_pt, after_pt;
    };
    const Case cases[] = {
        {"absent", std::nullopt, std::nullopt, std::nullopt, 12.0f, true, LineSpacingKind::Multiple, 1.0, 0, 0},
        {"percent of the first run", PercentSpacing{150000}, PercentSpacing{50000}, PercentSpacing{25000}, 20.0f,
         true, LineSpacingKind::Multiple, 1.5, 10, 5},
        {"points", PointSpacing{24}, PointSpacing{6}, PointSpacing{3}, 20.0f, true, LineSpacingKind::Exactly, 24,
         6, 3},
        {"sizeless first run counts 18 pt", std::nullopt, PercentSpacing{100000}, std::nullopt, std::nullopt, true,
         LineSpacingKind::Multiple, 1.0, 18, 0},
        // Without runs, the paragraph mark's size is the reference.
        {"no runs: the mark's size", std::nullopt, PercentSpacing{50000}, PercentSpacing{50000}, 12.0f, false,
         LineSpacingKind::Multiple, 1.0, 6, 6},
        {"no runs, sizeless mark: 18 pt", std::nullopt, PercentSpacing{50000}, PercentSpacing{50000}, std::nullopt,
         false, LineSpacingKind::Multiple, 1.0, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedParagraph properties;
        properties.line_spacing = c.line;
        properties.space_before = c.before;
        properties.space_after = c.after;
        std::vector<ResolvedRun> runs;
        if (c.has_runs) runs = {text_run("first", c.first_run_size), text_run("second", 40.0f)};
        properties.end_mark.size_pt = c.has_runs ? std::optional(50.0f) : c.first_run_size;
        const ParagraphBlock block = build_one(paragraph(runs, properties));
        EXPECT_EQ(block.line_spacing.kind, c.kind);
        EXPECT_DOUBLE_EQ(block.line_spacing.value, c.line_value);
        EXPECT_DOUBLE_EQ(block.space_before, c.before_pt);
        EXPECT_DOUBLE_EQ(block.space_after, c.after_pt);
    }
}

TEST(BuildParagraphs, IndentsWithAndWithoutBullets) {
    struct Case {
        const char* name;
        ResolvedParagraph properties;
        double left_indent, first_line_offset;
    };
    ResolvedParagraph plain;
    plain.margin_left = emu(36);
    plain.indent = emu(-18);
    ResolvedParagraph bullet_at_zero = character_bullet();
    bullet_at_zero.margin_left = 0;
    bullet_at_zero.indent = emu(-18);
    ResolvedParagraph bullet_with_margin = character_bullet();
    bullet_with_margin.margin_left = emu(27);
    bullet_with_margin.indent = emu(-27);
    ResolvedParagraph number_without_margin = numbered();
    const Case cases[] = {
        {"no properties", {}, 0, 0},
        {"margin and hanging indent", plain, 36, -18},
        // The bullet needs room to hang left of the text.
        {"bullet at marL 0", bullet_at_zero, 18, 0},
        {"bullet with a margin", bullet_with_margin, 27, 0},
        {"number without a margin", number_without_margin, 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParagraphBlock block = build_one(paragraph({text_run("a")}, c.properties));
        EXPECT_DOUBLE_EQ(block.left_indent, c.left_indent);
        EXPECT_DOUBLE_EQ(block.first_line_offset, c.first_line_offset);
        EXPECT_DOUBLE_EQ(block.bullet_gap, 6.0);
        EXPECT_DOUBLE_EQ(block.right_indent, 0.0);
    }
}

TEST(BuildParagraphs, RightIndentTabsAndMark) {
    ResolvedParagraph properties;
    properties.margin_right = emu(9);
    properties.tab_stops = {{emu(100), TabAlign::Decimal}, {emu(50), TabAlign::Center}};
    properties.default_tab_size = emu(40);
    properties.end_mark = text_run("", 30.0f);
    properties.end_mark.bold = true;
    const ParagraphBlock block = build_one(paragraph({text_run("a")}, properties));
    EXPECT_DOUBLE_EQ(block.right_indent, 9.0);
    ASSERT_EQ(block.tab_stops.size(), 2u);
    EXPECT_DOUBLE_EQ(block.tab_stops[0].position, 100.0);
    EXPECT_EQ(block.tab_stops[0].alignment, typeset::TabAlignment::Decimal);
    EXPECT_EQ(block.tab_stops[1].alignment, typeset::TabAlignment::Center);
    EXPECT_DOUBLE_EQ(block.default_tab, 40.0);
    ASSERT_TRUE(block.end_mark.has_value());
    EXPECT_DOUBLE_EQ(block.end_mark->size, 30.0);
    EXPECT_TRUE(block.end_mark->bold);
    EXPECT_TRUE(block.end_mark->text.empty());

    EXPECT_DOUBLE_EQ(build_one(paragraph({text_run("a")})).default_tab, 72.0) << "one inch by default";
}

TEST(BuildParagraphs, BulletFontAndSizeFactor) {
    ResolvedParagraph properties = character_bullet("-");
    properties.bullet_font = "Wingdings";
    properties.bullet_size = 75000;
    const ParagraphBlock block = build_one(paragraph({text_run("a")}, properties));
    ASSERT_TRUE(block.bullet.has_value());
    EXPECT_EQ(block.bullet->text, "-");
    EXPECT_EQ(block.bullet->family, "Wingdings");
    EXPECT_DOUBLE_EQ(block.bullet->size_factor.value(), 0.75);

    const ParagraphBlock plain_number = build_one(paragraph({text_run("a")}, numbered()));
    ASSERT_TRUE(plain_number.bullet.has_value());
    EXPECT_EQ(plain_number.bullet->text, "1.");
    EXPECT_FALSE(plain_number.bullet->family.has_value());
    EXPECT_FALSE(plain_number.bullet->size_factor.has_value());

    ResolvedParagraph none;
    none.bullet = NoBulletMark{};
    EXPECT_FALSE(build_one(paragraph({text_run("a")}, none)).bullet.has_value());

    // Points win over a share of the text size; colour as given.
    ResolvedParagraph looked = character_bullet();
    looked.bullet_size = 50000;
    looked.bullet_size_points = 1400;
    looked.bullet_color = ResolvedColor{0, 255, 0, std::nullopt};
    const ParagraphBlock coloured = build_one(paragraph({text_run("a")}, looked));
    EXPECT_DOUBLE_EQ(coloured.bullet->size.value(), 14.0);
    EXPECT_FALSE(coloured.bullet->size_factor.has_value());
    EXPECT_EQ(coloured.bullet->color, (typeset::PageRgb{0, 1, 0}));
}

TEST(BuildParagraphs, NumberingCounters) {
    struct Case {
        const char* name;
        std::vector<ResolvedParagraph> paragraphs;
        std::vector<std::string> expected;
    };
    const auto at = [](std::uint8_t level, ResolvedParagraph properties = numbered()) {
        return paragraph({text_run("item")}, std::move(properties), level);
    };
    const Case cases[] = {
        {"deeper list restarts after a shallower number",
         {at(0), at(1), at(1), at(0), at(1)},
         {"1.", "1.", "2.", "2.", "1."}},
        {"bullet and plain paragraphs leave the numbers running",
         {at(0), at(0, character_bullet()), at(0, ResolvedParagraph{}), at(0)},
         {"1.", "\xE2\x80\xA2", "", "2."}},
        {"start value applies only to a fresh counter",
         {at(0, numbered(5)), at(0, numbered(5)), at(0, numbered(10))},
         {"5.", "6.", "7."}},
        {"level gap fills with fresh counters", {at(2), at(0), at(2)}, {"1.", "1.", "1."}},
        // An empty item (no runs, or runs without text) shows nothing and
        // takes no number; a line break is text enough.
        {"empty items take no number",
         {at(0), paragraph({}, numbered()), paragraph({text_run("")}, numbered()), at(0),
          paragraph({text_run("")}, character_bullet()), paragraph({break_run()}, numbered())},
         {"1.", "", "", "2.", "", "3."}},
        {"scheme per paragraph", {at(0, numbered(1, {NumberDigits::AlphaUpper, NumberPunctuation::ParenRight})),
          at(0, numbered(1, {NumberDigits::RomanLower, NumberPunctuation::Plain}))},
         {"A)", "ii"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bullet_texts(c.paragraphs), c.expected);
    }
}

TEST(BuildParagraphs, CountersAreTheCallersList) {
    NumberCounters counters;
    const std::vector<ResolvedParagraph> one = {paragraph({text_run("a")}, numbered())};
    EXPECT_EQ(build_paragraphs(one, counters).front().bullet->text, "1.");
    EXPECT_EQ(build_paragraphs(one, counters).front().bullet->text, "2.");
    NumberCounters fresh;
    EXPECT_EQ(build_paragraphs(one, fresh).front().bullet->text, "1.");
}

TEST(BuildParagraphs, RunsCarryStyleFamilyAndColour) {
    ResolvedRun styled = text_run("bold", 24.0f);
    styled.bold = styled.italic = true;
    styled.underline = UnderlineStyle::Single;
    styled.strike = StrikeStyle::Single;
    styled.color = ResolvedColor{255, 0, 51, 0.5f};
    ResolvedRun sizeless = text_run("plain", std::nullopt);
    sizeless.latin.reset();
    ResolvedRun east_asian = text_run("\xE4\xB8\xAD\xE6\x96\x87");
    east_asian.ea = "Noto Sans CJK SC";
    ResolvedRun line_break = text_run("");
    line_break.kind = RunKind::Break;

    const ParagraphBlock block = build_one(paragraph({styled, sizeless, east_asian, line_break}));
    ASSERT_EQ(block.runs.size(), 4u);
    const typeset::TextRun& first = block.runs[0];
    EXPECT_EQ(first.text, "bold");
    EXPECT_EQ(first.family, "Liberation Sans");
    EXPECT_DOUBLE_EQ(first.size, 24.0);
    EXPECT_TRUE(first.bold && first.italic);
    EXPECT_EQ(first.underline, typeset::Underline::Single);
    EXPECT_EQ(first.strike, typeset::Strike::Single);
    EXPECT_EQ(first.color, (typeset::PageRgb{1.0, 0.0, 0.2}));

    const typeset::TextRun& second = block.runs[1];
    EXPECT_EQ(second.family, "Calibri");
    EXPECT_DOUBLE_EQ(second.size, 18.0);
    EXPECT_EQ(second.color, (typeset::PageRgb{0, 0, 0}));
    EXPECT_FALSE(second.bold || second.italic);
    EXPECT_EQ(second.underline, typeset::Underline::None);
    EXPECT_EQ(second.strike, typeset::Strike::None);

    EXPECT_EQ(block.runs[2].family, "Noto Sans CJK SC");
    EXPECT_EQ(block.runs[3].text, "\n");
}

TEST(BuildParagraphs, RunDetails) {
    struct Case {
        const char* name;
        std::int32_t baseline, spacing;
        double size, rise, letter_spacing;
    };
    const Case cases[] = {
        {"plain", 0, 0, 12, 0, 0},
        // Two thirds of the size, shifted by the share of the size as written.
        {"superscript", 30000, 0, 8, 0.45, 0},
        {"subscript", -25000, 0, 8, -0.375, 0},
        {"absurd shift is one size", 2000000000, 0, 8, 1.5, 0},
        {"spacing in hundredths of a point", 0, -150, 12, 0, -1.5},
        {"absurd spacing stops at 4000 pt", 0, 2000000000, 12, 0, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedRun detailed = text_run("x", 12.0f);
        detailed.baseline = c.baseline;
        detailed.spacing = c.spacing;
        const typeset::TextRun run = build_one(paragraph({detailed})).runs.front();
        EXPECT_DOUBLE_EQ(run.size, c.size);
        EXPECT_DOUBLE_EQ(run.rise, c.rise);
        EXPECT_DOUBLE_EQ(run.letter_spacing, c.letter_spacing);
    }

    ResolvedRun decorated = text_run("Small", 12.0f);
    decorated.caps = TextCaps::Small;
    decorated.underline = UnderlineStyle::DashLongHeavy;
    decorated.strike = StrikeStyle::Double;
    decorated.underline_color = ResolvedColor{255, 0, 0, std::nullopt};
    decorated.highlight = ResolvedColor{255, 255, 0, std::nullopt};
    const typeset::TextRun run = build_one(paragraph({decorated})).runs.front();
    EXPECT_EQ(run.text, "Small") << "capitals are the flow's to draw";
    EXPECT_EQ(run.caps, typeset::Caps::Small);
    EXPECT_EQ(run.underline, typeset::Underline::LongDashedHeavy);
    EXPECT_EQ(run.strike, typeset::Strike::Double);
    EXPECT_EQ(run.underline_color, (typeset::PageRgb{1, 0, 0}));
    EXPECT_EQ(run.highlight, (typeset::PageRgb{1, 1, 0}));
}

}  // namespace
}  // namespace deckforge::render
