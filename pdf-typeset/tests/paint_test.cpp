#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "emit/paint.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

const std::vector<PathSegment> kSquare{seg::MoveTo{10, 10}, seg::LineTo{30, 10}, seg::LineTo{30, 30},
                                       seg::LineTo{10, 30}, seg::Close{}};
const PageRgb kRed{1, 0, 0};
const PageRgb kBlue{0, 0, 1};

Shading red_to_blue(Affine place = {20, 0, 0, 20, 10, 20}) {
    return Shading{ShadingKind::Axial, place, {{0.0, kRed, 1.0}, {1.0, kBlue, 1.0}}};
}

PathFill painted(FillPaint paint) { return PathFill{{0, 1, 0}, 1.0, FillRule::NonZero, std::move(paint)}; }

TEST(PaintUse, StopsBecomeThePiecesOfAStitchingFunction) {
    using Pieces = std::vector<std::vector<double>>;
    const struct {
        const char* name;
        std::vector<ShadingStop> stops;
        std::vector<double> bounds;
        Pieces from;
        Pieces to;
    } cases[] = {
        {"one stop: flat over the whole band", {{0.4, kRed, 1}}, {0.4}, {{1, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}},
        {"two stops at the ends", {{0, kRed, 1}, {1, kBlue, 1}}, {}, {{1, 0, 0}}, {{0, 0, 1}}},
        {"inner stops: flat before the first and after the last",
         {{0.25, kRed, 1}, {0.75, kBlue, 1}},
         {0.25, 0.75},
         {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         {{1, 0, 0}, {0, 0, 1}, {0, 0, 1}}},
        {"two stops at one place: a hard edge", {{0, kRed, 1}, {0.5, kRed, 1}, {0.5, kBlue, 1}, {1, kBlue, 1}},
         {0.5}, {{1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}},
        {"out of order and out of range: clamped, never running back",
         {{0.6, kRed, 1}, {0.2, kBlue, 1}, {7, {2, -1, std::nan("")}, 1}},
         {0.6},
         {{1, 0, 0}, {0, 0, 1}},
         {{1, 0, 0}, {1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto use = paint_use(painted(Shading{ShadingKind::Axial, {1, 0, 0, 1, 0, 0}, c.stops}), kSquare, 100);
        ASSERT_TRUE(use && use->shading);
        EXPECT_EQ(use->shading->bounds, c.bounds);
        EXPECT_EQ(use->shading->from, c.from);
        EXPECT_EQ(use->shading->to, c.to);
        EXPECT_FALSE(use->mask);
    }
}

TEST(PaintUse, StopsPastTheCapAreDropped) {
    std::vector<ShadingStop> stops;
    for (int i = 0; i < 10000; ++i) stops.push_back({i / 10000.0, kRed, 1});
    const auto use = paint_use(painted(Shading{ShadingKind::Radial, {1, 0, 0, 1, 0, 0}, stops}), kSquare, 100);
    ASSERT_TRUE(use && use->shading);
    EXPECT_LE(use->shading->from.size(), kMaxShadingStops + 1);
}

TEST(PageContent, PaintedFills) {
    const auto shading_key = *paint_use(painted(red_to_blue()), kSquare, 100)->shading;
    Shading translucent = red_to_blue();
    translucent.stops[0].opacity = 0.0;
    const auto translucent_use = *paint_use(painted(translucent), kSquare, 100);
    const HatchPattern grid{{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80}, kRed, {1, 1, 1}, 6.0};
    const auto pattern_use = *paint_use(painted(grid), kSquare, 100);
    PaintNumbers numbers;
    numbers.shadings = {{shading_key.key(), 4}};
    numbers.masks = {{translucent_use.mask->key(), 2}};
    numbers.patterns = {{pattern_use.pattern->key(), 1}};
    const std::string clip = "10 90 m\n30 90 l\n30 70 l\n10 70 l\nh\n";

    const struct {
        const char* name;
        draw::Path path;
        std::string expected;
    } cases[] = {
        {"shading inside the path's clip, placed by cm", {kSquare, std::nullopt, painted(red_to_blue())},
         "q\n" + clip + "W n\n20 0 0 -20 10 80 cm\n/Sh4 sh\nQ\n"},
        {"stroke drawn over a shaded fill",
         {kSquare, PathStroke{kBlue, 2, 1.0, 0, 0, {}}, painted(red_to_blue())},
         "q\n" + clip + "W n\n20 0 0 -20 10 80 cm\n/Sh4 sh\nQ\nq\n0 0 1 RG\n2 w\n" + clip + "S\nQ\n"},
        {"translucent stops through the soft mask", {kSquare, std::nullopt, painted(translucent)},
         "q\n" + clip + "W n\n/SM2 gs\n20 0 0 -20 10 80 cm\n/Sh4 sh\nQ\n"},
        {"collapsed placement: the flat colour", {kSquare, std::nullopt, painted(red_to_blue({1, 2, 2, 4, 0, 0}))},
         "q\n0 1 0 rg\n" + clip + "f\nQ\n"},
        {"no stops: the flat colour", {kSquare, std::nullopt, painted(Shading{})}, "q\n0 1 0 rg\n" + clip + "f\nQ\n"},
        {"pattern as the fill colour", {kSquare, std::nullopt, painted(grid)},
         "q\n/Pattern cs\n/P1 scn\n" + clip + "f\nQ\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(emit_page_content({c.path}, 100, {}, {}, numbers), c.expected) << c.name;
    // A paint the document does not have is drawn flat rather than named.
    EXPECT_EQ(emit_page_content({draw::Path{kSquare, std::nullopt, painted(grid)}}, 100, {}, {}),
              "q\n0 1 0 rg\n" + clip + "f\nQ\n");
}

TEST(PatternCell, RunsOfSetPixelsAreRectangles) {
    const HatchPattern pattern{{0xF0, 0, 0, 0, 0x81, 0, 0, 0xFF}, kRed, {1, 1, 1}, 6.0};
    EXPECT_EQ(pattern_cell_content(pattern),
              "1 1 1 rg\n0 0 8 8 re f\n1 0 0 rg\n0 0 4 1 re\n0 4 1 1 re\n7 4 1 1 re\n0 7 8 1 re\nf\n");
    const HatchPattern empty{{}, kRed, kBlue, 6.0};
    EXPECT_EQ(pattern_cell_content(empty), "0 0 1 rg\n0 0 8 8 re f\n1 0 0 rg\n");
}

std::size_t count(const std::string& text, std::string_view needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(EmitPdf, PaintsAreWrittenOnceAcrossPagesAndForms) {
    Shading translucent = red_to_blue();
    translucent.stops[1].opacity = 0.5;
    // The same colours placed elsewhere share the shading and its function.
    const draw::Path left{kSquare, std::nullopt, painted(translucent)};
    const draw::Path moved{kSquare, std::nullopt, painted(red_to_blue({40, 0, 0, 40, 5, 5}))};
    const draw::Path radial{kSquare, std::nullopt, painted(Shading{ShadingKind::Radial, {20, 0, 0, 20, 20, 20},
                                                                  red_to_blue().stops})};
    const HatchPattern grid{{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80}, kRed, {1, 1, 1}, 6.0};
    const draw::Path hatched{kSquare, std::nullopt, painted(grid)};
    const std::vector<SharedForm> forms{SharedForm{{left, hatched}, 100, 100}};
    const std::vector<DrawPage> pages{DrawPage{{left, moved, draw::Form{0}}, 100, 100},
                                      DrawPage{{draw::Group{{}, {radial, hatched}, {}}}, 100, 100}};
    const auto pdf = emit_pdf(pages, {}, {}, nullptr, forms);
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(count(*pdf, "/FunctionType 3"), 2u) << "colours and the alpha ramp";
    EXPECT_EQ(count(*pdf, "/ShadingType 2"), 2u) << "the colour shading and the mask's grey one";
    EXPECT_EQ(count(*pdf, "/ShadingType 3"), 1u);
    EXPECT_EQ(count(*pdf, "/SMask"), 1u);
    EXPECT_EQ(count(*pdf, "/S /Luminosity"), 1u);
    EXPECT_EQ(count(*pdf, "/PatternType 1"), 1u);
    EXPECT_NE(pdf->find("/Extend [true true]"), std::string::npos);
    EXPECT_NE(pdf->find("/Matrix [0.75 0 0 -0.75 0 100]"), std::string::npos);
    EXPECT_EQ(*emit_pdf(pages, {}, {}, nullptr, forms), *pdf);
}

TEST(EmitPdf, PicturesWithAlphaCarryASoftMask) {
    const image::ImageRecord translucent{1, 0, 2, 1, std::string("\1\2\3\4\5\6", 6), std::string("\x80\xFF", 2)};
    const image::ImageRecord opaque{1, 1, 1, 1, std::string("\x10", 1), {}};
    const auto pdf = emit_pdf({DrawPage{{draw::Image{0, 0, 0, 1, 1}, draw::Image{1, 0, 0, 1, 1}}, 10, 10}}, {},
                              std::vector{translucent, opaque});
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(count(*pdf, "/SMask "), 1u);
    EXPECT_EQ(count(*pdf, "/ColorSpace /DeviceGray"), 2u) << "the mask and the grey picture";
    EXPECT_EQ(count(*pdf, "/Width 2"), 2u) << "the mask has the picture's size";
}

TEST(EmitPdf, PictureOpacitySharesTheStatesOfFills) {
    const image::ImageRecord raw{1, 1, 1, 1, std::string("\x10", 1), {}};
    const draw::Path half{kSquare, std::nullopt, PathFill{kRed, 0.5, FillRule::NonZero, std::nullopt}};
    const auto pdf = emit_pdf({DrawPage{{draw::Image{0, 0, 0, 10, 10, 0.5}, half, draw::Image{0, 0, 0, 10, 10}}, 100, 100}},
                              {}, std::vector{raw});
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(count(*pdf, "/Type /ExtGState"), 1u);
    EXPECT_NE(pdf->find("q\n/GS0 gs\n10 0 0 10 0 90 cm\n/Im0 Do\nQ\n"), std::string::npos);
    EXPECT_NE(pdf->find("Q\nq\n10 0 0 10 0 90 cm\n/Im0 Do\nQ\n"), std::string::npos) << "an opaque picture sets no state";
}

}  // namespace
}  // namespace deckforge::typeset
