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

ParagraphProperties numbered(std::optional<std::int64_t> start = std::nullopt,
                             std::optional<std::string> scheme = std::nullopt) {
    ParagraphProperties properties;
    properties.bullet = AutoNumberBullet{std::move(scheme), start};
    return properties;
}

ParagraphProperties character_bullet(std::string character = "\xE2\x80\xA2") {
    ParagraphProperties properties;
    properties.bullet = CharBullet{std::move(character)};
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
    const std::pair<std::optional<std::string>, Alignment> cases[] = {
        {"r", Alignment::Right},   {"ctr", Alignment::Center}, {"just", Alignment::Justify},
        {"dist", Alignment::Justify}, {"l", Alignment::Left},  {"justLow", Alignment::Left},
        {std::nullopt, Alignment::Left},
    };
    for (const auto& [align, expected] : cases) {
        SCOPED_TRACE(align.value_or("(absent)"));
        ParagraphProperties properties;
        properties.align = align;
        EXPECT_EQ(build_one(paragraph({text_run("a")}, properties)).alignment, expected);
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
        {"no runs counts 18 pt", std::nullopt, PercentSpacing{50000}, PercentSpacing{50000}, 12.0f, false,
         LineSpacingKind::Multiple, 1.0, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphProperties properties;
        properties.line_spacing = c.line;
        properties.space_before = c.before;
        properties.space_after = c.after;
        std::vector<ResolvedRun> runs;
        if (c.has_runs) runs = {text_run("first", c.first_run_size), text_run("second", 40.0f)};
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
        ParagraphProperties properties;
        double left_indent, first_line_offset;
    };
    ParagraphProperties plain;
    plain.margin_left = emu(36);
    plain.indent = emu(-18);
    ParagraphProperties bullet_at_zero = character_bullet();
    bullet_at_zero.margin_left = 0;
    bullet_at_zero.indent = emu(-18);
    ParagraphProperties bullet_with_margin = character_bullet();
    bullet_with_margin.margin_left = emu(27);
    bullet_with_margin.indent = emu(-27);
    ParagraphProperties number_without_margin = numbered();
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

TEST(BuildParagraphs, BulletFontAndSizeFactor) {
    ParagraphProperties properties = character_bullet("-");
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

    ParagraphProperties none;
    none.bullet = NoBullet{};
    EXPECT_FALSE(build_one(paragraph({text_run("a")}, none)).bullet.has_value());
}

TEST(BuildParagraphs, NumberingCounters) {
    struct Case {
        const char* name;
        std::vector<ResolvedParagraph> paragraphs;
        std::vector<std::string> expected;
    };
    const auto at = [](std::uint8_t level, ParagraphProperties properties = numbered()) {
        return paragraph({text_run("item")}, std::move(properties), level);
    };
    const Case cases[] = {
        {"deeper list restarts after a shallower number",
         {at(0), at(1), at(1), at(0), at(1)},
         {"1.", "1.", "2.", "2.", "1."}},
        {"bullet and plain paragraphs leave the numbers running",
         {at(0), at(0, character_bullet()), at(0, ParagraphProperties{}), at(0)},
         {"1.", "\xE2\x80\xA2", "", "2."}},
        {"start value applies only to a fresh counter",
         {at(0, numbered(5)), at(0, numbered(5)), at(0, numbered(10))},
         {"5.", "6.", "7."}},
        {"level gap fills with fresh counters", {at(2), at(0), at(2)}, {"1.", "1.", "1."}},
        {"scheme per paragraph", {at(0, numbered(std::nullopt, "alphaUcParenR")), at(0, numbered(std::nullopt, "romanLcPlain"))},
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
    styled.bold = styled.italic = styled.underline = styled.strike = true;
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
    EXPECT_TRUE(first.bold && first.italic && first.underline && first.strike);
    EXPECT_EQ(first.color, (typeset::PageRgb{1.0, 0.0, 0.2}));

    const typeset::TextRun& second = block.runs[1];
    EXPECT_EQ(second.family, "Calibri");
    EXPECT_DOUBLE_EQ(second.size, 18.0);
    EXPECT_EQ(second.color, (typeset::PageRgb{0, 0, 0}));
    EXPECT_FALSE(second.bold || second.italic || second.underline || second.strike);

    EXPECT_EQ(block.runs[2].family, "Noto Sans CJK SC");
    EXPECT_EQ(block.runs[3].text, "\n");
}

}  // namespace
}  // namespace deckforge::render
