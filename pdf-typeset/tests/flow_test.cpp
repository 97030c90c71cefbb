/*
 * Checks the paragraph and frame layout engine end to end. Runs and paragraphs go through
 * layout_paragraphs, measure_paragraphs, ParagraphMeasurer or layout_frame. The drawn items that
 * come back are compared with positions worked out independently from the same DocumentContext.
 * Expected widths sum glyph advances one code point at a time, and expected heights come from the
 * used font's ascent, descent and line gap, so the numbers follow the compiled-in font data.
 * Helpers regroup drawn Text items by baseline so that expectations read as line strings, starting
 * x and baseline y.
 */
#include "pdf-typeset/flow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "drawn_items.hpp"
#include "utf8.hpp"

namespace deckforge::typeset {
namespace {

// Tolerance for positions that the engine and these helpers derive from the same font numbers, so
// they should agree to rounding error.
constexpr double eps = 1e-9;
const std::string sans = "Liberation Sans";
const std::string serif = "Liberation Serif";

// Builds a run with only text, family and size set, 12 pt sans by default; every other field keeps
// the TextRun default.
TextRun run(std::string text, double size = 12.0, std::string family = sans) {
    TextRun r;
    r.text = std::move(text);
    r.family = std::move(family);
    r.size = size;
    return r;
}

// Wraps runs in a paragraph with the given alignment, left by default, leaving indents, spacing
// and tabs at their defaults.
ParagraphBlock paragraph(std::vector<TextRun> runs, Alignment alignment = Alignment::Left) {
    ParagraphBlock p;
    p.runs = std::move(runs);
    p.alignment = alignment;
    return p;
}

// The Text items of one baseline, concatenated in drawing order.
struct Line {
    // The y shared by the grouped items; the expectations below place it at line height minus
    // descender depth, so y grows down the frame.
    double baseline = 0.0;
    double x = 0.0;  // of the first item
    std::string text;
};

using testing::items_of;
using testing::texts;

// Underline and strike rules, in drawing order.
std::vector<const draw::Line*> rules(const std::vector<DrawItem>& items) { return items_of<draw::Line>(items); }

// Walks the Text items in order and starts a new Line whenever an item's y differs from the
// current baseline by more than eps; otherwise its text is appended. Only neighbouring items
// merge, so items at y 10, 10, 24, 10 give three lines, and a raised run would split a line.
std::vector<Line> lines(const std::vector<DrawItem>& items) {
    std::vector<Line> out;
    for (const draw::Text* text : texts(items)) {
        if (out.empty() || std::abs(out.back().baseline - text->y) > eps) out.push_back({text->y, text->x, ""});
        out.back().text += text->text;
    }
    return out;
}

// Just the text of each grouped line, so whole line breaks can be compared at once.
std::vector<std::string> line_texts(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (const Line& line : lines(items)) out.push_back(line.text);
    return out;
}

// Independent context per test, with the compiled-in faces only, so results
// do not depend on the machine's fonts.
class Flow : public ::testing::Test {
protected:
    // Builds the context for the Linux platform; if creation fails, the fatal assertion stops the
    // test before its body runs, leaving context_ empty.
    void SetUp() override {
        auto created = create_document_context(HostPlatform::Linux, false);
        ASSERT_TRUE(created.has_value());
        context_.emplace(std::move(*created));
    }

    // Dereferences the optional filled in SetUp.
    DocumentContext& context() { return *context_; }

    // Index into context().fonts() of the face chosen to draw c for the family resolved with both
    // flags false; comparing it with a drawn item's font shows which face the engine picked.
    std::uint32_t font(const std::string& family, char32_t c = U'a') {
        return context().face_for_char(context().resolve_family(family, false, false), c);
    }

    // Width of the text as the fonts measure it, character by character.
    double width(std::string_view text, double size = 12.0, const std::string& family = sans) {
        // Resolved once; each code point then picks its own face, so characters the family lacks
        // are measured in whatever face the context chooses for them.
        const ResolvedFace face = context().resolve_family(family, false, false);
        double total = 0.0;
        // next_code_point moves pos past the UTF-8 sequence it decodes, which is what ends the
        // loop.
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = next_code_point(text, pos);
            const UsedFont& used = context().fonts()[context().face_for_char(face, c)];
            // Plain advances summed with no pair kerning, so strings whose letters kern would not
            // match the layout; the justification case picks letters without kerning pairs for
            // that reason.
            total += advance(used, glyph_for(used, c), size);
        }
        return total;
    }

    // Natural line height and descender depth of a font at a size.
    std::pair<double, double> metrics(const std::string& family = sans, double size = 12.0) {
        // Face picked for 'a' in the family; its metrics are per unit of size and are scaled by
        // multiplying.
        const UsedFont& used = context().fonts()[font(family)];
        // First the natural line height, then the descender depth: if ascent were 0.9, descent 0.2
        // and gap 0, 12 pt would give 13.2 and 2.4.
        return {(used.ascent + used.descent + used.line_gap) * size, used.descent * size};
    }

    // Lays the paragraphs out in a frame of the given width whose content starts at x 0; wrap
    // false keeps each line whole even when it is wider than the frame.
    LaidOut layout(std::vector<ParagraphBlock> paragraphs, double frame_width, bool wrap = true) {
        return layout_paragraphs(context(), paragraphs, frame_width, wrap);
    }

    std::optional<DocumentContext> context_;
};

// One line-breaking scenario: the runs, the text that must just fit the frame, and the lines
// expected.
struct BreakCase {
    const char* name;
    std::vector<TextRun> runs;
    const char* fits;  // the frame is just wider than this text
    std::vector<std::string> lines;
};

TEST_F(Flow, BreaksLinesAtTheRightPlaces) {
    // A second run in another colour, so that "hel" and "lo" meet inside one word across a run
    // boundary.
    TextRun red = run("lo");
    red.color = {1, 0, 0};
    const BreakCase cases[] = {
        {"greedy at spaces, trailing spaces dropped", {run("aaa bbb  ccc")}, "aaa bbb", {"aaa bbb", "ccc"}},
        {"a long word splits between characters", {run("abcdefgh")}, "abc", {"abc", "def", "gh"}},
        {"a long word starts a fresh line first", {run("xx abcdefgh")}, "abc", {"xx", "abc", "def", "gh"}},
        {"a character wider than the frame keeps its own line", {run("WW", 100)}, "", {"W", "W"}},
        {"ideographs break anywhere", {run("中文字符测试")}, "中文", {"中文", "字符", "测试"}},
        {"an ideographic space is a word of its own", {run("ab\u3000cd")}, "ab\u3000c", {"ab\u3000", "cd"}},
        {"a no-break space joins words", {run("xy ab\u00A0cd")}, "xy ab\u00A0c", {"xy", "ab\u00A0cd"}},
        {"a font change inside a word does not break", {run("xy ab\U0001D400cd")}, "xy ab\U0001D400c",
         {"xy", "ab\U0001D400cd"}},
        {"a run change inside a word does not break", {run("xy hel"), red}, "xy hel", {"xy", "hello"}},
        {"control characters are dropped", {run("a\x01" "b\x7f" "c\xc2\x85" "d")}, "abcd", {"abcd"}},
        {"a line feed keeps leading blanks", {run("a\n  b")}, "a  b", {"a", "  b"}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra 0.01 pt lets the fits text sit on one line while any further character
        // overflows; fits "abc" holds abc but not abcd. An empty fits leaves a 0.01 pt frame that
        // no character fits.
        const double frame = width(c.fits) + 0.01;
        EXPECT_EQ(line_texts(layout({paragraph(c.runs)}, frame).items), c.lines);
    }
}

TEST_F(Flow, TrailingLineFeedAndEmptyRunsTakeALine) {
    const auto [height, depth] = metrics();
    // A trailing line feed opens a second, empty line of the same height, and an empty run still
    // gives one line; runs whose size is zero, NaN or negative are dropped and leave no height at
    // all.
    EXPECT_NEAR(layout({paragraph({run("a\n")})}, 100).size.height, 2 * height, eps);
    EXPECT_NEAR(layout({paragraph({run("")})}, 100).size.height, height, eps);
    EXPECT_NEAR(layout({paragraph({run("x", 0), run("x", NAN), run("x", -3)})}, 100).size.height, 0.0, eps);
}

// The paragraph mark sizes the lines that hold no text: an empty
// paragraph, and the line after a trailing line feed.
TEST_F(Flow, ParagraphMarkSizesEmptyLastLines) {
    // Small is the line of the following paragraph, large the line the 40 pt serif mark produces.
    const auto [small, small_depth] = metrics(sans, 12);
    const auto [large, large_depth] = metrics(serif, 40);
    TextRun mark = run("", 40, serif);
    // Height of the first paragraph: the mark decides only for lines with no text after the last
    // break, while an empty line between two line feeds takes the run's size, hence 3 * small.
    const struct {
        const char* name;
        std::vector<TextRun> runs;
        double height;
    } cases[] = {
        {"no runs", {}, large},
        {"runs without text", {run("")}, large},
        {"unusable runs", {run("x", 0)}, large},
        {"after a line feed", {run("a\n")}, small + large},
        {"between line feeds the run's size", {run("a\n\nb")}, 3 * small},
        {"text ends the paragraph", {run("a")}, small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphBlock block = paragraph(c.runs);
        block.end_mark = mark;
        // Each case is followed by a one-line paragraph, so the total is the case's height plus
        // one small line, and the last baseline sits one small descender above the bottom.
        ParagraphBlock next = paragraph({run("b")});
        const LaidOut out = layout({block, next}, 100);
        EXPECT_NEAR(out.size.height, c.height + small, eps);
        EXPECT_NEAR(lines(out.items).back().baseline, c.height + small - small_depth, eps);
    }
    // A mark of unusable size leaves an empty paragraph without height.
    ParagraphBlock empty;
    // A NaN size makes the mark unusable, and with no runs nothing else gives the paragraph a
    // line.
    empty.end_mark = run("", NAN);
    EXPECT_NEAR(layout({empty}, 100).size.height, 0.0, eps);
}

TEST_F(Flow, CapitalsShiftsAndLetterSpacing) {
    // All capitals upper-cases every letter, accents included, at the run's size.
    TextRun all = run("Big é", 20);
    all.caps = Caps::All;
    TextRun small = run("Ab1c", 20);
    // Small capitals draw lower-case letters as capitals at 16 pt, four fifths of 20 as the
    // expected sizes show, while capitals and digits keep 20 pt.
    small.caps = Caps::Small;
    const LaidOut out = layout({paragraph({all}), paragraph({small})}, 500);
    std::vector<std::pair<std::string, double>> drawn;
    // Pieces split at size changes and around spaces, which is why BIG, the space and É come out
    // as separate items.
    for (const draw::Text* text : texts(out.items)) drawn.emplace_back(text->text, text->size);
    const std::vector<std::pair<std::string, double>> expected{
        {"BIG", 20}, {" ", 20}, {"É", 20}, {"A", 20}, {"B", 16}, {"1", 20}, {"C", 16}};
    EXPECT_EQ(drawn, expected);
    // One word still: the smaller capitals follow without a gap.
    const auto items = texts(out.items);
    // The 16 pt B starts exactly where the 20 pt A ends.
    EXPECT_NEAR(items[4]->x, width("A", 20), eps);

    TextRun raised = run("x", 12);
    // Rise is a fraction of the size: 0.5 at 12 pt lifts the piece 6 pt, and y decreases going up.
    raised.rise = 0.5;
    raised.underline = Underline::Single;
    TextRun spaced = run("ab", 12);
    spaced.letter_spacing = 3;
    const LaidOut shifted = layout({paragraph({run("a"), raised, spaced})}, 500);
    const auto parts = texts(shifted.items);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NEAR(parts[1]->y, parts[0]->y - 6, eps) << "raised by half its size";
    // The underline follows the raised baseline, offset by the font's underline position scaled to
    // 12 pt.
    EXPECT_NEAR(rules(shifted.items)[0]->y1,
                parts[1]->y - context().fonts()[font(sans)].underline_position * 12, eps);
    EXPECT_DOUBLE_EQ(parts[2]->char_spacing, 3);
    EXPECT_DOUBLE_EQ(parts[0]->char_spacing, 0);
    // Each of the two letters adds 3 pt after it, the last one included, hence 6 beyond the plain
    // width of axab.
    EXPECT_NEAR(shifted.size.width, width("axab") + 6, eps) << "spacing after every letter counts";

    // Measured spacing wraps lines too, and scales with the text.
    spaced.text = "ab ab";
    // Three characters with 3 pt after each make the width of "ab " plus 9; 0.01 more holds "ab "
    // but not the second ab, so the line breaks there.
    const double narrow = width("ab ", 12) + 9 + 0.01;
    EXPECT_EQ(line_texts(layout({paragraph({spaced})}, narrow).items), (std::vector<std::string>{"ab", "ab"}));
    ParagraphMeasurer measurer(context(), {paragraph({spaced})});
    // At scale 0.5 the text is measured at 6 pt and the spacing halves to 1.5 pt on each of the
    // five characters, giving the extra 7.5.
    EXPECT_NEAR(measurer.measure(500, true, 0.5).width, width("ab ab", 6) + 5 * 1.5, eps);
}

TEST_F(Flow, TabStopsAlignTheTextAfterThem) {
    // Width of the part before the decimal point in 12.50.
    const double dot = width("12");
    const struct {
        const char* name;
        TabAlignment alignment;
        double x;  // of the text after the tab
    } cases[] = {
        {"left", TabAlignment::Left, 100},
        {"right", TabAlignment::Right, 100 - width("12.50")},
        {"centre", TabAlignment::Center, 100 - width("12.50") / 2},
        {"decimal", TabAlignment::Decimal, 100 - dot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphBlock p = paragraph({run("a\t12.50")});
        // The stops are listed out of order, yet in every alignment the text is placed against the
        // 100 stop: left starts at it, right ends at it, centre centres on it, decimal puts the
        // point on it.
        p.tab_stops = {{200, TabAlignment::Left}, {100, c.alignment}};
        EXPECT_NEAR(texts(layout({p}, 500).items).back()->x, c.x, eps);
    }
    // Stops are measured from the frame's edge, not the indent; past the
    // last stop the default interval takes over.
    ParagraphBlock indented = paragraph({run("a\tb\tc\td")});
    // The left indent puts "a" at 30; the 50 stop takes b, the NaN stop is skipped, and past the
    // last usable stop the 40 pt interval gives 80 for c and 120 for d.
    indented.left_indent = 30;
    indented.tab_stops = {{50, TabAlignment::Left}, {NAN, TabAlignment::Right}};
    indented.default_tab = 40;
    const auto placed = texts(layout({indented}, 500).items);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_NEAR(placed[1]->x, 50, eps);
    EXPECT_NEAR(placed[2]->x, 80, eps);
    EXPECT_NEAR(placed[3]->x, 120, eps);
    // A decimal stop without a point in the text ends the text there.
    ParagraphBlock whole = paragraph({run("\t125")});
    whole.tab_stops = {{100, TabAlignment::Decimal}};
    // With no point in the text, 125 ends at the stop, as it would at a right stop.
    EXPECT_NEAR(texts(layout({whole}, 500).items).back()->x, 100 - width("125"), eps);
}

TEST_F(Flow, MissingGlyphsStillMeasureAndReport) {
    // No compiled-in face has ideographs: they draw as glyph 0 of the resolved face.
    const LaidOut out = layout({paragraph({run("中")})}, 100);
    ASSERT_EQ(texts(out.items).size(), 1u);
    // Drawn in the family's own face, the one chosen for 'a', and still given a nonzero width.
    EXPECT_EQ(texts(out.items)[0]->font, font(sans));
    EXPECT_GT(out.size.width, 0.0);
    const auto& degradations = context().degradations();
    // The context records a GlyphMissing degradation naming the character; the list is searched
    // because other entries can sit beside it.
    const bool reported = std::any_of(degradations.begin(), degradations.end(), [](const Degradation& d) {
        const auto* missing = std::get_if<degrade::GlyphMissing>(&d.payload);
        return missing != nullptr && missing->character == U'中';
    });
    EXPECT_TRUE(reported);
}

TEST_F(Flow, SpacesAreDrawnInTheSpaceFace) {
    // Three pieces, a, the space and b, each starting where the summed widths before it end, and
    // the content is exactly as wide as the string.
    const LaidOut out = layout({paragraph({run("a b")})}, 200);
    const auto items = texts(out.items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1]->text, " ");
    EXPECT_NEAR(items[1]->x, width("a"), eps);
    EXPECT_NEAR(items[2]->x, width("a "), eps);
    EXPECT_NEAR(out.size.width, width("a b"), eps);
}

TEST_F(Flow, TabsAdvanceToMultiplesOf36) {
    // Next multiple of 36 strictly past the text: a width of 70 gives floor(70 / 36 + 1) * 36 =
    // 72, and a width of exactly 72 would give 108.
    const double wide = std::floor(width("abcdefghijk") / 36 + 1) * 36;
    const struct {
        const char* text;
        double x;  // of the "b" after the tab
    } cases[] = {{"\tb", 36}, {"a\tb", 36}, {"abcdefghijk\tb", wide}, {"a\t\tb", 72}, {"a\n\tb", 36}};
    // A tab at a line start still moves to 36, not 0; two tabs after "a" reach 72; after a line
    // feed the count starts again from the frame's edge.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LaidOut out = layout({paragraph({run(c.text)})}, 500);
        EXPECT_NEAR(texts(out.items).back()->x, c.x, eps);
    }
}

TEST_F(Flow, LineAdvanceAndBaselines) {
    const auto [height, depth] = metrics();
    // Multiple scales the natural height; a negative multiple and an exact size of zero both fall
    // back to the natural height.
    const struct {
        LineSpacing spacing;
        double advance;
    } cases[] = {
        {{LineSpacingKind::Multiple, 1.0}, height},
        {{LineSpacingKind::Multiple, 1.5}, 1.5 * height},
        {{LineSpacingKind::Multiple, -1.0}, height},
        {{LineSpacingKind::Exactly, 30.0}, 30.0},
        {{LineSpacingKind::Exactly, 0.0}, height},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advance);
        ParagraphBlock p = paragraph({run("a\nb")});
        p.line_spacing = c.spacing;
        const LaidOut out = layout({p}, 100);
        const auto all = lines(out.items);
        ASSERT_EQ(all.size(), 2u);
        // Extra leading goes above the text.
        EXPECT_NEAR(all[0].baseline, c.advance - depth, eps);
        EXPECT_NEAR(all[1].baseline, 2 * c.advance - depth, eps);
        // The content height is two full advances, leading included.
        EXPECT_NEAR(out.size.height, 2 * c.advance, eps);
    }
}

TEST_F(Flow, LineHeightIsTheTallestPiece) {
    const auto [small, small_depth] = metrics(sans, 10);
    const auto [large, large_depth] = metrics(serif, 30);
    // A 10 pt sans piece and a 30 pt serif piece share one line; height and descender are maxima
    // taken separately, so they may come from different pieces.
    const LaidOut out = layout({paragraph({run("a", 10), run(" b", 30, serif)})}, 500);
    EXPECT_NEAR(out.size.height, std::max(small, large), eps);
    EXPECT_NEAR(lines(out.items)[0].baseline, std::max(small, large) - std::max(small_depth, large_depth), eps);
}

TEST_F(Flow, ParagraphSpacingAccumulatesAcrossEmptyParagraphs) {
    const auto [height, depth] = metrics();
    // Gaps sum the spacing of every paragraph in between: 10 + 5 + 7 + 3 = 25 before b, then 50
    // more before c, to which the negative space_before adds nothing.
    ParagraphBlock first = paragraph({run("a")});
    first.space_before = 20;  // nothing above the first line of a frame
    first.space_after = 10;
    // No runs and no end mark: this paragraph adds no line, only its spacing.
    ParagraphBlock empty;
    empty.space_before = 5;
    empty.space_after = 7;
    ParagraphBlock third = paragraph({run("b")});
    third.space_before = 3;
    third.space_after = 50;  // not part of the content
    ParagraphBlock ignored = paragraph({run("c")});
    ignored.space_before = -4;
    // NaN spacing after the last paragraph adds nothing; the content ends at c's line, 3 * height
    // + 75.
    ignored.space_after = NAN;

    const LaidOut out = layout({first, empty, third, ignored}, 100);
    const auto all = lines(out.items);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NEAR(all[0].baseline, height - depth, eps);
    EXPECT_NEAR(all[1].baseline, 2 * height + 25 - depth, eps);
    EXPECT_NEAR(all[2].baseline, 3 * height + 75 - depth, eps);
    EXPECT_NEAR(out.size.height, 3 * height + 75, eps);
}

TEST_F(Flow, AlignmentShiftsLines) {
    // Measured without the trailing spaces, which take no part in alignment or in the content
    // width.
    const double w = width("Hello world");
    const struct {
        Alignment alignment;
        double frame;
        double x;
    } cases[] = {
        {Alignment::Left, 200, 0},
        {Alignment::Center, 200, (200 - w) / 2},
        {Alignment::Right, 200, 200 - w},
        {Alignment::Center, 10, (10 - w) / 2},  // too wide: shifted left
        {Alignment::Justify, 200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // wrap false keeps the line whole even in the 10 pt frame, so centring gives a negative x.
        const LaidOut out = layout({paragraph({run("Hello world   ")}, c.alignment)}, c.frame, false);
        EXPECT_NEAR(lines(out.items)[0].x, c.x, eps);
        EXPECT_NEAR(out.size.width, c.x + w, eps);
    }
}

TEST_F(Flow, JustifyStretchesAllButLastAndLineFeedLines) {
    // 5 pt wider than the first line, so the justified line has to spread those 5 pt over its
    // spaces.
    const double frame = width("aa bb cc") + 5;
    // Letters without kerning pairs, whose words are as wide as their letters.
    const LaidOut out = layout({paragraph({run("aa bb cc dd ee\nhh gg")}, Alignment::Justify)}, frame);
    // Items run aa, space, bb, space, cc on the first line, since the space after cc is dropped at
    // the break; then dd, space, ee, and hh, space, gg.
    const auto items = texts(out.items);
    ASSERT_EQ(line_texts(out.items), (std::vector<std::string>{"aa bb cc", "dd ee", "hh gg"}));
    // First line: the two spaces share the remaining 5 pt.
    EXPECT_NEAR(items[2]->x, width("aa ") + 2.5, eps);
    // The last word of the stretched line ends flush with the frame.
    EXPECT_NEAR(items[4]->x + width("cc"), frame, eps);
    // Ended by a line feed, and the last line: natural spacing.
    EXPECT_NEAR(items[7]->x, width("dd "), eps);
    EXPECT_NEAR(items[10]->x, width("hh "), eps);
    // The stretched line makes the content exactly as wide as the frame.
    EXPECT_NEAR(out.size.width, frame, eps);
}

TEST_F(Flow, IndentsAndFirstLineOffset) {
    ParagraphBlock p = paragraph({run("aaa bbb ccc")});
    p.left_indent = 20;
    p.first_line_offset = -15;
    p.right_indent = 10;
    // Room for two words on the first line, one on the others.
    const double frame = 15 + width("aaa bbb") + 0.01;
    const auto all = lines(layout({p}, frame).items);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "aaa bbb");
    EXPECT_NEAR(all[0].x, 5, eps);
    EXPECT_NEAR(all[1].x, 20, eps);

    // A negative left indent and an infinite offset are both disregarded, putting the first line
    // at 0.
    p.left_indent = -5;  // counts as 0
    p.first_line_offset = INFINITY;
    EXPECT_NEAR(lines(layout({p}, 500).items)[0].x, 0, eps);

    // A first line hanging further left than the frame starts at its edge.
    p.left_indent = 10;
    p.first_line_offset = -25;
    EXPECT_NEAR(lines(layout({p}, 500).items)[0].x, 0, eps);
}

TEST_F(Flow, BulletHangsBeforeTheFirstLine) {
    ParagraphBlock p = paragraph({run("aaa bbb")});
    // Bullet with a size factor of 1.5, so 18 pt for 12 pt text, drawn in the serif face chosen
    // for the bullet character.
    p.left_indent = 18;
    p.bullet = Bullet{"\u2022", serif, 1.5, std::nullopt, std::nullopt};
    const LaidOut out = layout({p}, 18 + width("aaa") + 0.01);
    const auto items = texts(out.items);
    ASSERT_EQ(items.size(), 3u);  // bullet, "aaa", "bbb"
    const draw::Text& bullet = *items[0];
    EXPECT_EQ(bullet.text, "\u2022");
    EXPECT_EQ(bullet.font, font(serif, U'\u2022'));
    EXPECT_NEAR(bullet.size, 18, eps);
    EXPECT_NEAR(bullet.y, items[1]->y, eps);
    // The bullet's right edge sits 6 pt short of the 18 pt indent, at 12.
    EXPECT_NEAR(bullet.x + width("\u2022", 18, serif), 18 - 6, eps);
    // The bullet does not count towards the line height.
    EXPECT_NEAR(out.size.height, 2 * metrics().first, eps);
}

TEST_F(Flow, UnderlineAndStrikeRules) {
    // At 0.5 pt any scaled thickness below 0.1 pt is raised to 0.1, as the max in the expectations
    // requires.
    for (const double size : {20.0, 0.5}) {
        SCOPED_TRACE(size);
        TextRun r = run("ab c", size);
        r.underline = Underline::Single;
        r.strike = Strike::Single;
        r.color = {0, 0, 1};
        const LaidOut out = layout({paragraph({r})}, 500);
        const UsedFont& used = context().fonts()[font(sans)];
        const double baseline = lines(out.items)[0].baseline;
        const auto drawn = rules(out.items);
        ASSERT_EQ(drawn.size(), 6u);  // "ab", " ", "c": underline and strike each
        // Each piece gets its underline first, then its strike.
        const draw::Line& under = *drawn[0];
        const draw::Line& strike = *drawn[1];
        EXPECT_NEAR(under.y1, baseline - used.underline_position * size, eps);
        EXPECT_NEAR(under.y2, under.y1, eps);
        EXPECT_NEAR(under.x2 - under.x1, width("ab", size), eps);
        EXPECT_NEAR(under.width, std::max(used.underline_thickness * size, 0.1), eps);
        EXPECT_NEAR(strike.y1, baseline - used.strikeout_position * size, eps);
        EXPECT_NEAR(strike.width, std::max(used.strikeout_size * size, 0.1), eps);
        EXPECT_EQ(under.color, r.color);
        // The sixth rule, the strike of c, ends at the full text width.
        EXPECT_NEAR(drawn[5]->x2, width("ab c", size), eps);
    }
}

TEST_F(Flow, UnderlineStylesHighlightAndColours) {
    const UsedFont& used = context().fonts()[font(sans)];
    // Underline thickness and strike size at 20 pt; solid rule widths and dash lengths are
    // multiples of these.
    const double t = used.underline_thickness * 20;
    const double strike_t = used.strikeout_size * 20;
    const struct {
        const char* name;
        Underline underline;
        Strike strike;
        std::vector<double> widths;  // of the rules, in order
        std::vector<double> dash;    // of the one patterned path
        bool wavy;
    } cases[] = {
        {"single", Underline::Single, Strike::None, {t}, {}, false},
        {"heavy", Underline::Heavy, Strike::None, {2 * t}, {}, false},
        {"double over a double strike", Underline::Double, Strike::Double, {t, t, strike_t, strike_t}, {}, false},
        {"dotted", Underline::Dotted, Strike::None, {}, {t, t}, false},
        {"long dashes, heavy", Underline::LongDashedHeavy, Strike::None, {}, {16 * t, 6 * t}, false},
        {"dot dot dash", Underline::DotDotDash, Strike::None, {}, {4 * t, 2 * t, t, 2 * t, t, 2 * t}, false},
        {"wavy", Underline::Wavy, Strike::None, {}, {}, true},
    };
    // Solid styles come out as Line rules; dotted, dashed and wavy ones as one stroked Path,
    // dashed through its pattern and wavy ending in a curve.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun r = run("ab", 20);
        r.underline = c.underline;
        r.strike = c.strike;
        r.color = {0, 0, 1};
        // The underline colour differs from the text colour, so each rule's colour shows where it
        // came from.
        r.underline_color = PageRgb{1, 0, 0};
        const auto items = layout({paragraph({r})}, 500).items;
        std::vector<double> widths;
        for (const draw::Line* rule : rules(items)) widths.push_back(rule->width);
        ASSERT_EQ(widths.size(), c.widths.size());
        for (std::size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], eps);
        const auto paths = items_of<draw::Path>(items);
        // No path for solid styles, exactly one for patterned or wavy ones.
        ASSERT_EQ(paths.size(), c.dash.empty() && !c.wavy ? 0u : 1u);
        if (!paths.empty()) {
            EXPECT_EQ(paths[0]->stroke->color, (PageRgb{1, 0, 0}));
            ASSERT_EQ(paths[0]->stroke->dash.size(), c.dash.size());
            for (std::size_t i = 0; i < c.dash.size(); ++i) EXPECT_NEAR(paths[0]->stroke->dash[i], c.dash[i], eps);
            const bool curved = std::holds_alternative<seg::CurveTo>(paths[0]->segments.back());
            EXPECT_EQ(curved, c.wavy);
        }
        // The underline takes its own colour, the strike the text's.
        if (!widths.empty()) {
            EXPECT_EQ(rules(items)[0]->color, (PageRgb{1, 0, 0}));
        }
        if (c.strike != Strike::None) {
            EXPECT_EQ(rules(items).back()->color, (PageRgb{0, 0, 1}));
        }
    }

    // Words leaves the spaces bare; an enormous piece keeps its wave bounded.
    TextRun words = run("ab cd", 20);
    // Words draws rules for ab and cd only, none under the space.
    words.underline = Underline::Words;
    EXPECT_EQ(rules(layout({paragraph({words})}, 500).items).size(), 2u);
    TextRun wide = run("ab", 20);
    wide.underline = Underline::Wavy;
    // A huge letter spacing makes the piece enormous; with wrap off it stays on one line, and its
    // wave still has at most 513 segments.
    wide.letter_spacing = 1e9;
    const auto waves = items_of<draw::Path>(layout({paragraph({wide})}, 500, false).items);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_LE(waves[0]->segments.size(), 513u);

    // A highlight is a box behind the glyphs, spaces included.
    TextRun marked = run("a b", 20);
    marked.highlight = PageRgb{1, 1, 0};
    // A plain run comes before the highlighted one, so the first box must start after x.
    const auto items = layout({paragraph({run("x", 20), marked})}, 500).items;
    const auto boxes = items_of<draw::FillRect>(items);
    ASSERT_EQ(boxes.size(), 3u);  // "a", " ", "b"
    EXPECT_TRUE(std::holds_alternative<draw::FillRect>(items.front().value)) << "boxes come before the glyphs";
    EXPECT_NEAR(boxes[0]->x, width("x", 20), eps);
    EXPECT_NEAR(boxes[2]->x + boxes[2]->w - boxes[0]->x, width("a b", 20), eps);
    // Boxes span ascent plus descent at the run size, without the line gap.
    EXPECT_NEAR(boxes[0]->h, (used.ascent + used.descent) * 20, eps);
}

TEST_F(Flow, BulletColourAndSizeInPoints) {
    ParagraphBlock p = paragraph({run("aaa", 12)});
    p.left_indent = 18;
    // Green and an absolute 9 pt size; the factor 3.0 alone would have made the bullet 36 pt.
    p.bullet = Bullet{"-", std::nullopt, 3.0, 9.0, PageRgb{0, 1, 0}};
    const auto items = texts(layout({p}, 200).items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0]->size, 9, eps) << "points win over the factor";
    EXPECT_EQ(items[0]->color, (PageRgb{0, 1, 0}));
}

TEST_F(Flow, MeasuringMatchesLayout) {
    // A justified bulleted paragraph, an empty one and a centred mixed-script one with a tab and a
    // tighter multiple, so measuring has to handle bullets, empty paragraphs, fallback and
    // spacing.
    ParagraphBlock bulleted = paragraph({run("one two three four five six seven")}, Alignment::Justify);
    bulleted.bullet = Bullet{"1.", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    bulleted.left_indent = 18;
    bulleted.space_after = 6;
    ParagraphBlock centred = paragraph({run("中文 mixed\ttext", 14), run(" more", 9, serif)}, Alignment::Center);
    centred.space_before = 4;
    centred.line_spacing = {LineSpacingKind::Multiple, 0.9};
    const std::vector<ParagraphBlock> paragraphs{bulleted, ParagraphBlock{}, centred};
    for (const bool wrap : {true, false}) {
        const LaidOut laid = layout(paragraphs, 80, wrap);
        const ContentSize measured = measure_paragraphs(context(), paragraphs, 80, wrap);
        // Compared exactly: measuring must follow the same arithmetic as layout, not merely land
        // close to it.
        EXPECT_EQ(measured.width, laid.size.width);
        EXPECT_EQ(measured.height, laid.size.height);
    }
}

TEST_F(Flow, MeasurerMatchesScaledRunsAndStopsAtItsLimit) {
    ParagraphBlock first = paragraph({run("one two three four five six seven eight", 20)});
    first.space_after = 5;
    ParagraphBlock second = paragraph({run("中文 mixed text", 16), run(" more", 9, serif)});
    second.line_spacing = {LineSpacingKind::Multiple, 0.8};
    const std::vector<ParagraphBlock> paragraphs{first, second};
    // One measurer built from the unscaled paragraphs answers every scale, and each answer must
    // equal a fresh measurement of runs scaled by hand.
    ParagraphMeasurer measurer(context(), paragraphs);
    for (const double scale : {1.0, 0.75, 0.3}) {
        std::vector<ParagraphBlock> scaled = paragraphs;
        for (auto& p : scaled)
            for (auto& r : p.runs) r.size *= scale;
        const ContentSize expected = measure_paragraphs(context(), scaled, 90, true);
        const ContentSize measured = measurer.measure(90, true, scale);
        EXPECT_EQ(measured.height, expected.height) << scale;
        EXPECT_EQ(measured.width, expected.width) << scale;
    }
    // Spacing changes between measurements take effect without reshaping.
    measurer.paragraphs()[1].line_spacing.value = 0.5;
    std::vector<ParagraphBlock> tighter = paragraphs;
    tighter[1].line_spacing.value = 0.5;
    EXPECT_EQ(measurer.measure(90, true, 1.0).height, measure_paragraphs(context(), tighter, 90, true).height);
    // A limit ends the measurement early, above the limit and below the whole.
    const double whole = measurer.measure(90, true, 1.0).height;
    // The fourth argument is a height limit: measuring stops once the height passes it, so the
    // result exceeds 10 yet falls short of the whole.
    const double limited = measurer.measure(90, true, 1.0, 10.0).height;
    EXPECT_GT(limited, 10.0);
    EXPECT_LT(limited, whole);
}

// A frame with its corner at (100, 50), w wide and h high; its other settings keep their defaults.
TextFrame frame_of(std::vector<ParagraphBlock> paragraphs, double w, double h) {
    TextFrame frame;
    frame.x0 = 100;
    frame.y0 = 50;
    frame.x1 = 100 + w;
    frame.y1 = 50 + h;
    frame.paragraphs = std::move(paragraphs);
    return frame;
}

// count one-line paragraphs, each a single x at the given size.
std::vector<ParagraphBlock> lines_of(int count, double size) {
    std::vector<ParagraphBlock> out;
    for (int i = 0; i < count; ++i) out.push_back(paragraph({run("x", size)}));
    return out;
}

TEST_F(Flow, FontScaleShrinksUntilTheTextFits) {
    // One 100 pt line is the frame height in every case, so n lines at scale s stack to n * s of
    // it.
    const double height = metrics(sans, 100).first;  // of one 100 pt line
    // Two lines at 0.5 fill the frame; four at 0.5 need twice its height, so the search drops to
    // between 24 and 25 pt; 200 lines hit the 0.05 floor at 5 pt unless a smaller scale is given;
    // no scale leaves 100 pt text overflowing.
    const struct {
        const char* name;
        std::optional<double> scale;
        int lines;
        double frame_height;
        double min_size;
        double max_size;
    } cases[] = {
        {"fits at the given scale", 0.5, 2, height, 50, 50},
        {"a scale above 1 is capped", 1.5, 1, height, 100, 100},
        {"overflow at 0.5 shrinks further", 0.5, 4, height, 24, 25},
        {"never below 0.05", 0.5, 200, height, 5, 5},
        {"nor below a smaller given scale", 0.01, 200, height, 1, 1},
        {"an unusable scale still shrinks", 0.0, 4, height, 24, 25},
        {"without a scale the text overflows", std::nullopt, 4, height, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextFrame frame = frame_of(lines_of(c.lines, 100), 500, c.frame_height);
        frame.font_scale = c.scale;
        // The drawn items are placed in the page coordinates of the frame, offset by its corner.
        const auto items = layout_frame(context(), frame);
        const auto drawn = texts(items);
        ASSERT_EQ(drawn.size(), static_cast<std::size_t>(c.lines));
        EXPECT_GE(drawn[0]->size, c.min_size - 1e-6);
        EXPECT_LE(drawn[0]->size, c.max_size + 1e-6);
        // Only for sizes the search chose inside the bounds: the last descender ends within the
        // frame, and text 0.1% larger would not fit, so the search settles near the largest
        // fitting size.
        if (c.min_size < 100 && c.min_size > 5) {
            // The largest size that fits: the last line's descender ends inside.
            const auto [line, depth] = metrics(sans, drawn[0]->size);
            EXPECT_LE(drawn.back()->y + depth, frame.y1 + 1e-6);
            EXPECT_GT(c.lines * metrics(sans, drawn[0]->size * 1.001).first, c.frame_height);
        }
    }
}

TEST_F(Flow, AnchorPlacesTheContent) {
    const auto [line, depth] = metrics();
    // Overflowing content anchored at the bottom or middle starts above the frame, at a negative
    // offset.
    const struct {
        Anchor anchor;
        int lines;
        double top;  // of the content, in the 40 pt high frame
    } cases[] = {
        {Anchor::Top, 1, 0},
        {Anchor::Middle, 1, (40 - line) / 2},
        {Anchor::Bottom, 1, 40 - line},
        {Anchor::Bottom, 5, 40 - 5 * line},  // overflow: above the frame
        {Anchor::Middle, 5, (40 - 5 * line) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TextFrame frame = frame_of(lines_of(c.lines, 12), 200, 40);
        frame.anchor = c.anchor;
        // Only the first line is underlined, so the first rule belongs to the first text.
        frame.paragraphs[0].runs[0].underline = Underline::Single;
        const auto items = layout_frame(context(), frame);
        const auto drawn = texts(items);
        ASSERT_FALSE(drawn.empty());
        EXPECT_NEAR(drawn[0]->x, 100, eps);
        // The first baseline is the frame's top plus the offset plus one line less its descender.
        EXPECT_NEAR(drawn[0]->y, 50 + c.top + line - depth, 1e-9);
        // Rules move with their text.
        const draw::Line& under = *rules(items).at(0);
        EXPECT_NEAR(under.x1, 100, eps);
        EXPECT_NEAR(under.y1, drawn[0]->y - context().fonts()[font(sans)].underline_position * 12, 1e-9);
    }
}

TEST_F(Flow, ColumnsFillOneAfterAnother) {
    const auto [line, depth] = metrics();
    // Three lines fit a column; the frame is 200 wide, two columns 20 apart.
    TextFrame frame = frame_of(lines_of(7, 12), 200, 3 * line + 1);
    frame.columns = 2;
    // Each column is (200 - 20) / 2 = 90 wide, so the second starts at 100 + 90 + 20 = 210.
    frame.column_gap = 20;
    const auto drawn = texts(layout_frame(context(), frame));
    ASSERT_EQ(drawn.size(), 7u);
    const double xs[] = {100, 100, 100, 210, 210, 210, 210};  // the last column takes the rest
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_NEAR(drawn[i]->x, xs[i], eps) << i;
        // The row index restarts in the second column, so its first line shares the baseline of
        // the first column's first line.
        EXPECT_NEAR(drawn[i]->y, 50 + (i < 3 ? i : i - 3) * line + line - depth, 1e-9) << i;
    }
    // The shrink search counts the columns: seven lines fit two columns
    // of four at a scale a little under one.
    frame.font_scale = 1.0;
    // One point short of four lines per column at 12 pt, so two columns of four need a scale just
    // under one, and item 4, the fifth line, opens the second column.
    frame.y1 = frame.y0 + 4 * line - 1;
    const auto shrunk = texts(layout_frame(context(), frame));
    EXPECT_LT(shrunk[0]->size, 12);
    EXPECT_GT(shrunk[0]->size, 11);
    EXPECT_NEAR(shrunk[4]->x, 210, eps);

    // Gaps that leave no room are dropped; a huge count stays bounded.
    frame = frame_of(lines_of(3, 12), 200, line + 1);
    frame.columns = 3;
    // A 1000 pt gap leaves no room, so the gaps are dropped and three columns 200 / 3 wide sit
    // side by side, the third starting at 100 + 2 * 200 / 3.
    frame.column_gap = 1000;
    const auto crowded = texts(layout_frame(context(), frame));
    EXPECT_NEAR(crowded[2]->x, 100 + 2 * 200.0 / 3, 1e-9);
    // Four billion columns still yield all three lines.
    frame.columns = 4000000000u;
    frame.column_gap = 0;
    EXPECT_EQ(texts(layout_frame(context(), frame)).size(), 3u);
}

TEST_F(Flow, CentredBlockKeepsItsLinesAndAlignment) {
    ParagraphBlock left = paragraph({run("wide line here")});
    ParagraphBlock right = paragraph({run("short")}, Alignment::Right);
    TextFrame frame = frame_of({left, right}, 300, 100);
    frame.center_block = true;
    const auto drawn = lines(layout_frame(context(), frame));
    // The block is as wide as its widest line and is centred as a whole.
    const double block = width("wide line here");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn[0].x, 100 + (300 - block) / 2, 1e-9);
    // The right-aligned short line ends at the block's right edge, not at the frame's.
    EXPECT_NEAR(drawn[1].x + width("short"), 100 + (300 + block) / 2, 1e-9) << "right-aligned in the block";
}

TEST_F(Flow, RotationWrapsTheItemsInAGroup) {
    TextFrame frame = frame_of({paragraph({run("Hello")})}, 200, 100);
    const std::vector<DrawItem> upright = layout_frame(context(), frame);
    // Centre of the frame from (100, 50) to (300, 150), the point the rotation turns about.
    const double cx = 200, cy = 100;
    // An Affine maps x to a x + c y + e and y to b x + d y + f, as the centre check below uses; 90
    // and -270 give the same matrix, and 360 or NaN leave the items unwrapped.
    const struct {
        double degrees;
        std::optional<Affine> transform;
    } cases[] = {
        {90, Affine{0, 1, -1, 0, cx + cy, cy - cx}},
        {-270, Affine{0, 1, -1, 0, cx + cy, cy - cx}},
        {180, Affine{-1, 0, 0, -1, 2 * cx, 2 * cy}},
        {270, Affine{0, -1, 1, 0, cx - cy, cy + cx}},
        {360, std::nullopt},
        {NAN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        frame.rotation = c.degrees;
        const std::vector<DrawItem> items = layout_frame(context(), frame);
        if (!c.transform) {
            EXPECT_EQ(items, upright);
            continue;
        }
        ASSERT_EQ(items.size(), 1u);
        const auto* group = std::get_if<draw::Group>(&items[0].value);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->transform, c.transform);  // exact, not merely close
        // The children are exactly the upright items; only the group's transform turns them.
        EXPECT_EQ(group->children, upright);
        EXPECT_FALSE(group->clip.has_value());
    }

    frame.rotation = 30;
    const auto items = layout_frame(context(), frame);
    // At 30 degrees, a is cos 30 and b is sin 30.
    const Affine& t = *std::get<draw::Group>(items[0].value).transform;
    EXPECT_NEAR(t.a, std::sqrt(3.0) / 2, eps);
    EXPECT_NEAR(t.b, 0.5, eps);
    // The centre stays in place.
    EXPECT_NEAR(t.a * cx + t.c * cy + t.e, cx, 1e-9);
    EXPECT_NEAR(t.b * cx + t.d * cy + t.f, cy, 1e-9);
}

}  // namespace
}  // namespace deckforge::typeset
