/*
 * Tests the PDF writer, from number formatting up to whole files. The format_number cases fix the
 * text form of doubles, and the emit_page_content cases fix the operator stream for each draw
 * item, with y flipped against the page height. The emit_pdf cases parse the saved file back into
 * numbered objects with the objects helper, then check the catalog, page tree, streams, shared
 * opacity states, shared forms and images. Several tests emit twice and compare the results, so
 * the output must be byte-for-byte repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "pdf-core/document.hpp"
#include "pdf-typeset/context.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

// Numbers print with at most four decimals and no trailing zeros, and non-finite values print as
// 0. Negative zero prints as 0, but a tiny negative value that rounds away keeps its sign, so
// -1e-5 gives -0.
TEST(FormatNumber, Forms) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {720.0, "720"},
        {-3.0, "-3"},
        {0.5, "0.5"},
        {12.34567, "12.3457"},
        {12.00004, "12"},
        {0.12346, "0.1235"},
        {1e-5, "0"},
        {-1e-5, "-0"},
        {1e15, "1000000000000000"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::nan(""), "0"},
        {-2.5, "-2.5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value), text) << value;
}

// Emits one page's content with a default page height of 100, the third argument left empty, and
// optional opacity states.
std::string content(const std::vector<DrawItem>& items, double height = 100.0, const OpacityStates& states = {}) {
    return emit_page_content(items, height, {}, states);
}

// Items use a top-left origin, and the output flips y as height minus y minus box height. For the
// FillRect this is 100 - 20 - 40 = 40, giving "10 40 30 40 re". Colour components are clamped, so
// 2 becomes 1 and -1 becomes 0.
TEST(PageContent, ShapesAreWrittenInPdfSpace) {
    const PageRgb red{1, 0, 0};
    // A path with neither stroke nor fill writes nothing, and so does text whose font index is out
    // of range. A group sets its clip path with "W n" before drawing its children, and its affine
    // is rewritten for the flipped y axis.
    const std::pair<DrawItem, const char*> cases[] = {
        {draw::FillRect{10, 20, 30, 40, red}, "1 0 0 rg\n10 40 30 40 re f\n"},
        {draw::StrokeRect{10, 20, 30, 40, {0, 0.5, 2}, 1.5}, "0 0.5 1 RG\n1.5 w\n10 40 30 40 re S\n"},
        {draw::Line{1, 2, 3, 4, {-1, 0, 0}, 0.75}, "0 0 0 RG\n0.75 w\n1 98 m 3 96 l S\n"},
        {draw::Image{3, 5, 10, 20, 30}, "q\n20 0 0 30 5 60 cm\n/Im3 Do\nQ\n"},
        {draw::Path{{seg::MoveTo{0, 0}, seg::LineTo{10, 0}, seg::CurveTo{1, 2, 3, 4, 5, 6}, seg::Close{}},
                    std::nullopt,
                    PathFill{red, 1.0, FillRule::EvenOdd}},
         "q\n1 0 0 rg\n0 100 m\n10 100 l\n1 98 3 96 5 94 c\nh\nf*\nQ\n"},
        {draw::Path{{seg::MoveTo{0, 0}}, PathStroke{red, 2, 1.0, 1, 2, {3, 1.5}}, PathFill{red, 1.0, FillRule::NonZero}},
         "q\n1 0 0 rg\n1 0 0 RG\n2 w\n1 J\n2 j\n[3 1.5] 0 d\n0 100 m\nB\nQ\n"},
        {draw::Path{{seg::MoveTo{0, 0}}, PathStroke{red, 2, 1.7, 0, 0, {}}, std::nullopt}, "q\n1 0 0 RG\n2 w\n0 100 m\nS\nQ\n"},
        {draw::Path{{seg::MoveTo{0, 0}}, std::nullopt, std::nullopt}, ""},
        {draw::Group{std::nullopt, {draw::FillRect{0, 0, 1, 1, red}}, std::vector<PathSegment>{seg::MoveTo{0, 0}, seg::Close{}}},
         "q\n0 100 m\nh\nW n\n1 0 0 rg\n0 99 1 1 re f\nQ\n"},
        {draw::Group{Affine{0, 1, -1, 0, 50, 0}, {}, std::nullopt}, "q\n0 -1 1 0 -50 100 cm\nQ\n"},
        // Out-of-range font: nothing at all.
        {draw::Text{"A", 0, 12, red, 0, 0}, ""},
    };
    for (const auto& [item, text] : cases) EXPECT_EQ(content({item}), text);
}

// A circle is four cubic curves whose control points sit 0.552285 of the radius from each end
// point. With radius 10 and centre 50, that gives 50 + 5.52285 = 55.5228.
TEST(PageContent, CircleIsFourArcs) {
    const std::string out = content({draw::FillCircle{50, 50, 10, {0, 0, 1}}});
    EXPECT_EQ(out,
              "0 0 1 rg\n60 50 m\n60 55.5228 55.5228 60 50 60 c\n44.4772 60 40 55.5228 40 50 c\n"
              "40 44.4772 44.4772 40 50 40 c\n55.5228 40 60 44.4772 60 50 c\nf\n");
}

// The opacity-state map is keyed by the bit patterns of two alpha values, here 0.5 and 1.0. This
// path finds entry 7 and writes "/GS7 gs" inside its saved graphics state.
TEST(PageContent, SemiTransparentPathUsesItsState) {
    const draw::Path path{{seg::MoveTo{0, 0}}, std::nullopt, PathFill{{0, 0, 0}, 0.5, FillRule::NonZero}};
    const OpacityStates states{{{std::bit_cast<std::uint64_t>(0.5), std::bit_cast<std::uint64_t>(1.0)}, 7}};
    EXPECT_EQ(content({path}, 100, states), "q\n/GS7 gs\n0 0 0 rg\n0 100 m\nf\nQ\n");
}

// Objects of a saved file, "N 0 obj\n" up to "\nendobj\n".
std::map<int, std::string> objects(const std::string& pdf) {
    std::map<int, std::string> out;
    std::size_t pos = 0;
    // Each object header is found by its " 0 obj\n" suffix, and the object number is the text from
    // the previous newline up to that suffix.
    while ((pos = pdf.find(" 0 obj\n", pos)) != std::string::npos) {
        std::size_t start = pdf.rfind('\n', pos);
        start = start == std::string::npos ? 0 : start + 1;
        const int num = std::stoi(pdf.substr(start, pos - start));
        // Adding 7 skips the " 0 obj\n" marker itself.
        const std::size_t body = pos + 7;
        const std::size_t end = pdf.find("\nendobj\n", body);
        out[num] = pdf.substr(body, end - body);
        // Resuming the search at the end marker keeps it from matching inside this body.
        pos = end;
    }
    return out;
}

// A one-page file has exactly four objects in a fixed order: catalog 1, page tree 2, content
// stream 3 and page 4. The cross-reference table therefore has 5 entries, counting object 0.
// Length 26 covers the two content lines (9 + 17 bytes), and the newline added before endstream is
// not counted.
TEST(EmitPdf, OneRedPageObjectForObject) {
    const DrawPage page{{draw::FillRect{0, 0, 960, 540, {1, 0, 0}}}, 960, 540};
    const auto pdf = emit_pdf({page}, {}, {});
    ASSERT_TRUE(pdf.has_value());
    const auto found = objects(*pdf);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found.at(1), "<</Pages 2 0 R/Type /Catalog>>");
    EXPECT_EQ(found.at(2), "<</Count 1/Kids [4 0 R]/Type /Pages>>");
    EXPECT_EQ(found.at(3), "<</Length 26>>\nstream\n1 0 0 rg\n0 0 960 540 re f\n\nendstream");
    EXPECT_EQ(found.at(4), "<</Contents 3 0 R/MediaBox [0.0 0.0 960.0 540.0]/Parent 2 0 R/Resources <<>>/Type /Page>>");
    EXPECT_NE(pdf->find("xref\n0 5\n"), std::string::npos);
    EXPECT_NE(pdf->find("/Root 1 0 R/Size 5>>"), std::string::npos);
    EXPECT_EQ(*emit_pdf({page}, {}, {}), *pdf);
}

// Zero pages still yield a page tree with an empty Kids array. A negative width and a NaN height
// both fall back to 595.32 in the MediaBox, and an empty item list gives a zero-length stream.
TEST(EmitPdf, ZeroPagesAndBadSizes) {
    const auto empty = emit_pdf({}, {}, {});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(objects(*empty).at(2), "<</Count 0/Kids []/Type /Pages>>");

    const auto odd = emit_pdf({DrawPage{{}, -1, std::nan("")}}, {}, {});
    ASSERT_TRUE(odd.has_value());
    const auto found = objects(*odd);
    EXPECT_EQ(found.at(3), "<</Length 0>>\nstream\n\nendstream");
    EXPECT_NE(found.at(4).find("/MediaBox [0.0 0.0 595.32 595.32]"), std::string::npos);
}

// Pages that use the same alpha pair share one ExtGState object, numbered 3, ahead of every page.
// Pages 5 and 7 both name it as GS0, even when the path sits inside a group, while the opaque page
// lists no states.
TEST(EmitPdf, OpacityStatesAreSharedAcrossPages) {
    const draw::Path half{{seg::MoveTo{0, 0}}, std::nullopt, PathFill{{0, 0, 0}, 0.5, FillRule::NonZero}};
    const draw::Path opaque{{seg::MoveTo{0, 0}}, std::nullopt, PathFill{{0, 0, 0}, 1.0, FillRule::NonZero}};
    const auto pdf = emit_pdf({DrawPage{{half}, 100, 100}, DrawPage{{draw::Group{{}, {half}, {}}}, 100, 100},
                               DrawPage{{opaque}, 100, 100}},
                              {}, {});
    ASSERT_TRUE(pdf.has_value());
    const auto found = objects(*pdf);
    EXPECT_EQ(found.at(3), "<</CA 1.0/Type /ExtGState/ca 0.5>>");
    EXPECT_NE(found.at(5).find("/Resources <</ExtGState <</GS0 3 0 R>>>>"), std::string::npos);
    EXPECT_NE(found.at(7).find("/Resources <</ExtGState <</GS0 3 0 R>>>>"), std::string::npos);
    EXPECT_NE(found.at(9).find("/Resources <<>>"), std::string::npos);
}

// Only forms shown on some page are written, each once, with resources of their own. The first
// form needs an opacity state and an image, so its dictionary names GS0 and Im0. The third form is
// shown nowhere, so its blue fill never appears in the file.
TEST(EmitPdf, SharedFormsAreWrittenOnceWithTheirOwnResources) {
    image::ImageRecord raw{1, 1, 1, 1, std::string("\x10", 1)};
    const draw::Path half{{seg::MoveTo{0, 0}}, std::nullopt, PathFill{{0, 0, 0}, 0.5, FillRule::NonZero}};
    const std::vector<SharedForm> forms{
        // A form inside a form cannot be shown and is dropped.
        SharedForm{{draw::FillRect{0, 0, 10, 10, {1, 0, 0}}, draw::Image{0, 0, 0, 1, 1}, half, draw::Form{1}}, 100, 100},
        SharedForm{{draw::FillRect{0, 0, 5, 5, {0, 1, 0}}}, 100, 100},
        SharedForm{{draw::FillRect{0, 0, 7, 7, {0, 0, 1}}}, 100, 100},  // shown nowhere
    };
    const DrawPage shows_both{{draw::Form{0}, draw::Group{{}, {draw::Form{1}}, {}}}, 100, 100};
    const DrawPage shows_first{{draw::Form{0}, draw::Form{7}}, 100, 100};
    const auto pdf = emit_pdf({shows_both, shows_first}, {}, std::vector{raw}, nullptr, forms);
    ASSERT_TRUE(pdf.has_value());
    const auto found = objects(*pdf);
    std::vector<std::string> form_objects;
    for (const auto& [number, text] : found) {
        if (text.find("/Subtype /Form") != std::string::npos) form_objects.push_back(text);
    }
    ASSERT_EQ(form_objects.size(), 2U);
    EXPECT_NE(form_objects[0].find("/BBox [0.0 0.0 100.0 100.0]"), std::string::npos);
    EXPECT_NE(form_objects[0].find("/ExtGState <</GS0"), std::string::npos);
    EXPECT_NE(form_objects[0].find("/XObject <</Im0"), std::string::npos);
    EXPECT_EQ(form_objects[0].find(" Do\n/Fm"), std::string::npos);
    EXPECT_EQ(form_objects[0].find("/Fm1"), std::string::npos) << "no form shows a form";
    EXPECT_NE(pdf->find("/XObject <</Fm0 "), std::string::npos);
    // The group around the second form wraps its Do in q and Q.
    EXPECT_NE(pdf->find("/Fm0 Do\nq\n/Fm1 Do\nQ\n"), std::string::npos);
    EXPECT_EQ(pdf->find("0 0 1 rg"), std::string::npos) << "an unshown form is left out";
    EXPECT_EQ(*emit_pdf({shows_both, shows_first}, {}, std::vector{raw}, nullptr, forms), *pdf);
}

// Only image indices drawn on some page become XObjects. Index 9 has no record and index 1 is
// never drawn, so six objects remain. Names keep the record index, and object numbers follow
// record order: Im0 is object 3 and Im2 is object 4, although index 2 is drawn first.
TEST(EmitPdf, ImagesOnlyWhenUsed) {
    image::ImageRecord jpeg{0, 4, 2, 3, std::string("\xFF\xD8\xFF jpeg bytes")};
    image::ImageRecord raw{1, 1, 2, 1, std::string("\x10\x20", 2)};
    image::ImageRecord unused{1, 0, 1, 1, std::string("\0\0\0", 3)};
    const std::vector<image::ImageRecord> images{jpeg, unused, raw};
    const auto pdf = emit_pdf({DrawPage{{draw::Image{2, 0, 0, 1, 1}, draw::Image{0, 0, 0, 1, 1}, draw::Image{9, 0, 0, 1, 1}}, 10, 10}},
                              {}, images);
    ASSERT_TRUE(pdf.has_value());
    const auto found = objects(*pdf);
    ASSERT_EQ(found.size(), 6u);
    // The four-component record is written with DCTDecode, DeviceCMYK and an inverted Decode
    // array, and its bytes are stored unchanged. The one-component raw record is compressed with
    // FlateDecode instead.
    EXPECT_EQ(found.at(3),
              "<</BitsPerComponent 8/ColorSpace /DeviceCMYK/Decode [1 0 1 0 1 0 1 0]/Filter /DCTDecode/Height 3/Length 14"
              "/Subtype /Image/Type /XObject/Width 2>>\nstream\n\xFF\xD8\xFF jpeg bytes\nendstream");
    EXPECT_TRUE(found.at(4).starts_with("<</BitsPerComponent 8/ColorSpace /DeviceGray/Filter /FlateDecode/Height 1/Length "));
    EXPECT_NE(found.at(6).find("/XObject <</Im0 3 0 R/Im2 4 0 R>>"), std::string::npos);
}

// Glyph-to-text entries are written in bfchar blocks of at most 100, so 151 entries give blocks of
// 100 and 51. Text beyond the BMP is written as a UTF-16 surrogate pair. An empty map writes no
// block but keeps the codespace and closing lines.
TEST(ToUnicode, BlocksAndSurrogates) {
    GlyphTexts use;
    for (std::uint16_t g = 1; g <= 150; ++g) use[g] = U"a";
    use[200] = U"\U0001F600";
    const std::string cmap = to_unicode_cmap(use);
    EXPECT_NE(cmap.find("100 beginbfchar\n<0001> <0061>\n"), std::string::npos);
    EXPECT_NE(cmap.find("51 beginbfchar\n"), std::string::npos);
    EXPECT_NE(cmap.find("<00C8> <D83DDE00>\n"), std::string::npos);
    EXPECT_TRUE(cmap.ends_with("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"));
    const std::string empty = to_unicode_cmap({});
    EXPECT_EQ(empty.find("beginbfchar"), std::string::npos);
    EXPECT_NE(empty.find("endcodespacerange\nendcmap\n"), std::string::npos);
}

}  // namespace
}  // namespace deckforge::typeset
