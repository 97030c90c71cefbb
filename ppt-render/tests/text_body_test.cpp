/*
 * Tests render_text_body by rendering a resolved text body through the fixture and comparing the
 * draw items with what typeset::layout_frame produces for a hand-built TextFrame. Each test builds
 * a ResolvedBody with the helpers below and turns its paragraphs into blocks with
 * build_paragraphs. It then sets the frame fields the body should map to: the inner rectangle
 * after insets and placement, anchor, rotation, columns, vertical mode and autofit scaling. The
 * fixture's state collects degradations across every render call in a test, so a check on it sees
 * what all of that test's renders reported.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "paragraphs.hpp"
#include "pdf-typeset/flow.hpp"
#include "render_fixture.hpp"
#include "shape_renderers.hpp"

namespace deckforge::render {
namespace {

using testing::emu;
using testing::frame_pt;
using testing::paragraph;
using testing::text_run;

// Wraps paragraphs in a body whose other fields keep their defaults, including the default insets.
ResolvedBody body_with(std::vector<ResolvedParagraph> paragraphs) {
    ResolvedBody body;
    body.paragraphs = std::move(paragraphs);
    return body;
}

// One 14 pt run, used by most tests so that the rendered and the expected blocks come from the
// same input.
ResolvedBody hello_body() { return body_with({paragraph({text_run("Hello world", 14.0f)})}); }

// Zeroing all four insets makes the expected inner rectangle the shape's own frame.
ResolvedBody without_insets(ResolvedBody body) {
    body.inset_left = body.inset_top = body.inset_right = body.inset_bottom = 0;
    return body;
}

class TextBody : public testing::RenderTest {
protected:
    // Returns only what this call appends, while degradations go into the fixture's shared state
    // and stay there after the call.
    Items render(const Transform& transform, const ResolvedBody& body, const Placement& placement = {}) {
        Items items;
        render_text_body(context(), state, transform, body, placement, items);
        return items;
    }

    // A fresh NumberCounters per call keeps auto-numbering from carrying over between the rendered
    // and the expected blocks.
    std::vector<typeset::ParagraphBlock> blocks(const ResolvedBody& body) {
        NumberCounters counters;
        return build_paragraphs(body.paragraphs, counters);
    }

    // What the frame layout draws for these paragraphs in this rectangle.
    Items expected(std::vector<typeset::ParagraphBlock> paragraphs, double x0, double y0, double x1, double y1,
                   std::optional<double> font_scale = std::nullopt) {
        // Every frame field not passed in keeps its default, so a test that gives only a rectangle
        // also requires the renderer to leave anchor, rotation, columns and wrap at their
        // defaults.
        typeset::TextFrame frame;
        frame.paragraphs = std::move(paragraphs);
        frame.x0 = x0;
        frame.y0 = y0;
        frame.x1 = x1;
        frame.y1 = y1;
        frame.font_scale = font_scale;
        return typeset::layout_frame(context(), frame);
    }
};

// Each axis drops its insets on its own when the box is not larger than the two insets together,
// so a width of exactly 14.4 pt (7.2 + 7.2) still drops them. With placement {2, 5, 5} the box
// 10..110 by 20..70 becomes 25..225 by 45..145 (each coordinate doubled, plus 5) before the
// unscaled insets come off.
TEST_F(TextBody, InsetsApplyPerAxisWhereTheyFit) {
    struct Case {
        const char* name;
        Transform transform;
        Placement placement;
        double x0, y0, x1, y1;  // the expected inner rectangle
    };
    // Default insets: 7.2 pt left and right, 3.6 pt top and bottom.
    const Case cases[] = {
        {"both axes", frame_pt(10, 20, 200, 100), {}, 10 + 7.2, 20 + 3.6, 210 - 7.2, 120 - 3.6},
        {"too narrow", frame_pt(10, 20, 10, 100), {}, 10, 20 + 3.6, 20, 120 - 3.6},
        {"exactly as wide as the insets", frame_pt(10, 20, 14.4, 100), {}, 10, 20 + 3.6, 10 + 14.4, 120 - 3.6},
        {"too short", frame_pt(10, 20, 200, 5), {}, 10 + 7.2, 20, 210 - 7.2, 25},
        // The placement scales the box, not the insets.
        {"scaled placement", frame_pt(10, 20, 100, 50), {2.0, 5.0, 5.0}, 25 + 7.2, 45 + 3.6, 225 - 7.2, 145 - 3.6},
    };
    const ResolvedBody body = hello_body();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(c.transform, body, c.placement), expected(blocks(body), c.x0, c.y0, c.x1, c.y1));
    }
}

// The shape's 7200000 plus the body's -1800000 gives 5400000, which the frame receives as 90
// degrees. The placement scale of 2 doubles the 100 by 200 box to 200 by 400, while the 12 pt
// column gap stays 12.
TEST_F(TextBody, FrameTakesAnchorWrapRotationAndColumns) {
    Transform transform = frame_pt(0, 0, 100, 200);
    transform.rotation = 7200000;
    ResolvedBody body = without_insets(hello_body());
    body.anchor = TextAnchor::Bottom;
    body.wrap = false;
    body.rotation = -1800000;  // the text's own turn adds to the shape's
    body.columns = 3;
    body.column_spacing = emu(12);  // page points, like the insets
    body.anchor_ctr = true;

    typeset::TextFrame frame;
    frame.paragraphs = blocks(body);
    frame.x1 = 100;
    frame.y1 = 200;
    frame.rotation = 90.0;
    frame.wrap = false;
    frame.anchor = typeset::Anchor::Bottom;
    frame.columns = 3;
    frame.column_gap = 12.0;
    frame.center_block = true;
    const Items items = render(transform, body, {2.0, 0.0, 0.0});
    frame.x1 = 200;
    frame.y1 = 400;
    EXPECT_EQ(items, typeset::layout_frame(context(), frame));
    // The rotated frame comes back as a single Group item.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<typeset::draw::Group>(items.front().value));
}

// Each vertical mode is checked against a frame swapped to 100 by 200 around the shape's centre
// (100, 50), which gives 50..150 by -50..150, with that mode's quarter turn and upright rule.
TEST_F(TextBody, VerticalTextIsLaidOutInTheFrameTurnedAQuarter) {
    const struct {
        VerticalText vertical;
        double degrees;
        typeset::Upright upright;
    } cases[] = {
        {VerticalText::Vertical, 90.0, typeset::Upright::None},
        {VerticalText::Vertical270, 270.0, typeset::Upright::None},
        {VerticalText::EastAsianVertical, 90.0, typeset::Upright::EastAsian},
        {VerticalText::MongolianVertical, 90.0, typeset::Upright::EastAsian},
        {VerticalText::WordArtVertical, 90.0, typeset::Upright::All},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.vertical));
        // Reset per case so the empty-degradations check covers only this mode.
        state = RenderState{};
        ResolvedBody vertical = without_insets(hello_body());
        vertical.vertical = c.vertical;
        // A frame 200 pt wide and 100 pt high lays its lines out 100 pt long,
        // about the same centre.
        typeset::TextFrame frame;
        frame.paragraphs = blocks(vertical);
        frame.x0 = 50;
        frame.y0 = -50;
        frame.x1 = 150;
        frame.y1 = 150;
        frame.rotation = c.degrees;
        frame.upright = c.upright;
        EXPECT_EQ(render(frame_pt(0, 0, 200, 100), vertical), typeset::layout_frame(context(), frame));
        EXPECT_TRUE(state.degradations.empty());
    }
}

// With a default Transform there is no frame to lay text in, so nothing is drawn and nothing is
// reported, even for vertical text.
TEST_F(TextBody, ShapeWithoutFrameDrawsNothing) {
    ResolvedBody vertical = hello_body();
    vertical.vertical = VerticalText::Vertical;
    EXPECT_TRUE(render(Transform{}, vertical).empty());
    EXPECT_TRUE(state.degradations.empty());
}

// NormAutofit{62500, 20000} reads as font scale 62500 / 100000 = 0.625 and spacing reduction 20000
// / 100000 = 0.2. So the default single spacing becomes 0.8 and the frame gets font_scale 0.625.
TEST_F(TextBody, StoredFontScaleIsHandedToTheFrame) {
    ResolvedBody body = without_insets(hello_body());
    body.autofit = NormAutofit{62500, 20000};
    std::vector<typeset::ParagraphBlock> reduced = blocks(body);
    reduced[0].line_spacing.value = 1.0 - 0.2;
    EXPECT_EQ(render(frame_pt(0, 0, 300, 100), body), expected(reduced, 0, 0, 300, 100, 0.625));
}

// With no stored font scale the frame still gets font_scale 1.0. The 150 % paragraph narrows to
// 1.5 × 0.8 = 1.2, while the second paragraph's exact 30 pt spacing is left unchanged.
TEST_F(TextBody, StoredSpacingReductionNarrowsLinesAtFullSize) {
    ResolvedParagraph spaced;
    spaced.line_spacing = PercentSpacing{150000};
    ResolvedBody body = without_insets(body_with({paragraph({text_run("Hello", 14.0f)}, spaced),
                                                  paragraph({text_run("points", 14.0f)}, [] {
                                                      ResolvedParagraph exact;
                                                      exact.line_spacing = PointSpacing{30};
                                                      return exact;
                                                  }())}));
    body.autofit = NormAutofit{std::nullopt, 20000};
    std::vector<typeset::ParagraphBlock> reduced = blocks(body);
    reduced[0].line_spacing.value = 1.5 * (1.0 - 0.2);
    EXPECT_EQ(render(frame_pt(0, 0, 300, 100), body), expected(reduced, 0, 0, 300, 100, 1.0));
}

// Bad input still draws: 16000 columns are set as 16, tab stops past the
// parser's limit are dropped, and each is reported once per export.
TEST_F(TextBody, CappedColumnsAndDroppedStopsAreReportedOnce) {
    ResolvedBody body = without_insets(hello_body());
    body.columns = 16000;
    body.paragraphs.front().tab_stops_truncated = true;
    typeset::TextFrame frame;
    frame.paragraphs = blocks(body);
    frame.x1 = 300;
    frame.y1 = 100;
    frame.columns = 16;
    // The second render shares the same state, and the tags below still list each problem once.
    const Items first = render(frame_pt(0, 0, 300, 100), body);
    render(frame_pt(0, 0, 300, 100), body);
    EXPECT_EQ(first, typeset::layout_frame(context(), frame));

    std::vector<std::string> tags;
    for (const typeset::Degradation& d : state.degradations) {
        // std::get throws on any other payload, so this also requires every degradation to be a
        // FeatureDegraded.
        tags.push_back(std::get<typeset::degrade::FeatureDegraded>(d.payload).tag);
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"tab-stops", "text-columns"}));
}

// With ShapeAutofit the 2 pt frame gets the plain layout, with no font scale or spacing change, so
// the text runs past it.
TEST_F(TextBody, ShapeAutofitLetsTextOverflow) {
    ResolvedBody body = without_insets(hello_body());
    body.autofit = ShapeAutofit{};
    EXPECT_EQ(render(frame_pt(0, 0, 300, 2), body), expected(blocks(body), 0, 0, 300, 2));
}

// One line in a wide frame: its height is proportional to the font factor
// times the line spacing factor, so the frame height picks the trial.
TEST_F(TextBody, NormalAutofitSearchesFontFactorThenSpacingReduction) {
    // Each case sets the frame to height_ratio times the unscaled height and expects the trial
    // that fits. Above 1 nothing changes, 0.86 picks font 0.95 with 10 % less spacing, and 0.73
    // picks 0.90 with 20 % less. When nothing fits, the result is 0.25 with 20 % less, and 100003
    // × 0.8 = 80002.4 gives 0.80002.
    struct Case {
        const char* name;
        std::optional<Spacing> line_spacing;
        double height_ratio;  // frame height / unscaled content height
        double font_factor;
        typeset::LineSpacing spacing;
    };
    const Case cases[] = {
        {"fits unscaled", std::nullopt, 1.01, 1.0, {typeset::LineSpacingKind::Multiple, 1.0}},
        // 100005 * 0.9 = 90004.5 rounds away from zero.
        {"first factor, 10 % reduction", PercentSpacing{100005}, 0.86, 0.95,
         {typeset::LineSpacingKind::Multiple, 0.90005}},
        {"second factor, 20 % reduction", std::nullopt, 0.73, 0.90, {typeset::LineSpacingKind::Multiple, 0.8}},
        {"never fits", PercentSpacing{100003}, 0.1, 0.25, {typeset::LineSpacingKind::Multiple, 0.80002}},
        {"points spacing is never reduced", PointSpacing{30}, 0.5, 0.25, {typeset::LineSpacingKind::Exactly, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedParagraph properties;
        properties.line_spacing = c.line_spacing;
        ResolvedBody body = without_insets(body_with({paragraph({text_run("Fit me", 20.0f)}, properties)}));
        body.autofit = NormAutofit{};
        // The unscaled height of the single 20 pt line in a 400 pt wide frame, the base that
        // height_ratio scales.
        const double full = typeset::measure_paragraphs(context(), blocks(body), 400, true).height;
        const double height = full * c.height_ratio;

        std::vector<typeset::ParagraphBlock> fitted = blocks(body);
        fitted.front().runs.front().size *= c.font_factor;
        fitted.front().line_spacing = c.spacing;
        // The expected height goes through EMU and back at 12700 per point, so it matches the
        // frame height the renderer sees.
        EXPECT_EQ(render(frame_pt(0, 0, 400, height), body), expected(fitted, 0, 0, 400, emu(height) / 12700.0));
    }
}

// Forty paragraphs of 200 letters at 40 pt never fit 100 by 50 pt, so every drawn run ends at the
// 0.25 floor: 40 × 0.25 = 10 pt.
TEST_F(TextBody, NeverFittingLongTextDrawsAtAQuarterSize) {
    std::vector<ResolvedParagraph> paragraphs;
    for (int i = 0; i < 40; ++i) paragraphs.push_back(paragraph({text_run(std::string(200, 'w'), 40.0f)}));
    ResolvedBody body = body_with(std::move(paragraphs));
    body.autofit = NormAutofit{};
    const Items items = render(frame_pt(0, 0, 100, 50), body);

    const auto texts = testing::items_of<typeset::draw::Text>(items);
    ASSERT_FALSE(texts.empty());
    for (const auto* text : texts) EXPECT_DOUBLE_EQ(text->size, 10.0);
}

}  // namespace
}  // namespace deckforge::render
