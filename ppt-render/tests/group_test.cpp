#include "group.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "render_fixture.hpp"

namespace deckforge::render {
namespace {

using typeset::Affine;
namespace draw = typeset::draw;
using testing::emu;

Rect rect_pt(double x, double y, double w, double h) { return {emu(x), emu(y), emu(w), emu(h)}; }

ResolvedShape box_child(double x, double y, double w, double h) {
    ResolvedAutoShape shape;
    shape.transform.frame = rect_pt(x, y, w, h);
    return {shape};
}

// Stands in for the shape renderers: an auto shape becomes a FillRect of its
// placed frame; anything else draws nothing.
void fill_boxes(const ResolvedShape& shape, const Placement& placement, Items& out) {
    const auto* box = std::get_if<ResolvedAutoShape>(&shape.value);
    if (!box || !box->transform.frame) return;
    const PlacedBox placed = placed_box(*box->transform.frame, placement);
    out.emplace_back(draw::FillRect{placed.x0, placed.y0, placed.width(), placed.height(), {}});
}

ResolvedGroup group_of(std::optional<Rect> frame, std::optional<Rect> child_frame, std::vector<ResolvedShape> kids) {
    ResolvedGroup group;
    group.transform.frame = frame;
    group.transform.child_frame = child_frame;
    group.children = std::move(kids);
    return group;
}

Items render(const ResolvedGroup& group, const Placement& placement = {}) {
    Items items;
    render_group(group, placement, items, fill_boxes);
    return items;
}

TEST(RenderGroup, UniformScalesDrawChildrenDirectlyWithAComposedPlacement) {
    const struct {
        const char* name;
        std::optional<Rect> frame, child_frame;
        Placement outer;
        draw::FillRect expected;  // of a child at (10, 20) size 40 x 60 in child space
    } cases[] = {
        {"half scale", rect_pt(100, 100, 200, 100), rect_pt(0, 0, 400, 200), {}, {105, 110, 20, 30, {}}},
        {"child offset", rect_pt(100, 100, 200, 100), rect_pt(10, 20, 200, 100), {}, {100, 100, 40, 60, {}}},
        {"inside a placement", rect_pt(100, 100, 200, 100), rect_pt(0, 0, 400, 200), {2, 10, 20},
         {220, 240, 40, 60, {}}},
        {"no child frame", rect_pt(100, 100, 200, 100), std::nullopt, {}, {10, 20, 40, 60, {}}},
        {"no frame", std::nullopt, rect_pt(0, 0, 400, 200), {}, {10, 20, 40, 60, {}}},
        {"zero child extents scale by one", rect_pt(100, 100, 200, 100), rect_pt(5, 5, 0, 0), {},
         {105, 115, 40, 60, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Items items = render(group_of(c.frame, c.child_frame, {box_child(10, 20, 40, 60)}), c.outer);
        ASSERT_EQ(items.size(), 1u);
        const auto& rect = std::get<draw::FillRect>(items[0].value);
        EXPECT_NEAR(rect.x, c.expected.x, 1e-9);
        EXPECT_NEAR(rect.y, c.expected.y, 1e-9);
        EXPECT_NEAR(rect.w, c.expected.w, 1e-9);
        EXPECT_NEAR(rect.h, c.expected.h, 1e-9);
    }
}

TEST(RenderGroup, OtherMappingsWrapChildrenInOneGroup) {
    const struct {
        const char* name;
        Rect child_frame;
        std::int32_t rotation;
        bool flip_h;
        Placement outer;
        Affine expected;
    } cases[] = {
        {"unequal scales", rect_pt(0, 0, 200, 400), 0, false, {}, {1, 0, 0, 0.25, 100, 100}},
        {"zero child width scales x by one", rect_pt(0, 0, 0, 200), 0, false, {}, {1, 0, 0, 0.5, 100, 100}},
        {"negative uniform scale", rect_pt(0, 0, -200, -100), 0, false, {}, {-1, 0, 0, -1, 100, 100}},
        {"composed with the placement", rect_pt(0, 0, 200, 400), 0, false, {2, 10, 20},
         {2, 0, 0, 0.5, 210, 220}},
        // About the group's centre (200, 150): child x maps to page y.
        {"quarter turn", rect_pt(0, 0, 200, 100), 5400000, false, {}, {0, 1, -1, 0, 250, 50}},
        {"flip", rect_pt(0, 0, 400, 200), 0, true, {}, {-0.5, 0, 0, 0.5, 300, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedGroup group = group_of(rect_pt(100, 100, 200, 100), c.child_frame, {box_child(10, 20, 40, 60)});
        group.transform.rotation = c.rotation;
        group.transform.flip_h = c.flip_h;
        const Items items = render(group, c.outer);
        ASSERT_EQ(items.size(), 1u);
        const auto& wrapped = std::get<draw::Group>(items[0].value);
        ASSERT_TRUE(wrapped.transform.has_value());
        const Affine& m = *wrapped.transform;
        for (const auto& [got, want] : {std::pair{m.a, c.expected.a}, {m.b, c.expected.b}, {m.c, c.expected.c},
                                        {m.d, c.expected.d}, {m.e, c.expected.e}, {m.f, c.expected.f}}) {
            EXPECT_NEAR(got, want, 1e-9);
        }
        EXPECT_FALSE(wrapped.clip.has_value());
        // Children are drawn in their own space at the top-level placement.
        EXPECT_EQ(wrapped.children, (Items{draw::FillRect{10, 20, 40, 60, {}}}));
    }
}

TEST(RenderGroup, NothingDrawnAppendsNothing) {
    ResolvedShape undrawable{ResolvedGraphicFrame{}};
    for (const std::int32_t rotation : {0, 5400000}) {
        ResolvedGroup empty = group_of(rect_pt(0, 0, 10, 10), rect_pt(0, 0, 10, 10), {});
        ResolvedGroup blank = group_of(rect_pt(0, 0, 10, 10), rect_pt(0, 0, 10, 40), {undrawable});
        empty.transform.rotation = blank.transform.rotation = rotation;
        EXPECT_TRUE(render(empty).empty()) << rotation;
        EXPECT_TRUE(render(blank).empty()) << rotation;
    }
}

TEST(RenderGroup, OverflowingScalesDrawNothingRatherThanInfinities) {
    constexpr std::int64_t huge = std::int64_t{1} << 62;
    const Rect tiny{0, 0, 1, 1};
    const Rect vast{huge, huge, huge, huge};
    for (const Placement& outer : {Placement{}, Placement{1e300, 0, 0}, Placement{1e300, 1e300, 1e300}}) {
        for (const std::int32_t rotation : {0, 5400000, 1234567}) {
            ResolvedGroup group = group_of(vast, tiny, {box_child(1e10, 1e10, 1e10, 1e10)});
            group.transform.rotation = rotation;
            for (const auto& item : render(group, outer)) {
                if (const auto* wrapped = std::get_if<draw::Group>(&item.value)) {
                    const Affine& m = *wrapped->transform;
                    for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) EXPECT_TRUE(std::isfinite(v));
                } else {
                    const auto& rect = std::get<draw::FillRect>(item.value);
                    for (const double v : {rect.x, rect.y, rect.w, rect.h}) EXPECT_TRUE(std::isfinite(v));
                }
            }
        }
    }
}

}  // namespace
}  // namespace deckforge::render
