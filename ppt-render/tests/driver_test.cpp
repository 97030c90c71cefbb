#include <gtest/gtest.h>

#include <string>

#include "ppt-render/render.hpp"
#include "render_fixture.hpp"
#include "shape_dispatch.hpp"
#include "slide_page.hpp"

namespace deckforge::render {
namespace {

using testing::frame_pt;
using testing::items_of;
namespace draw = typeset::draw;
namespace degrade = typeset::degrade;

// A 1 x 1 pixel, 24-bit uncompressed BMP file (one red pixel, row padded).
const std::string one_pixel_bmp(
    "BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"
    "\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "\0\0\xff\0",
    58);

TEST(PageSize, CanvasInPointsOrTheFallback) {
    const struct {
        SlideSize size;
        PageSize expected;
    } cases[] = {
        {{12192000, 6858000}, {960, 540}},
        {{9144000, 6858000}, {720, 540}},
        {{127, 254}, {0.01, 0.02}},
        {{0, 6858000}, {720, 540}},
        {{12192000, -1}, {720, 540}},
        {{-12192000, -6858000}, {720, 540}},
        {{0, 0}, {720, 540}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page_size(c.size), c.expected) << c.size.cx << " x " << c.size.cy;
    }
}

class Slides : public testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        media_ = {{"photo.bmp", one_pixel_bmp}, {"junk.png", "not an image"}};
        state.media = &media_;
    }

    typeset::DrawPage render(ResolvedBackground background, std::vector<ResolvedShape> shapes = {},
                             std::vector<ResolvedLayer> layers = {}) {
        ResolvedSlide slide;
        slide.background = std::move(background);
        slide.shapes = std::move(shapes);
        slide.layers = std::move(layers);
        return render_slide(context(), state, slide, {400, 300});
    }

private:
    MediaMap media_;
};

TEST_F(Slides, SolidAndGradientBackgroundsFillThePage) {
    const typeset::DrawPage plain = render(SolidBackground{{255, 0, 0, std::nullopt}});
    EXPECT_EQ(plain.items, (Items{draw::FillRect{0, 0, 400, 300, {1, 0, 0}}}));
    EXPECT_EQ(plain.width, 400);
    EXPECT_EQ(plain.height, 300);

    ResolvedGradient gradient;
    gradient.stops = {{0.0, {0, 0, 255, std::nullopt}}, {1.0, {255, 255, 255, std::nullopt}}};
    const typeset::DrawPage shaded = render(GradientBackground{gradient});
    ASSERT_EQ(shaded.items.size(), 1u);
    const auto& page = std::get<draw::Path>(shaded.items[0].value);
    ASSERT_TRUE(page.fill && page.fill->paint);
    // Left to right across the whole page.
    const auto& shading = std::get<typeset::Shading>(*page.fill->paint);
    EXPECT_EQ(shading.place, (typeset::Affine{400, 0, 0, 400, 0, 150}));
    EXPECT_EQ(shading.stops.size(), 2u);

    const typeset::DrawPage patterned = render(PatternBackground{ResolvedPattern{"smGrid"}});
    ASSERT_EQ(patterned.items.size(), 1u);
    const auto& grid = std::get<draw::Path>(patterned.items[0].value);
    ASSERT_TRUE(grid.fill && grid.fill->paint);
    EXPECT_TRUE(std::holds_alternative<typeset::HatchPattern>(*grid.fill->paint));

    EXPECT_TRUE(state.degradations.empty());
    EXPECT_TRUE(render(NoResolvedBackground{}).items.empty());
}

ResolvedPictureFill tiled_fill(std::string media_name) {
    ResolvedPictureFill fill{std::move(media_name)};
    fill.tile = true;
    return fill;
}

TEST_F(Slides, TiledBackgroundsRepeatThePictureAtItsSizeUnderAClip) {
    // One pixel is 0.75 pt: too many tiles for a 400 x 300 page, so the
    // picture is stretched instead.
    EXPECT_EQ(render(PictureBackgroundRef{tiled_fill("photo.bmp")}).items, (Items{draw::Image{0, 0, 0, 400, 300}}));

    context().images()[0].width = 160;  // 120 pt tiles: 4 across, 3 down
    context().images()[0].height = 160;
    const Items tiled = render(PictureBackgroundRef{tiled_fill("photo.bmp")}).items;
    ASSERT_EQ(tiled.size(), 1U);
    const auto& group = std::get<draw::Group>(tiled[0].value);
    EXPECT_TRUE(group.clip.has_value());
    ASSERT_EQ(group.children.size(), 12U);
    EXPECT_EQ(group.children.back(), (typeset::DrawItem{draw::Image{0, 360, 240, 120, 120}}));
}

TEST_F(Slides, LayersAreDrawnOnceIntoSharedFormsUnderTheShapes) {
    const auto layer = [](std::string key, double x) {
        ResolvedAutoShape band;
        band.transform = frame_pt(x, 0, 10, 10);
        band.fill = SolidColor{{0, 0, 0, std::nullopt}};
        return ResolvedLayer{std::move(key), {ResolvedShape{band}}};
    };
    ResolvedAutoShape own;
    own.transform = frame_pt(50, 50, 10, 10);
    own.fill = SolidColor{{255, 0, 0, std::nullopt}};
    const std::vector<ResolvedLayer> layers{layer("master", 0), layer("layout", 20), ResolvedLayer{"empty", {}}};

    const Items first = render(NoResolvedBackground{}, {ResolvedShape{own}}, layers).items;
    const Items second = render(NoResolvedBackground{}, {ResolvedShape{own}}, layers).items;
    ASSERT_EQ(first.size(), 3U) << "two forms, then the slide's shape; the empty layer draws nothing";
    EXPECT_EQ(first[0], (typeset::DrawItem{draw::Form{0}}));
    EXPECT_EQ(first[1], (typeset::DrawItem{draw::Form{1}}));
    EXPECT_TRUE(std::holds_alternative<draw::Path>(first[2].value));
    EXPECT_EQ(second, first);
    ASSERT_EQ(context().forms().size(), 2U);
    EXPECT_EQ(context().forms()[0].page_width, 400);
    EXPECT_EQ(items_of<draw::Path>(context().forms()[1].items).size(), 1U);
}

TEST_F(Slides, ResolutionNotesAreReportedOncePerTag) {
    ResolvedSlide slide;
    slide.notes = {{"background-style", "first"}, {"background-style", "again"}};
    render_slide(context(), state, slide, {400, 300});
    render_slide(context(), state, slide, {400, 300});
    EXPECT_EQ(state.degradations,
              (std::vector<typeset::Degradation>{{degrade::FeatureDegraded{"background-style", "first"}}}));
}

TEST_F(Slides, PictureBackgroundsAreRegisteredOncePerName) {
    const Items first = render(PictureBackgroundRef{{"photo.bmp"}}).items;
    const Items second = render(PictureBackgroundRef{{"photo.bmp"}}).items;
    EXPECT_EQ(first, (Items{draw::Image{0, 0, 0, 400, 300}}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(context().images().size(), 1u);

    EXPECT_TRUE(render(PictureBackgroundRef{{"missing.png"}}).items.empty());
    EXPECT_TRUE(render(PictureBackgroundRef{{"missing.png"}}).items.empty());
    EXPECT_EQ(state.degradations,
              (std::vector<typeset::Degradation>{{degrade::ImageDropped{"media 'missing.png' not found in package"}}}));
    EXPECT_EQ(state.image_cache.at("missing.png").registered, false);

    // An undecodable one is reported by the document, once.
    EXPECT_TRUE(render(PictureBackgroundRef{{"junk.png"}}).items.empty());
    EXPECT_TRUE(render(PictureBackgroundRef{{"junk.png"}}).items.empty());
    EXPECT_EQ(context().images().size(), 1u);
    EXPECT_EQ(context().degradations().size(), 1u);
    EXPECT_EQ(context().degradations()[0].kind(), typeset::DegradationKind::ImageDropped);
    EXPECT_EQ(state.degradations.size(), 1u);
}

// A frame whose content cannot be drawn keeps its place as a grey box, and
// the export says so once.
TEST_F(Slides, UndrawableGraphicFramesDrawAGreyPlaceholderBox) {
    ResolvedGraphicFrame unknown{frame_pt(10, 20, 100, 50)};
    const typeset::DrawPage page =
        render(NoResolvedBackground{}, {{unknown}, {unknown}, {ResolvedGraphicFrame{}}});
    draw::Path expected;
    expected.segments = {typeset::seg::MoveTo{10, 20}, typeset::seg::LineTo{110, 20}, typeset::seg::LineTo{110, 70},
                         typeset::seg::LineTo{10, 70}, typeset::seg::Close{}};
    expected.fill = typeset::PathFill{{0.85, 0.85, 0.85}, 1.0, typeset::FillRule::NonZero};
    expected.stroke = typeset::PathStroke{{0.6, 0.6, 0.6}, 0.75, 1.0, 0, 0, {}};
    EXPECT_EQ(page.items, (Items{expected, expected}));
    ASSERT_EQ(state.degradations.size(), 1u);
    EXPECT_EQ(std::get<typeset::degrade::FeatureDegraded>(state.degradations[0].payload).tag, "graphic-frame");
}

TEST_F(Slides, ShapesAreDrawnInOrderOverTheBackground) {
    ResolvedAutoShape box;
    box.transform = frame_pt(0, 0, 10, 10);
    box.fill = SolidColor{{0, 0, 0, std::nullopt}};
    ResolvedConnector connector;
    connector.transform = frame_pt(0, 0, 10, 10);
    ResolvedGraphicFrame frame{frame_pt(0, 0, 10, 10)};
    const typeset::DrawPage page =
        render(SolidBackground{{255, 255, 255, std::nullopt}}, {{frame}, {box}, {connector}});
    ASSERT_EQ(page.items.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<draw::FillRect>(page.items[0].value));
    EXPECT_EQ(std::get<draw::Path>(page.items[1].value).fill->color, (typeset::PageRgb{0.85, 0.85, 0.85}));
    EXPECT_EQ(std::get<draw::Path>(page.items[2].value).fill->color, (typeset::PageRgb{0, 0, 0}));
    EXPECT_FALSE(std::get<draw::Path>(page.items[3].value).fill.has_value());
}

// A box nested `depth` groups deep, each group mapping its children 1:1.
ResolvedShape nested(int depth) {
    ResolvedAutoShape box;
    box.transform = frame_pt(1, 2, 3, 4);
    box.fill = SolidColor{};
    ResolvedShape shape{box};
    for (int level = 0; level < depth; ++level) {
        ResolvedGroup group;
        group.children.push_back(std::move(shape));
        shape = ResolvedShape{std::move(group)};
    }
    return shape;
}

TEST_F(Slides, NestingBeyondTheDepthLimitDrawsNothing) {
    Items shallow, deep;
    render_shape(context(), state, nested(max_group_depth), {}, shallow);
    render_shape(context(), state, nested(max_group_depth + 1), {}, deep);
    EXPECT_EQ(items_of<draw::Path>(shallow).size(), 1u);
    EXPECT_TRUE(deep.empty());
}

TEST(RenderPresentation, NoSlidesGiveAnEmptyDocument) {
    const auto rendered = render_presentation(SlideData{}, MediaMap{}, RenderContext{}, {});
    ASSERT_TRUE(rendered.has_value()) << rendered.error().display();
    EXPECT_TRUE(rendered->pdf.starts_with("%PDF-1.7\n"));
    EXPECT_NE(rendered->pdf.find("/Count 0"), std::string::npos);
    EXPECT_TRUE(rendered->degradations.empty());
}

TEST(RenderPresentation, HiddenSlidesAreLeftOutOnlyWhenAsked) {
    SlideRecord shown;
    SlideRecord hidden;
    hidden.hidden = true;
    SlideData slides;
    slides.slides = {shown, hidden, shown};
    const auto count = [&](bool include_hidden) {
        const auto rendered = render_presentation(slides, MediaMap{}, RenderContext{}, {}, {include_hidden});
        EXPECT_TRUE(rendered.has_value());
        return rendered ? rendered->pdf.find("/Count " + std::to_string(include_hidden ? 3 : 2)) : std::string::npos;
    };
    EXPECT_NE(count(true), std::string::npos);
    EXPECT_NE(count(false), std::string::npos);
}

TEST(RenderPresentation, PagesFollowTheCanvasAndDegradationsComeAfterTheDocuments) {
    SlideRecord slide;
    slide.background = FillBackground{GradientFill{.stops = {{0, Color{RgbColor{255, 0, 0}, {}}}}}};
    AutoShape cloud;
    cloud.transform.emplace().frame = Rect{0, 0, 127000, 127000};
    cloud.geometry.preset = "cloudy";
    cloud.fill = SolidFill{Color{RgbColor{0, 0, 0}, {}}};
    slide.shapes.push_back(Shape{cloud});
    SlideData slides;
    slides.slide_size = {0, 6858000};
    slides.slides = {slide, slide};
    // A substitution that no text asks for raises nothing.
    const auto rendered =
        render_presentation(slides, MediaMap{}, RenderContext{}, {{"No Such Family", "No Such Substitute"}});
    ASSERT_TRUE(rendered.has_value()) << rendered.error().display();
    EXPECT_NE(rendered->pdf.find("/MediaBox [0.0 0.0 720.0 540.0]"), std::string::npos);
    const std::vector<typeset::Degradation> expected{
        {degrade::UnsupportedPreset{"cloudy"}},
        {degrade::UnsupportedPreset{"cloudy"}},
    };
    EXPECT_EQ(rendered->degradations, expected);

    // Image decoding is taken out of layout and the nested phases out of
    // save, so a wrong subtraction shows up as a negative phase.
    const typeset::ExportTimings& spent = rendered->timings;
    EXPECT_GT(spent.font_setup, 0.0);
    for (const double phase : {spent.layout, spent.subsetting, spent.images, spent.save}) EXPECT_GE(phase, 0.0);
}

}  // namespace
}  // namespace deckforge::render
