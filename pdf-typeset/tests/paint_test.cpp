/*
 * Tests how fill and stroke paints turn into PDF resources and page content. paint_use turns a
 * gradient or hatch fill into a shading, soft mask or pattern, each with a content key. stroke_use
 * turns a banded or painted stroke into a luminosity mask. emit_page_content names these resources
 * from a PaintNumbers map the caller fills from those keys. The emit_pdf tests check whole
 * documents: equal paints are written once across pages, groups and shared forms, and two runs
 * give identical bytes. The fixtures sit on 100-unit-high pages, so each y is written as 100 - y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "emit/opacity.hpp"
#include "emit/paint.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

// A closed 20 by 20 square from (10,10) to (30,30). On a 100-high page it is written as the clip
// string used below, with y 10 becoming 90 and y 30 becoming 70.
const std::vector<PathSegment> kSquare{seg::MoveTo{10, 10}, seg::LineTo{30, 10}, seg::LineTo{30, 30},
                                       seg::LineTo{10, 30}, seg::Close{}};
const PageRgb kRed{1, 0, 0};
const PageRgb kBlue{0, 0, 1};

// An axial red-to-blue gradient with both stops opaque. The default placement scales by 20 and
// moves to (10,20). Content writes it as 20 0 0 -20 10 80 cm: d turns negative and f becomes 100 -
// 20.
Shading red_to_blue(Affine place = {20, 0, 0, 20, 10, 20}) {
    return Shading{ShadingKind::Axial, place, {{0.0, kRed, 1.0}, {1.0, kBlue, 1.0}}};
}

// Wraps a paint in an opaque green nonzero fill. The green (0 1 0 rg) is what the tests expect
// whenever the paint cannot be used and the fill falls back to its flat colour.
PathFill painted(FillPaint paint) { return PathFill{{0, 1, 0}, 1.0, FillRule::NonZero, std::move(paint)}; }

// Each case gives the stop bounds and the start and end colour of every piece. n bounds go with n
// + 1 pieces, so two inner stops give three pieces, flat at both ends.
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
    // The identity placement never collapses, so every case yields a shading, and only the stops
    // decide the pieces.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto use = paint_use(painted(Shading{ShadingKind::Axial, {1, 0, 0, 1, 0, 0}, c.stops}), kSquare, 100);
        ASSERT_TRUE(use && use->shading);
        EXPECT_EQ(use->shading->bounds, c.bounds);
        EXPECT_EQ(use->shading->from, c.from);
        EXPECT_EQ(use->shading->to, c.to);
        // Every stop in these cases has opacity 1, so no soft mask is expected.
        EXPECT_FALSE(use->mask);
    }
}

TEST(PaintUse, StopsPastTheCapAreDropped) {
    std::vector<ShadingStop> stops;
    // 10000 distinct rising offsets. The piece count may reach only kMaxShadingStops + 1, the most
    // pieces that many bounds can split the band into.
    for (int i = 0; i < 10000; ++i) stops.push_back({i / 10000.0, kRed, 1});
    const auto use = paint_use(painted(Shading{ShadingKind::Radial, {1, 0, 0, 1, 0, 0}, stops}), kSquare, 100);
    ASSERT_TRUE(use && use->shading);
    EXPECT_LE(use->shading->from.size(), kMaxShadingStops + 1);
}

TEST(PageContent, PaintedFills) {
    // The resources are first built through paint_use so that their keys can be given numbers.
    // emit_page_content then names them /Sh4, /SM2 and /P1 from those numbers.
    const auto shading_key = *paint_use(painted(red_to_blue()), kSquare, 100)->shading;
    Shading translucent = red_to_blue();
    // A zero-opacity stop makes paint_use add a soft mask beside the shading.
    translucent.stops[0].opacity = 0.0;
    const auto translucent_use = *paint_use(painted(translucent), kSquare, 100);
    const HatchPattern grid{{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80}, kRed, {1, 1, 1}, 6.0};
    const auto pattern_use = *paint_use(painted(grid), kSquare, 100);
    PaintNumbers numbers;
    numbers.shadings = {{shading_key.key(), 4}};
    numbers.masks = {{translucent_use.mask->key(), 2}};
    numbers.patterns = {{pattern_use.pattern->key(), 1}};
    // The square after the page flip. Every case clips, fills or strokes with it.
    const std::string clip = "10 90 m\n30 90 l\n30 70 l\n10 70 l\nh\n";

    // In the collapsed case the matrix 1 2 2 4 maps the plane onto a line (1*4 - 2*2 = 0), and the
    // default Shading has no stops. Both fall back to the fill's flat green.
    const struct {
        const char* name;
        draw::Path path;
        std::string expected;
    } cases[] = {
        {"shading inside the path's clip, placed by cm", {kSquare, std::nullopt, painted(red_to_blue())},
         "q\n" + clip + "W n\n20 0 0 -20 10 80 cm\n/Sh4 sh\nQ\n"},
        {"stroke drawn over a shaded fill",
         {kSquare, PathStroke{kBlue, 2, 1.0, 0, 0, {}, {}, std::nullopt}, painted(red_to_blue())},
         "q\n" + clip + "W n\n20 0 0 -20 10 80 cm\n/Sh4 sh\nQ\nq\n0 0 1 RG\n2 w\n" + clip + "S\nQ\n"},
        {"translucent stops through the soft mask", {kSquare, std::nullopt, painted(translucent)},
         "q\n" + clip + "W n\n/SM2 gs\n20 0 0 -20 10 80 cm\n/Sh4 sh\nQ\n"},
        {"collapsed placement: the flat colour", {kSquare, std::nullopt, painted(red_to_blue({1, 2, 2, 4, 0, 0}))},
         "q\n0 1 0 rg\n" + clip + "f\nQ\n"},
        {"no stops: the flat colour", {kSquare, std::nullopt, painted(Shading{})}, "q\n0 1 0 rg\n" + clip + "f\nQ\n"},
        {"pattern as the fill colour", {kSquare, std::nullopt, painted(grid)},
         "q\n/Pattern cs\n/P1 scn\n" + clip + "f\nQ\n"},
    };
    // Every case draws one path with the same numbers and no opacity states, so only the path
    // decides which names appear.
    for (const auto& c : cases) EXPECT_EQ(emit_page_content({c.path}, 100, {}, {}, numbers), c.expected) << c.name;
    // A paint the document does not have is drawn flat rather than named.
    EXPECT_EQ(emit_page_content({draw::Path{kSquare, std::nullopt, painted(grid)}}, 100, {}, {}),
              "q\n0 1 0 rg\n" + clip + "f\nQ\n");
}

// Counts occurrences of needle, overlapping ones included, because each search restarts one
// character past the last hit.
std::size_t count(const std::string& text, std::string_view needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// A 6-wide blue stroke whose band edges are fractions of its width. Join 1 by default, written as
// 1 j.
PathStroke banded(std::vector<double> bands, std::uint8_t join = 1) {
    PathStroke stroke{kBlue, 6, 1.0, 0, join, {}, {}, std::nullopt};
    stroke.bands = std::move(bands);
    return stroke;
}

// The mask content strokes the full width in white, then each nested inner band in alternating
// black and white. Each inner width is 6 times the span of its edge pair: thirds give 6*(2/3 -
// 1/3) = 2; fifths give 3.6 = 6*(0.8 - 0.2) and 1.2 = 6*(0.6 - 0.4).
TEST(StrokeUse, BandsAreStrokesOfTheMaskNestedWidestFirst) {
    const std::string square = "10 90 m\n30 90 l\n30 70 l\n10 70 l\nh\n";
    const std::vector<PathSegment> across{seg::MoveTo{10, 50}, seg::LineTo{50, 50}};
    const std::string line = "10 50 m\n50 50 l\n";
    // One stroke in mask content: grey level, width, path, then S.
    const auto stroked = [](const char* grey, const char* width, const std::string& path) {
        return std::string(grey) + " G\n" + width + " w\n" + path + "S\n";
    };
    const struct {
        const char* name;
        std::vector<PathSegment> segments;
        PathStroke stroke;
        std::string content;
    } cases[] = {
        {"double: line, gap, line in thirds", kSquare, banded({0, 1.0 / 3, 2.0 / 3, 1}),
         "1 j\n" + stroked("1", "6", square) + stroked("0", "2", square)},
        {"triple: fifths", kSquare, banded({0, 0.2, 0.4, 0.6, 0.8, 1}),
         "1 j\n" + stroked("1", "6", square) + stroked("0", "3.6", square) + stroked("1", "1.2", square)},
        {"dashes and caps shared by every band", kSquare,
         [] {
             PathStroke s = banded({0, 1.0 / 3, 2.0 / 3, 1});
             s.cap = 2;
             s.dash = {12, 6};
             return s;
         }(),
         "2 J\n1 j\n[12 6] 0 d\n" + stroked("1", "6", square) + stroked("0", "2", square)},
        {"thick outside a closed path: each half under its clip", kSquare, banded({0, 0.5, 2.0 / 3, 1}),
         "1 j\nq\n3 63 34 34 re\n" + square + "W* n\n" + stroked("1", "6", square) + "Q\nq\n" + square + "W n\n" +
             stroked("1", "6", square) + stroked("0", "2", square) + "Q\n"},
        {"open path: halves left and right of travel", across, banded({0, 1.0 / 3, 0.5, 1}),
         "1 j\nq\n6 54 m\n54 54 l\n54 50 l\n6 50 l\nh\nW n\n" + stroked("1", "6", line) + stroked("0", "2", line) +
             "Q\nq\n6 50 m\n54 50 l\n54 46 l\n6 46 l\nh\nW n\n" + stroked("1", "6", line) + "Q\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The paths have no fill. A plain-colour banded stroke produces only the mask, never a
        // shading.
        const auto use = stroke_use(draw::Path{c.segments, c.stroke, std::nullopt}, 100);
        ASSERT_TRUE(use);
        EXPECT_EQ(use->mask.content, c.content);
        EXPECT_FALSE(use->shading);
    }
}

TEST(StrokeUse, AnOpenCurveIsSplitAlongTheCurveItself) {
    // Each side's clip follows the path in exact pieces of the curve, not a
    // polyline whose corners would show along the band it bounds.
    const std::vector<PathSegment> arc{seg::MoveTo{10, 50}, seg::CurveTo{30, 10, 70, 10, 90, 50}};
    // These band edges are uneven about the 0.5 centre, so the two sides differ and each is
    // clipped along the curve separately.
    const auto use = stroke_use(draw::Path{arc, banded({0, 0.5, 2.0 / 3, 1}), std::nullopt}, 100);
    ASSERT_TRUE(use);
    // 16 pieces a side, and the three strokes: one left, two right.
    EXPECT_EQ(count(use->mask.content, " c\n"), 2 * 16 + 3u);
    // The clip begins at the curve's own first point, (10,50), which is unchanged by the flip on a
    // 100-high page.
    EXPECT_NE(use->mask.content.find("10 50 m\n"), std::string::npos);
}

TEST(StrokeUse, KeysFollowWhatIsWritten) {
    const PathStroke dbl = banded({0, 1.0 / 3, 2.0 / 3, 1});
    // Returns the mask key, or an empty string when stroke_use declines the stroke. The checks
    // below use that empty string to mean "stroked directly".
    const auto key = [](const PathStroke& stroke, std::vector<PathSegment> segments = kSquare) {
        const auto use = stroke_use(draw::Path{std::move(segments), stroke, std::nullopt}, 100);
        return use ? use->mask.key() : std::string();
    };
    EXPECT_EQ(key(dbl), key(dbl));
    PathStroke recoloured = dbl;
    recoloured.color = kRed;
    EXPECT_EQ(key(recoloured), key(dbl)) << "the mask is the ink alone";
    EXPECT_NE(key(banded({0, 0.2, 0.4, 0.6, 0.8, 1})), key(dbl));
    EXPECT_NE(key(dbl, {seg::MoveTo{0, 0}, seg::LineTo{5, 5}}), key(dbl));
    // The key begins with the mask's box. With join 0 the box reaches 31 units past the flipped
    // square's 10..30 by 70..90 extent on every side: -21 = 10 - 31, and 121 = 90 + 31.
    EXPECT_EQ(key(banded({0, 1.0 / 3, 2.0 / 3, 1}, 0)).rfind("stroke-mask [-21 39 61 121]\n", 0), 0u)
        << "a miter reaches five widths past the path";
    // Plain strokes, bands that make no sense and strokes without width are stroked directly.
    for (const auto& stroke : {PathStroke{kBlue, 6, 1.0, 0, 0, {}, {}, std::nullopt}, banded({0.5, 0.2}), banded({0, 1.5}),
                               [&] {
                                   PathStroke s = dbl;
                                   s.width = 0;
                                   return s;
                               }()}) {
        EXPECT_EQ(key(stroke), "");
    }
}

TEST(StrokeUse, APaintedStrokeShadesTheBoxThroughItsMask) {
    // Width 2 at opacity 0.5, join 1, then given the gradient as its paint.
    PathStroke stroke{kBlue, 2, 0.5, 0, 1, {}, {}, std::nullopt};
    stroke.paint = red_to_blue();
    // The plain red fill is drawn first, in its own q..Q group, before the shaded stroke.
    const draw::Path path{kSquare, stroke, PathFill{kRed, 1.0, FillRule::NonZero, std::nullopt}};
    const auto use = stroke_use(path, 100);
    ASSERT_TRUE(use && use->shading);
    // The mask is the stroke alone in white at its width; the paint's colours go only to the
    // shading.
    EXPECT_EQ(use->mask.content, "1 j\n1 G\n2 w\n10 90 m\n30 90 l\n30 70 l\n10 70 l\nh\nS\n");
    PaintNumbers numbers;
    numbers.shadings = {{use->shading->key(), 3}};
    numbers.stroke_masks = {{use->mask.key(), 1}};
    OpacityStates states;
    // The stroke's half opacity is looked up through opacity_key and numbered 7, which gives /GS7.
    states.emplace(opacity_key({0.5, 0.5}), 7);
    // The clip box 7 67 26 26 reaches 3 units beyond the flipped square on each side (7 = 10 - 3,
    // 67 + 26 = 93 = 90 + 3), bounding the region the shading fills through /SK1.
    EXPECT_EQ(emit_page_content({path}, 100, {}, states, numbers),
              "q\n1 0 0 rg\n10 90 m\n30 90 l\n30 70 l\n10 70 l\nh\nf\nQ\n"
              "q\n/GS7 gs\n/SK1 gs\n7 67 26 26 re W n\n20 0 0 -20 10 80 cm\n/Sh3 sh\nQ\n");
    // Without its resources the stroke is drawn plainly.
    EXPECT_EQ(emit_page_content({draw::Path{kSquare, stroke, std::nullopt}}, 100, {}, states, {}),
              "q\n0 0 1 RG\n2 w\n1 j\n10 90 m\n30 90 l\n30 70 l\n10 70 l\nh\nS\nQ\n");
}

TEST(EmitPdf, EqualBandedStrokesShareOneMask) {
    // The key ignores colour, so the blue and red double strokes share one mask. The triple band
    // adds a second mask, which makes two luminosity groups in all.
    const draw::Path dbl{kSquare, banded({0, 1.0 / 3, 2.0 / 3, 1}), std::nullopt};
    draw::Path red = dbl;
    red.stroke->color = kRed;
    const draw::Path tri{kSquare, banded({0, 0.2, 0.4, 0.6, 0.8, 1}), std::nullopt};
    const std::vector<DrawPage> pages{DrawPage{{dbl, red}, 100, 100}, DrawPage{{tri, dbl}, 100, 100}};
    const auto pdf = emit_pdf(pages, {}, {});
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(count(*pdf, "/S /Luminosity"), 2u);
    // The shared mask /SK0 is painted once in blue and once in red.
    EXPECT_NE(pdf->find("/SK0 gs\n0 0 1 rg\n"), std::string::npos);
    EXPECT_NE(pdf->find("/SK0 gs\n1 0 0 rg\n"), std::string::npos);
    // A second run yields the same bytes, so resource numbering does not vary between runs.
    EXPECT_EQ(*emit_pdf(pages, {}, {}), *pdf);
}

TEST(PatternCell, RunsOfSetPixelsAreRectangles) {
    const HatchPattern pattern{{0xF0, 0, 0, 0, 0x81, 0, 0, 0xFF}, kRed, {1, 1, 1}, 6.0};
    // The expected content paints the background over the whole 8 by 8 cell, sets the ink colour,
    // adds one rectangle per run of set pixels, and fills them once at the end.
    EXPECT_EQ(pattern_cell_content(pattern),
              "1 1 1 rg\n0 0 8 8 re f\n1 0 0 rg\n0 0 4 1 re\n0 4 1 1 re\n7 4 1 1 re\n0 7 8 1 re\nf\n");
    // An empty pixel list still paints the background and sets the ink, but writes no rectangles
    // and no fill.
    const HatchPattern empty{{}, kRed, kBlue, 6.0};
    EXPECT_EQ(pattern_cell_content(empty), "0 0 1 rg\n0 0 8 8 re f\n1 0 0 rg\n");
}

TEST(EmitPdf, PaintsAreWrittenOnceAcrossPagesAndForms) {
    Shading translucent = red_to_blue();
    // The half-opaque end stop gives this shading the document's only soft mask.
    translucent.stops[1].opacity = 0.5;
    // The same colours placed elsewhere share the shading and its function.
    const draw::Path left{kSquare, std::nullopt, painted(translucent)};
    const draw::Path moved{kSquare, std::nullopt, painted(red_to_blue({40, 0, 0, 40, 5, 5}))};
    const draw::Path radial{kSquare, std::nullopt, painted(Shading{ShadingKind::Radial, {20, 0, 0, 20, 20, 20},
                                                                  red_to_blue().stops})};
    const HatchPattern grid{{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x80, 0x80, 0x80}, kRed, {1, 1, 1}, 6.0};
    const draw::Path hatched{kSquare, std::nullopt, painted(grid)};
    // Form 0 repeats the translucent fill and the hatch, and page 2 draws the radial and the hatch
    // inside a group, so each paint is reached from more than one place.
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
    // The pattern's matrix flips y about the 100-unit page height, like the content's cm.
    EXPECT_NE(pdf->find("/Matrix [0.75 0 0 -0.75 0 100]"), std::string::npos);
    EXPECT_EQ(*emit_pdf(pages, {}, {}, nullptr, forms), *pdf);
}

TEST(EmitPdf, PicturesWithAlphaCarryASoftMask) {
    const image::ImageRecord translucent{1, 0, 2, 1, std::string("\1\2\3\4\5\6", 6), std::string("\x80\xFF", 2)};
    const image::ImageRecord opaque{1, 1, 1, 1, std::string("\x10", 1), {}};
    // Only the first record carries alpha bytes, so exactly one picture gets a soft mask.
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
    // The picture's 0.5 opacity and the half-opaque red fill need the same state, so one ExtGState
    // (/GS0) serves both.
    const auto pdf = emit_pdf({DrawPage{{draw::Image{0, 0, 0, 10, 10, 0.5}, half, draw::Image{0, 0, 0, 10, 10}}, 100, 100}},
                              {}, std::vector{raw});
    ASSERT_TRUE(pdf.has_value());
    EXPECT_EQ(count(*pdf, "/Type /ExtGState"), 1u);
    // The 10 by 10 picture at y 0 is placed with its lower edge at 90 = 100 - 10.
    EXPECT_NE(pdf->find("q\n/GS0 gs\n10 0 0 10 0 90 cm\n/Im0 Do\nQ\n"), std::string::npos);
    EXPECT_NE(pdf->find("Q\nq\n10 0 0 10 0 90 cm\n/Im0 Do\nQ\n"), std::string::npos) << "an opaque picture sets no state";
}

}  // namespace
}  // namespace deckforge::typeset
