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

ResolvedGroup group_of(std::optional<Rect> frame, std::vector<ResolvedShape> kids) {
    ResolvedGroup group;
    group.transform.frame = frame;
    // Children are already in the parent's space: the child frame is not
    // applied again.
    group.transform.child_frame = rect_pt(0, 0, 1, 1);
    group.children = std::move(kids);
    return group;
}

Items render(const ResolvedGroup& group, const Placement& placement = {}) {
    Items items;
    render_group(group, placement, items, fill_boxes);
    return items;
}

TEST(RenderGroup, UnturnedGroupsDrawTheirChildrenWhereTheyStand) {
    for (const auto& frame : {std::optional(rect_pt(100, 100, 200, 100)), std::optional<Rect>()}) {
        const Items items = render(group_of(frame, {box_child(10, 20, 40, 60), box_child(1, 2, 3, 4)}));
        EXPECT_EQ(items, (Items{draw::FillRect{10, 20, 40, 60, {}}, draw::FillRect{1, 2, 3, 4, {}}}));
    }
}

TEST(RenderGroup, TurnedGroupsWrapTheirChildrenAboutTheirCentre) {
    const struct {
        const char* name;
        std::int32_t rotation;
        bool flip_h;
        Affine expected;
    } cases[] = {
        // The group's centre is (200, 150).
        {"quarter turn", 5400000, false, {0, 1, -1, 0, 350, -50}},
        {"flip", 0, true, {-1, 0, 0, 1, 400, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedGroup group = group_of(rect_pt(100, 100, 200, 100), {box_child(10, 20, 40, 60)});
        group.transform.rotation = c.rotation;
        group.transform.flip_h = c.flip_h;
        const Items items = render(group);
        ASSERT_EQ(items.size(), 1u);
        const auto& wrapped = std::get<draw::Group>(items[0].value);
        ASSERT_TRUE(wrapped.transform.has_value());
        const Affine& m = *wrapped.transform;
        for (const auto& [got, want] : {std::pair{m.a, c.expected.a}, {m.b, c.expected.b}, {m.c, c.expected.c},
                                        {m.d, c.expected.d}, {m.e, c.expected.e}, {m.f, c.expected.f}}) {
            EXPECT_NEAR(got, want, 1e-9);
        }
        EXPECT_EQ(wrapped.children, (Items{draw::FillRect{10, 20, 40, 60, {}}}));
    }
}

TEST(RenderGroup, NothingDrawnAppendsNothing) {
    ResolvedShape undrawable{ResolvedGraphicFrame{}};
    for (const std::int32_t rotation : {0, 5400000}) {
        ResolvedGroup empty = group_of(rect_pt(0, 0, 10, 10), {});
        ResolvedGroup blank = group_of(rect_pt(0, 0, 10, 10), {undrawable});
        empty.transform.rotation = blank.transform.rotation = rotation;
        EXPECT_TRUE(render(empty).empty()) << rotation;
        EXPECT_TRUE(render(blank).empty()) << rotation;
    }
}

TEST(RenderGroup, OverflowingCentresDrawNothingRatherThanInfinities) {
    constexpr std::int64_t huge = std::int64_t{1} << 62;
    ResolvedGroup group = group_of(Rect{huge, huge, huge, huge}, {box_child(1, 1, 1, 1)});
    group.transform.rotation = 1234567;
    for (const Placement& outer : {Placement{}, Placement{1e300, 0, 0}, Placement{1e300, 1e300, 1e300}}) {
        for (const auto& item : render(group, outer)) {
            const Affine& m = *std::get<draw::Group>(item.value).transform;
            for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) EXPECT_TRUE(std::isfinite(v));
        }
    }
}

}  // namespace
}  // namespace deckforge::render
