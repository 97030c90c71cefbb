#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_fill.hpp"
#include "render_fixture.hpp"
#include "fill.hpp"
#include "shape_renderers.hpp"
#include "transform.hpp"

namespace deckforge::render {
namespace {

using testing::frame_pt;
using typeset::draw::Group;
using typeset::draw::Image;
using Crop = std::optional<std::array<std::int32_t, 4>>;

void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 2 x 2 pixel, 24-bit uncompressed BMP file.
std::string tiny_bmp() {
    std::string out = "BM";
    put_u32(out, 70);
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40);
    put_u32(out, 2);
    put_u32(out, 2);
    out += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits per pixel
    for (int i = 0; i < 6; ++i) put_u32(out, 0);
    for (int row = 0; row < 2; ++row) out += std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8);
    return out;
}

ResolvedPicture picture(std::optional<std::string> media_name, std::string rel_id = "rId2") {
    ResolvedPicture out;
    out.transform = frame_pt(100, 50, 200, 100);
    out.media_name = std::move(media_name);
    out.rel_id = std::move(rel_id);
    return out;
}

typeset::Degradation dropped(const std::string& key) {
    return {typeset::degrade::ImageDropped{"media '" + key + "' not found in package"}};
}

class Picture : public testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        media_ = {{"image1.bmp", tiny_bmp()}, {"broken.png", "not an image"}};
        state.media = &media_;
    }

    Items render(const ResolvedPicture& shape) {
        Items items;
        render_picture(context(), state, shape, {}, items);
        return items;
    }

private:
    MediaMap media_;
};

TEST_F(Picture, PresentMediaIsRegisteredOnce) {
    const Items first = render(picture("image1.bmp"));
    ResolvedPicture elsewhere = picture("image1.bmp", "rId9");
    elsewhere.transform = frame_pt(0, 0, 10, 20);
    const Items second = render(elsewhere);

    EXPECT_EQ(context().images().size(), 1u);
    EXPECT_EQ(first, (Items{Image{0, 100, 50, 200, 100}}));
    EXPECT_EQ(second, (Items{Image{0, 0, 0, 10, 20}}));
    EXPECT_TRUE(state.degradations.empty());
}

TEST_F(Picture, MissingMediaIsDroppedOncePerKey) {
    struct Case {
        const char* name;
        std::optional<std::string> media_name;
        const char* key;
    };
    const Case cases[] = {
        {"media name not in the package", "image9.png", "image9.png"},
        {"unresolved relationship", std::nullopt, "rId4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.degradations.clear();
        EXPECT_TRUE(render(picture(c.media_name, "rId4")).empty());
        EXPECT_TRUE(render(picture(c.media_name, "rId4")).empty());
        EXPECT_EQ(state.degradations, std::vector<typeset::Degradation>{dropped(c.key)});
    }
    EXPECT_TRUE(context().images().empty());
}

TEST_F(Picture, WithoutMediaMapEveryNameIsMissing) {
    state.media = nullptr;
    EXPECT_TRUE(render(picture("image1.bmp")).empty());
    EXPECT_EQ(state.degradations, std::vector<typeset::Degradation>{dropped("image1.bmp")});
}

TEST_F(Picture, UndecodableMediaIsReportedByRegistrationOnce) {
    EXPECT_TRUE(render(picture("broken.png")).empty());
    EXPECT_TRUE(render(picture("broken.png")).empty());
    EXPECT_TRUE(state.degradations.empty());
    ASSERT_EQ(context().degradations().size(), 1u);
    EXPECT_EQ(context().degradations().front().kind(), typeset::DegradationKind::ImageDropped);
}

TEST_F(Picture, StretchAndCrop) {
    using Rect4 = std::array<std::int32_t, 4>;
    // The box is (100, 50) to (300, 150).
    const auto clipped = [](Image image, double x0, double y0, double x1, double y1) {
        Group group;
        group.children = {image};
        group.clip = std::vector<typeset::PathSegment>{typeset::seg::MoveTo{x0, y0}, typeset::seg::LineTo{x1, y0},
                                                       typeset::seg::LineTo{x1, y1}, typeset::seg::LineTo{x0, y1},
                                                       typeset::seg::Close{}};
        return typeset::DrawItem{group};
    };
    struct Case {
        const char* name;
        Crop crop;
        Crop fill_rect;
        typeset::DrawItem expected;
    };
    const Case cases[] = {
        {"plain", std::nullopt, std::nullopt, Image{0, 100, 50, 200, 100}},
        {"all-zero source rectangle", Rect4{0, 0, 0, 0}, std::nullopt, Image{0, 100, 50, 200, 100}},
        {"a quarter off every side", Rect4{25000, 25000, 25000, 25000}, std::nullopt,
         clipped(Image{0, 0, 0, 400, 200}, 100, 50, 300, 150)},
        {"left half only", Rect4{50000, 0, 0, 0}, std::nullopt,
         clipped(Image{0, -100, 50, 400, 100}, 100, 50, 300, 150)},
        {"left and right add up to everything", Rect4{60000, 0, 40000, 0}, std::nullopt,
         Image{0, 100, 50, 200, 100}},
        {"more than everything", Rect4{0, 70000, 0, 70000}, std::nullopt, Image{0, 100, 50, 200, 100}},
        {"stretch inset", std::nullopt, Rect4{10000, 10000, 10000, 10000}, Image{0, 120, 60, 160, 80}},
        {"crop within the stretched target", Rect4{25000, 25000, 25000, 25000}, Rect4{10000, 10000, 10000, 10000},
         clipped(Image{0, 40, 20, 320, 160}, 120, 60, 280, 140)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedPicture shape = picture("image1.bmp");
        shape.crop = c.crop;
        shape.fill_rect = c.fill_rect;
        EXPECT_EQ(render(shape), Items{c.expected});
    }
}

TEST_F(Picture, RotationAndFlipsTurnAboutTheBoxCentre) {
    ResolvedPicture shape = picture("image1.bmp");
    shape.transform.rotation = 5400000;
    shape.transform.flip_h = true;
    const Items items = render(shape);
    ASSERT_EQ(items.size(), 1u);
    const auto& group = std::get<Group>(items.front().value);
    EXPECT_EQ(group.transform, rotation_flip_matrix(200, 100, 5400000, true, false));
    EXPECT_EQ(group.children, (Items{Image{0, 100, 50, 200, 100}}));
}

// The clip of a group: what a picture is cut to.
const std::vector<typeset::PathSegment>& clip_of(const typeset::DrawItem& item) {
    static const std::vector<typeset::PathSegment> none;
    const auto* group = std::get_if<Group>(&item.value);
    return group != nullptr && group->clip ? *group->clip : none;
}

bool curved(const std::vector<typeset::PathSegment>& segments) {
    return std::ranges::any_of(segments,
                               [](const auto& s) { return std::holds_alternative<typeset::seg::CurveTo>(s); });
}

TEST_F(Picture, PictureFillIsLaidInTheShapeAndCutToIt) {
    ResolvedPictureFill stretched_fill{"image1.bmp"};
    stretched_fill.fill_rect = std::array<std::int32_t, 4>{10000, 10000, 10000, 10000};
    ResolvedPictureFill tiled_fill{"image1.bmp"};
    tiled_fill.tile = true;
    tiled_fill.tile_scale_x = 0.5;
    tiled_fill.tile_offset_x = 12700;  // one point right
    ResolvedPictureFill mirrored_fill{"image1.bmp"};
    mirrored_fill.tile = true;
    mirrored_fill.tile_align = RectAlign::BottomRight;
    mirrored_fill.tile_flip = TileFlip::XY;
    ResolvedPictureFill centred_fill = mirrored_fill;
    centred_fill.tile_align = RectAlign::Center;
    centred_fill.tile_flip = TileFlip::X;
    centred_fill.tile_offset_y = 12700;
    struct Case {
        const char* name;
        const ResolvedPictureFill* fill;
        std::size_t images;
        std::vector<typeset::DrawItem> first;  // the first few, row by row
    };
    // The ellipse's box is (100, 50) to (300, 150); the tiled one (100, 50) to (110, 60).
    const Case cases[] = {
        {"stretched into the fill rectangle", &stretched_fill, 1, {Image{0, 120, 60, 160, 80}}},
        // Tiles of 0.75 by 1.5 points through (101, 50), back to cover the corner.
        {"tiled at 96 dpi, scaled and offset", &tiled_fill, 14 * 7, {Image{0, 99.5, 50, 0.75, 1.5}}},
        // Tiles of 1.5 points ending at (110, 60), six columns and rows back
        // from it: even ones as they are, odd ones mirrored in their cell.
        {"aligned to the bottom right and mirrored", &mirrored_fill, 7 * 7,
         {Image{0, 99.5, 49.5, 1.5, 1.5}, Image{0, 102.5, 49.5, -1.5, 1.5}, Image{0, 102.5, 49.5, 1.5, 1.5}}},
        // Centred at (105, 55), then a point down: the first tile, at
        // (104.25, 55.25), is three columns from the one at the left edge,
        // which is therefore mirrored.
        {"centred, offset and mirrored across", &centred_fill, 7 * 8,
         {Image{0, 101.25, 49.25, -1.5, 1.5}, Image{0, 101.25, 49.25, 1.5, 1.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedAutoShape shape;
        shape.transform = c.fill->tile ? frame_pt(100, 50, 10, 10) : frame_pt(100, 50, 200, 100);
        shape.geometry.preset = "ellipse";
        shape.fill = *c.fill;
        shape.line = ResolvedLine{12700, LineDash::Solid, ResolvedColor{0, 0, 255, std::nullopt}};
        EXPECT_FALSE(path_fill(state, shape.fill, PlacedBox{}).has_value()) << "nothing paints it as a colour";
        const auto layer = picture_layer(context(), state, std::get<ResolvedPictureFill>(shape.fill));
        ASSERT_TRUE(layer.has_value());
        Items items;
        render_auto_shape(state, shape, {}, items, &*layer);
        ASSERT_EQ(items.size(), 2u) << "the picture, then the line over it";
        EXPECT_TRUE(curved(clip_of(items[0]))) << "cut to the ellipse";
        const auto& children = std::get<Group>(items[0].value).children;
        ASSERT_EQ(children.size(), c.images);
        EXPECT_EQ(std::vector(children.begin(), children.begin() + c.first.size()), c.first);
        const auto& line = std::get<typeset::draw::Path>(items[1].value);
        EXPECT_TRUE(line.stroke.has_value());
        EXPECT_FALSE(line.fill.has_value());
    }
    EXPECT_EQ(context().images().size(), 1u) << "registered once";
}

TEST_F(Picture, GeometryCutsThePictureAndItsLineIsStroked) {
    ResolvedPicture oval = picture("image1.bmp");
    oval.geometry.preset = "ellipse";
    oval.line = ResolvedLine{12700, LineDash::Solid, ResolvedColor{0, 0, 255, std::nullopt}};
    const Items items = render(oval);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(curved(clip_of(items[0])));
    EXPECT_EQ(std::get<Group>(items[0].value).children, (Items{Image{0, 100, 50, 200, 100}}));
    const auto& line = std::get<typeset::draw::Path>(items[1].value);
    ASSERT_TRUE(line.stroke.has_value());
    EXPECT_EQ(line.stroke->color, (typeset::PageRgb{0, 0, 1}));
    EXPECT_TRUE(curved(line.segments));

    ResolvedPicture boxed = picture("image1.bmp");
    boxed.geometry.preset = "rect";
    EXPECT_EQ(render(boxed), (Items{Image{0, 100, 50, 200, 100}})) << "a rectangle is not cut";
}

TEST_F(Picture, ShadowFallsBehindThePictureInItsOutline) {
    ResolvedPicture shadowed = picture("image1.bmp");
    shadowed.geometry.preset = "ellipse";
    shadowed.shadow = ResolvedShadow{12700 * 2, 12700 * 3, 0, {0, 0, 0, 0.4f}};
    const Items items = render(shadowed);
    ASSERT_EQ(items.size(), 2u);
    const auto& moved = std::get<Group>(items[0].value);
    EXPECT_EQ(moved.transform, (typeset::Affine{1, 0, 0, 1, 2, 3}));
    const auto& copy = std::get<typeset::draw::Path>(moved.children.at(0).value);
    EXPECT_EQ(copy.fill, (typeset::PathFill{{0, 0, 0}, 0.4f, typeset::FillRule::NonZero}));
    EXPECT_TRUE(curved(copy.segments));
    EXPECT_TRUE(std::holds_alternative<Group>(items[1].value)) << "the picture, cut to the ellipse, over it";
}

TEST_F(Picture, GreyAndBlackAndWhiteCopiesAreRegisteredOnce) {
    // Each row of the picture is red then green: grey 76 and 150, black and
    // white about the middle 0 and 255; a blue-to-yellow duotone takes 76
    // and 150 of the way from blue to yellow.
    struct Case {
        const char* name;
        ResolvedTone tone;
        std::uint8_t colour;
        std::string samples;
    };
    const std::array<ResolvedColor, 2> blue_to_yellow{ResolvedColor{0, 0, 255, std::nullopt},
                                                      ResolvedColor{255, 255, 0, std::nullopt}};
    const Case cases[] = {
        {"grey", ResolvedTone{true, std::nullopt}, 1, std::string("\x4c\x96\x4c\x96", 4)},
        {"black and white", ResolvedTone{false, 50000}, 1, std::string("\x00\xff\x00\xff", 4)},
        {"duotone", ResolvedTone{false, std::nullopt, blue_to_yellow}, 0,
         std::string("\x4c\x4c\xb3\x96\x96\x69\x4c\x4c\xb3\x96\x96\x69", 12)},
        {"black and white duotone", ResolvedTone{false, 50000, blue_to_yellow}, 0,
         std::string("\x00\x00\xff\xff\xff\x00\x00\x00\xff\xff\xff\x00", 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedPicture toned = picture("image1.bmp");
        toned.tone = c.tone;
        const Items first = render(toned);
        const Items again = render(toned);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first, again);
        const auto index = std::get<Image>(first.front().value).image;
        ASSERT_LT(index, context().images().size());
        const image::ImageRecord& record = context().images()[index];
        EXPECT_EQ(record.colour, c.colour);
        EXPECT_EQ(record.data, c.samples);
    }
    EXPECT_EQ(context().images().size(), 5u) << "the colour image and one copy per tone";
}

TEST_F(Picture, ShapeWithoutFrameDrawsAndRegistersNothing) {
    ResolvedPicture shape = picture("image9.png");
    shape.transform = Transform{};
    EXPECT_TRUE(render(shape).empty());
    EXPECT_TRUE(state.degradations.empty());
    EXPECT_TRUE(state.image_cache.empty());
}

}  // namespace
}  // namespace deckforge::render
