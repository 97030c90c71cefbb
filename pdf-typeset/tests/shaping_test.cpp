// Shaped text in the flow: script and direction items, bidi reordering,
// joining and ligatures from the fonts' layout tables, and line breaks at
// the opportunities of the Unicode line breaking algorithm. The tests that
// need a script's font run with the system's fonts and are skipped where
// the font is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawn_items.hpp"
#include "flow/bidi.hpp"
#include "pdf-typeset/flow.hpp"
#include "sfnt_builder.hpp"

namespace deckforge::typeset {
namespace {

constexpr double eps = 1e-9;
const std::string sans = "Liberation Sans";  // covers Latin and Hebrew

TextRun run(std::string text, std::string family = sans, double size = 20.0) {
    TextRun r;
    r.text = std::move(text);
    r.family = std::move(family);
    r.size = size;
    return r;
}

ParagraphBlock paragraph(std::vector<TextRun> runs, bool rtl = false, Alignment alignment = Alignment::Left) {
    ParagraphBlock p;
    p.runs = std::move(runs);
    p.rtl = rtl;
    p.alignment = alignment;
    return p;
}

using testing::texts;

double advance_sum(const draw::Text& text) {
    double total = 0.0;
    for (const PlacedGlyph& glyph : text.glyphs) total += glyph.advance;
    return total;
}

// The texts of each baseline, left to right.
std::vector<std::vector<std::string>> line_items(const std::vector<DrawItem>& items) {
    std::vector<std::vector<std::string>> out;
    double baseline = NAN;
    for (const draw::Text* text : texts(items)) {
        if (out.empty() || std::abs(text->y - baseline) > eps) out.emplace_back();
        baseline = text->y;
        out.back().push_back(text->text);
    }
    return out;
}

std::vector<std::string> joined_lines(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (const auto& line : line_items(items)) {
        std::string joined;
        for (const std::string& part : line) joined += part;
        out.push_back(joined);
    }
    return out;
}

class Shaping : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = create_document_context(HostPlatform::Linux, true);
        ASSERT_TRUE(created.has_value());
        context_.emplace(std::move(*created));
    }

    DocumentContext& context() { return *context_; }

    // True when the family is installed under its own name.
    bool installed(const std::string& family) {
        return context().resolve_family(family, false, false).family == family;
    }

    LaidOut layout(std::vector<ParagraphBlock> paragraphs, double width = 1000, bool wrap = true) {
        return layout_paragraphs(context(), paragraphs, width, wrap);
    }

    // The glyphs of a single word laid out alone.
    std::vector<PlacedGlyph> glyphs_of(const std::string& word, const std::string& family, bool rtl = false) {
        const LaidOut out = layout({paragraph({run(word, family)}, rtl)});
        const auto drawn = texts(out.items);
        EXPECT_EQ(drawn.size(), 1u) << word;
        return drawn.empty() ? std::vector<PlacedGlyph>{} : drawn[0]->glyphs;
    }

    std::optional<DocumentContext> context_;
};

TEST(VisualOrder, ReversesFromTheHighestLevelDown) {
    const struct {
        std::vector<std::uint8_t> levels;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {{}, {}},
        {{0, 0, 0}, {0, 1, 2}},
        {{1, 1, 1}, {2, 1, 0}},
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        // Numbers inside right-to-left text keep their own order.
        {{1, 2, 2, 1}, {3, 1, 2, 0}},
        {{0, 1, 2, 2, 1, 0}, {0, 4, 2, 3, 1, 5}},
        {{2, 2, 0, 1}, {0, 1, 2, 3}},
    };
    std::vector<std::uint32_t> order;
    for (const auto& c : cases) {
        flow::visual_order(c.levels, order);
        EXPECT_EQ(order, c.order) << ::testing::PrintToString(c.levels);
    }
}

TEST(EmbeddingLevels, ResolvesMixedText) {
    const struct {
        const char32_t* text;
        bool rtl;
        std::vector<std::uint8_t> levels;
    } cases[] = {
        {U"ab", false, {0, 0}},
        {U"ab", true, {2, 2}},
        {U"\u05D0 1", false, {1, 1, 2}},
        {U"\u05D0 a", true, {1, 1, 2}},
        // An isolate's content keeps its own direction inside another.
        {U"a\u2067\u05D0\u2069", false, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        const std::u32string_view text(c.text);
        EXPECT_EQ(flow::embedding_levels(std::vector<char32_t>(text.begin(), text.end()), c.rtl), c.levels);
    }
}

TEST_F(Shaping, MixedLineIsDrawnInVisualOrder) {
    // Hebrew with a Latin word and digits, in a right-to-left paragraph: the
    // line reads from the right; the Latin word and the number after it
    // (which takes the Latin's direction) read left to right.
    const LaidOut out = layout({paragraph({run("\u05E9\u05DC\u05D5\u05DD world 123")}, true)}, 400);
    const auto drawn = texts(out.items);
    std::vector<std::string> order;
    for (const draw::Text* text : drawn) order.push_back(text->text);
    EXPECT_EQ(order, (std::vector<std::string>{"world", " ", "123", " ", "\u05E9\u05DC\u05D5\u05DD"}));
    for (std::size_t i = 1; i < drawn.size(); ++i) EXPECT_GT(drawn[i]->x, drawn[i - 1]->x);

    // The Hebrew word's glyphs run from its last letter to its first; the
    // clusters point at each letter's bytes in the logical text.
    const draw::Text& hebrew = *drawn.back();
    std::vector<std::uint32_t> clusters;
    for (const PlacedGlyph& glyph : hebrew.glyphs) clusters.push_back(glyph.cluster);
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{6, 4, 2, 0}));
    // Aligned to the right, the line ends at the right edge.
    const LaidOut right = layout({paragraph({run("\u05E9\u05DC\u05D5\u05DD world 123")}, true, Alignment::Right)}, 400);
    const draw::Text& last = *texts(right.items).back();
    EXPECT_NEAR(last.x + advance_sum(last), 400, 1e-6);

    // The same words in a left-to-right paragraph: only the Hebrew and the
    // number after it turn around.
    const LaidOut ltr = layout({paragraph({run("abc \u05D0\u05D1\u05D2 123 def")})});
    EXPECT_EQ(line_items(ltr.items),
              (std::vector<std::vector<std::string>>{{"abc", " ", "123", " ", "\u05D0\u05D1\u05D2", " ", "def"}}));
    // Digits after Hebrew in a right-to-left paragraph stand left of it and
    // keep their own order.
    const LaidOut number = layout({paragraph({run("\u05D0\u05D1 12 \u05D2")}, true)}, 400);
    const auto parts = texts(number.items);
    EXPECT_EQ(line_items(number.items),
              (std::vector<std::vector<std::string>>{{"\u05D2", " ", "12", " ", "\u05D0\u05D1"}}));
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_LT(parts[2]->x, parts[4]->x);
}

TEST_F(Shaping, ItemsSplitByScriptDirectionAndFont) {
    if (!installed("Noto Sans Arabic")) GTEST_SKIP() << "Noto Sans Arabic is not installed";
    // One word mixing Latin, Arabic letters (from the fallback font) and
    // Hebrew: one text item per font and direction, no break between them.
    const LaidOut out = layout({paragraph({run("ab\u0628\u062A\u05D0\u05D1cd")})});
    const auto drawn = texts(out.items);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0]->text, "ab");
    EXPECT_EQ(drawn[3]->text, "cd");
    // Both right-to-left items, the later one drawn first.
    EXPECT_EQ(drawn[1]->text, "\u05D0\u05D1");
    EXPECT_EQ(drawn[2]->text, "\u0628\u062A");
    EXPECT_NE(drawn[1]->font, drawn[2]->font) << "Arabic comes from a fallback font";
    EXPECT_EQ(drawn[1]->glyphs.size(), 2u);
    EXPECT_EQ(drawn[2]->glyphs.size(), 2u);
    // Adjoining items: each right-to-left one starts where the one before ends.
    EXPECT_NEAR(drawn[2]->x, drawn[1]->x + advance_sum(*drawn[1]), 1e-9);
    EXPECT_NEAR(drawn[3]->x, drawn[2]->x + advance_sum(*drawn[2]), 1e-9);
}

TEST_F(Shaping, ArabicLettersJoin) {
    if (!installed("Noto Sans Arabic")) GTEST_SKIP() << "Noto Sans Arabic is not installed";
    const std::string beh = "\u0628";
    const std::vector<PlacedGlyph> isolated = glyphs_of(beh, "Noto Sans Arabic", true);
    ASSERT_EQ(isolated.size(), 1u);
    const std::vector<PlacedGlyph> joined = glyphs_of(beh + beh + beh, "Noto Sans Arabic", true);
    ASSERT_EQ(joined.size(), 3u);
    // Final, medial and initial forms, drawn from the word's end.
    std::vector<std::uint32_t> clusters;
    for (const PlacedGlyph& glyph : joined) {
        EXPECT_NE(glyph.id, isolated[0].id);
        clusters.push_back(glyph.cluster);
    }
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{4, 2, 0}));
    EXPECT_NE(joined[0].id, joined[2].id) << "the final and initial forms differ";
}

TEST_F(Shaping, LigaturesAndConjunctsFormOneCluster) {
    if (!installed("Noto Sans Devanagari")) GTEST_SKIP() << "Noto Sans Devanagari is not installed";
    // ka, virama, ssa: one conjunct glyph standing for three characters.
    const std::vector<PlacedGlyph> conjunct = glyphs_of("\u0915\u094D\u0937", "Noto Sans Devanagari");
    ASSERT_EQ(conjunct.size(), 1u);
    EXPECT_EQ(conjunct[0].cluster, 0u);
    // A vowel sign written after its consonant is drawn before it, in the
    // consonant's cluster.
    const std::vector<PlacedGlyph> vowel = glyphs_of("\u0915\u093F", "Noto Sans Devanagari");
    ASSERT_EQ(vowel.size(), 2u);
    EXPECT_EQ(vowel[0].cluster, vowel[1].cluster);

    if (!installed("DejaVu Sans")) return;
    // Latin ligatures: "fi" is one glyph for both letters, and a line is
    // never cut inside it.
    const std::vector<PlacedGlyph> ligature = glyphs_of("fi", "DejaVu Sans");
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_EQ(ligature[0].cluster, 0u);
}

TEST_F(Shaping, KerningNarrowsPairsAndPlainWordsStayText) {
    // Liberation Sans kerns "AV": the text item carries glyphs whose
    // advances hold the kerning, and the line is measured with it.
    const std::vector<PlacedGlyph> pair = glyphs_of("AV", sans);
    ASSERT_EQ(pair.size(), 2u);
    const double apart = layout({paragraph({run("A")})}).size.width + layout({paragraph({run("V")})}).size.width;
    EXPECT_LT(pair[0].advance + pair[1].advance, apart - 0.1);
    EXPECT_NEAR(layout({paragraph({run("AV")})}).size.width, pair[0].advance + pair[1].advance, 1e-9);
    // A word the font neither kerns nor joins is drawn from its characters.
    EXPECT_TRUE(glyphs_of("hello", sans).empty());
    EXPECT_TRUE(glyphs_of("\u05D0", sans, true).size() == 1) << "right to left always keeps its glyphs";
}

struct BreakCase {
    const char* name;
    std::string family;
    std::string text;
    double width;
    std::vector<std::string> lines;
};

TEST_F(Shaping, LinesBreakWhereTheUnicodeRulesAllow) {
    const std::string cjk = "Noto Sans CJK SC";
    const BreakCase cases[] = {
        {"after a hyphen", sans, "well-known", 70, {"well-", "known"}},
        {"after the slashes of an address, not inside its names", sans, "http://example.com/path/to", 140,
         {"http://", "example.com/", "path/to"}},
        {"ideographs one by one", cjk, "\u4E2D\u6587\u5B57\u7B26", 45, {"\u4E2D\u6587", "\u5B57\u7B26"}},
        {"never before closing punctuation", cjk, "\u4E2D\u6587\u3002\u5B57", 45,
         {"\u4E2D", "\u6587\u3002", "\u5B57"}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!installed(c.family)) continue;
        EXPECT_EQ(joined_lines(layout({paragraph({run(c.text, c.family)})}, c.width).items), c.lines);
    }
}

TEST_F(Shaping, ThaiBreaksBetweenClustersWhenAWordOverflows) {
    if (!installed("Noto Sans Thai")) GTEST_SKIP() << "Noto Sans Thai is not installed";
    // No spaces: the words run together and are cut where a line is full,
    // never before a vowel or tone mark that belongs to the letter before.
    const std::string text = "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48";
    const LaidOut out = layout({paragraph({run(text, "Noto Sans Thai")})}, 60);
    const std::vector<std::string> lines = joined_lines(out.items);
    ASSERT_GT(lines.size(), 1u);
    std::string all;
    for (const std::string& line : lines) {
        all += line;
        // A mark (U+0E31, U+0E34-U+0E3A, U+0E47-U+0E4E) never starts a line.
        const char32_t first = static_cast<char32_t>((line[0] & 0x0F) << 12 | (line[1] & 0x3F) << 6 | (line[2] & 0x3F));
        EXPECT_FALSE(first == 0x0E31 || (first >= 0x0E34 && first <= 0x0E3A) || (first >= 0x0E47 && first <= 0x0E4E))
            << line;
    }
    EXPECT_EQ(all, text);
}

TEST_F(Shaping, RightToLeftParagraphsMirrorIndentsAndBullets) {
    const std::string word = "\u05D0\u05D1\u05D2";
    const double w = advance_sum(*texts(layout({paragraph({run(word)})}).items).at(0));
    const struct {
        Alignment alignment;
        double x;
    } cases[] = {
        {Alignment::Left, 0},
        {Alignment::Right, 200 - w},
        {Alignment::Center, (200 - w) / 2},
        {Alignment::Justify, 200 - w},  // a last line keeps to the start side, the right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        const LaidOut drawn_out = layout({paragraph({run(word)}, true, c.alignment)}, 200);
        const auto drawn = texts(drawn_out.items);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0]->x, c.x, 1e-9);
    }

    // Indents count from the right edge, the bullet hangs right of the text.
    ParagraphBlock bulleted = paragraph({run(word)}, true, Alignment::Right);
    bulleted.left_indent = 30;
    bulleted.right_indent = 10;
    bulleted.bullet.emplace().text = "\u2022";
    const LaidOut drawn_out = layout({bulleted}, 200);
    const auto drawn = texts(drawn_out.items);
    ASSERT_EQ(drawn.size(), 2u);
    const draw::Text& bullet = *drawn[0];
    const draw::Text& text = *drawn[1];
    EXPECT_EQ(bullet.text, "\u2022");
    EXPECT_NEAR(text.x + w, 200 - 30, 1e-9);
    EXPECT_NEAR(bullet.x, 200 - 30 + bulleted.bullet_gap, 1e-9);
}

TEST_F(Shaping, AFontWithoutLayoutTablesDrawsItsCharacters) {
    testing::MiniFont font;
    font.cmaps = {{3, 1, testing::cmap_format4({{U'a', 1}, {U'b', 2}})}};
    context().resolver().add_font_file(FontBytes::owned(testing::mini_font(font)));
    const LaidOut drawn_out = layout({paragraph({run("ab", "Mini Sans", 10)})});
    const auto drawn = texts(drawn_out.items);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->text, "ab");
    EXPECT_TRUE(drawn[0]->glyphs.empty());
    EXPECT_NEAR(drawn_out.size.width, 13.0, 1e-9);  // 600 and 700 units of 1000 at 10 pt
    // In a right-to-left paragraph the Latin word still reads left to right.
    const LaidOut turned_out = layout({paragraph({run("ab", "Mini Sans", 10)}, true, Alignment::Right)}, 100);
    const auto turned = texts(turned_out.items);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0]->text, "ab");
    EXPECT_NEAR(turned[0]->x, 100 - 13.0, 1e-9);
}

// Hostile text stays bounded: every character is drawn once, in items that
// grow with the text and no faster.
TEST_F(Shaping, HostileTextStaysBounded) {
    std::string alternating;
    for (int i = 0; i < 10000; ++i) alternating += i % 2 == 0 ? "a\u05D0" : "1\u202B";
    std::string marks = "a";
    for (int i = 0; i < 100000; ++i) marks += "\u0301";
    // Bytes that are not UTF-8: a lone surrogate, a stray continuation.
    const std::string broken = "a\xED\xA0\x80" "b\x80" "c";
    const struct {
        const char* name;
        std::string text;
        std::size_t most_items;
    } cases[] = {
        {"direction changes", alternating, 30000},
        {"endless combining marks", marks, 2},
        {"malformed UTF-8", broken, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LaidOut out = layout({paragraph({run(c.text)})}, 500);
        const auto drawn = texts(out.items);
        EXPECT_LE(drawn.size(), c.most_items);
        EXPECT_GE(drawn.size(), 1u);
        for (const draw::Text* text : drawn) EXPECT_TRUE(std::isfinite(text->x));
    }
    const LaidOut repaired = layout({paragraph({run(broken)})}, 500);
    // Each byte that starts no character stands for one replacement character.
    std::string read;
    for (const draw::Text* text : texts(repaired.items)) read += text->text;
    EXPECT_EQ(read, "a\uFFFD\uFFFD\uFFFDb\uFFFDc");
}

}  // namespace
}  // namespace deckforge::typeset
