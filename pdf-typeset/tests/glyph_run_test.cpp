// Shaped text in the PDF: glyph ids placed as the shaper placed them, what
// each glyph reads as, ActualText spans, and subsets that keep glyphs no
// character maps to. The runs are made by hand in the compiled-in Liberation
// Sans, so nothing here depends on the machine's fonts.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "emit/codes.hpp"
#include "emit/glyph_readings.hpp"
#include "emit/paint.hpp"
#include "faces/freetype.hpp"
#include "pdf-typeset/context.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

class GlyphRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = create_document_context(HostPlatform::Linux, false);
        ASSERT_TRUE(created.has_value());
        context_.emplace(std::move(*created));
        const ResolvedFace face = context_->resolve_family("Liberation Sans", false, false);
        ASSERT_EQ(face.postscript_name, "LiberationSans");
        index_ = context_->use_face(face.face);
    }

    const UsedFont& font() const { return context_->fonts()[index_]; }
    std::span<const UsedFont> fonts() const { return context_->fonts(); }
    std::uint16_t id(char32_t c) const { return glyph_for(font(), c); }
    // The "fi" ligature, which "fi" reaches only through shaping.
    std::uint16_t fi() const { return id(U'\uFB01'); }
    // The glyph's own advance at `size`, the pen move the font makes alone.
    double own(std::uint32_t glyph, double size) const { return advance(font(), static_cast<std::uint16_t>(glyph), size); }

    // A glyph at its own advance for a size of 10.
    PlacedGlyph at(std::uint32_t glyph, std::uint32_t cluster) const { return {glyph, own(glyph, 10), 0, 0, cluster}; }

    // Text through the character map, at the page's top-left corner.
    draw::Text plain(std::string text, double size = 10) const {
        draw::Text out;
        out.text = std::move(text);
        out.font = index_;
        out.size = size;
        return out;
    }

    draw::Text shaped(std::string text, std::vector<PlacedGlyph> glyphs) const {
        return draw::Text{.text = std::move(text), .font = index_, .size = 10, .color = {}, .x = 10, .y = 10,
                          .char_spacing = 0, .opacity = 1, .paint = {}, .glyphs = std::move(glyphs)};
    }

    std::string content(const std::vector<DrawItem>& items, const OpacityStates& states = {},
                        std::span<const FontUse> uses = {}) const {
        return emit_page_content(items, 100, fonts(), states, {}, uses);
    }

    std::optional<DocumentContext> context_;
    std::uint32_t index_ = 0;
};

std::string hex(std::uint32_t id) {
    std::string out;
    append_hex4(out, id);
    return out;
}

// What a text item shows between its text matrix and ET.
std::string shown(const std::string& content) {
    const std::size_t start = content.find(" Tm\n");
    const std::size_t end = content.rfind("ET\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return "";
    return content.substr(start + 4, end - start - 4);
}

TEST_F(GlyphRun, PlainTextStaysAsItWas) {
    draw::Text spaced = plain("AV", 12);
    spaced.x = spaced.y = 10;
    spaced.char_spacing = 2;
    EXPECT_EQ(content({spaced}), "BT\n/F0 12 Tf\n2 Tc\n0 0 0 rg\n1 0 0 1 10 90 Tm\n<00240039> Tj\n0 Tc\nET\n");
}

TEST_F(GlyphRun, GlyphsArePlacedWhereTheShaperPutThem) {
    const std::uint32_t a = id(U'a'), acute = id(U'\u0301'), A = id(U'A'), V = id(U'V');
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        draw::Text text;
        std::string expected;
    };
    const Case cases[] = {
        {"own advances need no moves", shaped("AV", {at(A, 0), at(V, 1)}), "<" + hex(A) + hex(V) + "> Tj\n"},
        {"kerning half a point closer", shaped("AV", {{A, own(A, 10) - 0.5, 0, 0, 0}, at(V, 1)}),
         "[<" + hex(A) + "> 50 <" + hex(V) + ">] TJ\n"},
        {"a wider advance moves right", shaped("AV", {{A, own(A, 10) + 1.25, 0, 0, 0}, at(V, 1)}),
         "[<" + hex(A) + "> -125 <" + hex(V) + ">] TJ\n"},
        // The mark sits 3 pt left of the pen and 1.5 pt up; its advance is 0.
        // The acute has no width of its own.
        {"a raised mark ends the array", shaped("a\u0301V", {at(a, 0), {acute, 0, -3, 1.5, 1}, at(V, 3)}),
         "<" + hex(a) + "> Tj\n1.5 Ts\n[300 <" + hex(acute) + ">] TJ\n0 Ts\n[-300 <" + hex(V) + ">] TJ\n"},
        {"a rise that rounds to nothing", shaped("AV", {at(A, 0), {V, own(V, 10), 0, -0.00001, 1}}),
         "<" + hex(A) + hex(V) + "> Tj\n"},
        {"a shifted mark on the baseline", shaped("a\u0301", {at(a, 0), {acute, 0, 2, 0, 1}}),
         "[<" + hex(a) + "> -200 <" + hex(acute) + ">] TJ\n"},
        {"letter spacing is in the advances", [&] {
             draw::Text t = shaped("AV", {{A, own(A, 10) + 2, 0, 0, 0}, at(V, 1)});
             t.char_spacing = 2;
             return t;
         }(),
         "[<" + hex(A) + "> -200 <" + hex(V) + ">] TJ\n"},
        {"an id past the font draws .notdef", shaped("A", {{70000, 5, 0, 0, 0}}), "<0000> Tj\n"},
        {"size 0 moves nothing", [&] {
             draw::Text t = shaped("AV", {{A, 3, 1, 0, 0}, at(V, 1)});
             t.size = 0;
             return t;
         }(),
         "<" + hex(A) + hex(V) + "> Tj\n"},
        {"not finite places count as 0", shaped("A", {{A, nan, inf, nan, 0}}),
         "<" + hex(A) + "> Tj\n"},
    };
    for (const auto& c : cases) {
        const std::string out = content({c.text});
        EXPECT_EQ(shown(out), c.expected) << c.name;
        EXPECT_EQ(out.find(" Tc\n"), std::string::npos) << c.name;
    }
}

TEST_F(GlyphRun, SpansWhereGlyphsDoNotReadAsTheText) {
    const std::uint32_t f = id(U'f'), i = id(U'i'), t = id(U't'), a = id(U'a'), b = id(U'b');
    const std::uint32_t shin = id(U'\u05E9'), lamed = id(U'\u05DC'), vav = id(U'\u05D5'), mem = id(U'\u05DD');
    struct Case {
        const char* name;
        draw::Text text;
        std::optional<std::string> span;  // the literal string of ActualText
    };
    const Case cases[] = {
        {"one glyph per character in order", shaped("fit", {at(f, 0), at(i, 1), at(t, 2)}), std::nullopt},
        {"a ligature", shaped("fit", {at(fi(), 0), at(t, 2)}), "\\376\\377\\000f\\000i\\000t"},
        // Right-to-left: the span lists the characters as drawn, last first,
        // which extractors turn back into reading order.
        {"hebrew drawn right to left", shaped("\u05E9\u05DC\u05D5\u05DD", {at(mem, 6), at(vav, 4), at(lamed, 2), at(shin, 0)}),
         "\\376\\377\\005\\335\\005\\325\\005\\334\\005\\351"},
        {"latin drawn against its order", shaped("ab", {at(b, 1), at(a, 0)}), "\\376\\377\\000a\\000b"},
        {"two glyphs for one cluster", shaped("a\u0301", {at(a, 0), at(id(U'\u0301'), 0)}),
         "\\376\\377\\000a\\003\\001"},
        {"a character no glyph stands for", shaped("ab", {at(a, 0)}), "\\376\\377\\000a\\000b"},
        {"delimiters are escaped", shaped("(\\)", {at(a, 0)}), "\\376\\377\\000\\(\\000\\\\\\000\\)"},
        {"an empty run is plain text", shaped("", {}), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string out = content({c.text});
        if (c.span) {
            EXPECT_EQ(out.substr(0, out.find('\n') + 1), "/Span <</ActualText (" + *c.span + ")>> BDC\n") << c.name;
            EXPECT_TRUE(out.ends_with("ET\nEMC\n")) << c.name;
        } else {
            EXPECT_TRUE(out.starts_with("BT\n")) << c.name << out;
            EXPECT_EQ(out.find("EMC"), std::string::npos) << c.name;
        }
    }
}

TEST_F(GlyphRun, SpanHoldsTheWholeItemWithItsState) {
    draw::Text text = shaped("fi", {at(fi(), 0)});
    text.opacity = 0.5;
    const OpacityStates states{{{std::bit_cast<std::uint64_t>(0.5), std::bit_cast<std::uint64_t>(1.0)}, 3}};
    const std::string out = content({text}, states);
    EXPECT_TRUE(out.starts_with("/Span <</ActualText (\\376\\377\\000f\\000i)>> BDC\nq\n/GS3 gs\nBT\n")) << out;
    EXPECT_TRUE(out.ends_with("ET\nQ\nEMC\n")) << out;
}

TEST_F(GlyphRun, GradientShadesTheShapedGlyphsInsideTheSpan) {
    draw::Text text = shaped("fi", {at(fi(), 0)});
    const Shading shading{ShadingKind::Axial, {1, 0, 0, 1, 0, 0}, {{0.0, {1, 0, 0}, 1.0}, {1.0, {0, 0, 1}, 1.0}}};
    text.paint = TextPaint{shading, 10, 0, 30, 10};
    const auto use = text_paint_use(*text.paint, 100);
    ASSERT_TRUE(use && use->shading);
    PaintNumbers numbers;
    numbers.shadings.emplace(use->shading->key(), 4);
    const std::string out = emit_page_content({text}, 100, fonts(), {}, numbers);
    // The glyphs clip, the shading fills the clip; both inside the span.
    EXPECT_TRUE(out.starts_with("/Span <</ActualText (\\376\\377\\000f\\000i)>> BDC\nq\nBT\n")) << out;
    EXPECT_NE(out.find("7 Tr\n1 0 0 1 10 90 Tm\n<" + hex(fi()) + "> Tj\nET\n"), std::string::npos) << out;
    EXPECT_TRUE(out.ends_with(" cm\n/Sh4 sh\nQ\nEMC\n")) << out;
}

TEST_F(GlyphRun, UseRecordsDrawnGlyphsAndWhatTheyReadAs) {
    const std::uint16_t f = id(U'f'), i = id(U'i'), a = id(U'a'), b = id(U'b'), acute = id(U'\u0301');
    struct Case {
        const char* name;
        std::vector<draw::Text> items;
        GlyphUse glyphs;
        GlyphTexts texts;
    };
    const Case cases[] = {
        {"plain text through the character map",
         {plain("fi")},
         {{f, U'f'}, {i, U'i'}},
         {{f, U"f"}, {i, U"i"}}},
        {"a ligature is kept without a character", {shaped("fi", {at(fi(), 0)})}, {{fi(), 0}}, {{fi(), U"fi"}}},
        {"the ligature's own character", {shaped("\uFB01", {at(fi(), 0)})}, {{fi(), U'\uFB01'}}, {{fi(), U"\uFB01"}}},
        {"a cluster of a base and its mark", {shaped("a\u0301", {at(a, 0), at(acute, 0)})},
         {{a, U'a'}, {acute, U'\u0301'}},
         {{a, U"a"}, {acute, U"\u0301"}}},
        {"the glyph of no character takes the rest", {shaped("fab", {at(fi(), 0), at(b, 0)})},
         {{b, U'b'}, {fi(), 0}},
         {{b, U"b"}, {fi(), U"fa"}}},
        // "a" drawn for "b" first reads as "b"; the character map's own
        // mapping, met later, wins.
        {"the character map's glyph wins",
         {shaped("b", {at(a, 0)}), plain("a"), shaped("b", {at(a, 0)})},
         {{a, U'a'}},
         {{a, U"a"}}},
        {"a glyph of no character reads as what it first stood for",
         {shaped("fi", {at(fi(), 0)}), shaped("ff", {at(fi(), 0)})},
         {{fi(), 0}},
         {{fi(), U"fi"}}},
        {"a cluster past the text reads as nothing", {shaped("a", {at(a, 0), at(b, 9)})}, {{a, U'a'}, {b, 0}}, {{a, U"a"}}},
        // "é" is two bytes: a cluster starting at the second reads its stray
        // byte as a replacement character, and the first keeps the whole "é".
        {"a cluster inside a character", {shaped("\u00E9", {at(a, 0), at(b, 1)})},
         {{a, 0}, {b, 0}},
         {{a, U"\u00E9"}, {b, U"\uFFFD"}}},
    };
    for (const auto& c : cases) {
        FontUse use;
        for (const auto& item : c.items) record_glyphs(item, font(), use);
        EXPECT_EQ(use.glyphs, c.glyphs) << c.name;
        EXPECT_EQ(use.texts, c.texts) << c.name;
    }
}

TEST_F(GlyphRun, RunGetsASpanWhereTheMapReadsItsGlyphOtherwise) {
    // "a" drawn for "b" one to one: only the document's map shows that the
    // glyph reads as "a" there.
    const draw::Text odd = shaped("b", {at(id(U'a'), 0)});
    FontUse use;
    record_glyphs(plain("a"), font(), use);
    record_glyphs(odd, font(), use);
    EXPECT_TRUE(content({odd}).starts_with("BT\n"));
    EXPECT_TRUE(content({odd}, {}, std::span(&use, 1)).starts_with("/Span <</ActualText (\\376\\377\\000b)>> BDC\n"));
}

TEST_F(GlyphRun, ToUnicodeGivesALigatureItsCharacters) {
    FontUse use;
    record_glyphs(shaped("fit", {at(fi(), 0), at(id(U't'), 2)}), font(), use);
    const std::string cmap = to_unicode_cmap(use.texts);
    EXPECT_NE(cmap.find("2 beginbfchar\n<" + hex(id(U't')) + "> <0074>\n<" + hex(fi()) + "> <00660069>\nendbfchar\n"),
              std::string::npos)
        << cmap;
    // A destination holds at most 256 UTF-16 units: the surrogate pair that
    // would pass them is left out whole. A glyph reading as nothing has no
    // entry.
    const std::string cut = to_unicode_cmap({{7, std::u32string(255, U'x') + U"\U0001F600"}, {8, U""}});
    const std::string entry = "1 beginbfchar\n<0007> <";
    const std::size_t start = cut.find(entry);
    ASSERT_NE(start, std::string::npos) << cut;
    std::string xs;
    for (int n = 0; n < 255; ++n) xs += "0078";
    EXPECT_EQ(cut.substr(start + entry.size(), xs.size() + 2), xs + ">\n");
}

// True when the glyph has outlines in the font.
bool has_outline(const std::string& font_bytes, std::uint16_t glyph) {
    auto face = ft::Face::open(ft::Library::create(), FontBytes::owned(font_bytes), 0);
    if (!face || FT_Load_Glyph(face->get(), glyph, FT_LOAD_NO_SCALE) != 0) return false;
    return face->get()->glyph->outline.n_contours > 0;
}

TEST_F(GlyphRun, SubsetKeepsAGlyphReachedOnlyThroughShaping) {
    FontUse characters, ligature;
    record_glyphs(plain("fit"), font(), characters);
    record_glyphs(shaped("fit", {at(fi(), 0), at(id(U't'), 2)}), font(), ligature);
    const auto without = edit::subset_font(font().file.bytes.view(), 0, characters.glyphs);
    const auto with = edit::subset_font(font().file.bytes.view(), 0, ligature.glyphs);
    ASSERT_TRUE(without && with);
    EXPECT_FALSE(has_outline(without->bytes, fi()));
    EXPECT_TRUE(has_outline(with->bytes, fi()));
    EXPECT_TRUE(has_outline(with->bytes, id(U't')));
    // The subset's character map keeps the font's own glyphs: "f" still
    // maps to its glyph, not to the ligature.
    auto face = ft::Face::open(ft::Library::create(), FontBytes::owned(with->bytes), 0);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(FT_Get_Char_Index(face->get(), U'f'), 0u);
    EXPECT_EQ(FT_Get_Char_Index(face->get(), U't'), id(U't'));
}

TEST_F(GlyphRun, DocumentWidthsSpansAndSameBytes) {
    const std::uint32_t t = id(U't');
    const DrawPage page{{shaped("fit", {at(fi(), 0), at(t, 2)}), plain("fit")},
                        200, 100};
    const auto pdf = emit_pdf({page}, fonts(), {});
    ASSERT_TRUE(pdf.has_value());
    // The ligature's width from hmtx: 1024 of 2048 units.
    EXPECT_NE(pdf->find(std::to_string(fi()) + " [500.0]"), std::string::npos) << "W lists the ligature";
    EXPECT_NE(pdf->find(std::to_string(id(U'f')) + " ["), std::string::npos);
    EXPECT_NE(pdf->find("/Span <</ActualText (\\376\\377\\000f\\000i\\000t)>> BDC\nBT\n"), std::string::npos);
    EXPECT_NE(pdf->find("<" + hex(fi()) + hex(t) + "> Tj\nET\nEMC\n"), std::string::npos);
    EXPECT_EQ(*emit_pdf({page}, fonts(), {}), *pdf);
}

}  // namespace
}  // namespace deckforge::typeset
