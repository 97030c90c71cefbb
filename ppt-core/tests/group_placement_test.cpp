#include "group_placement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <variant>

namespace deckforge {
namespace {

ResolvedShape box(Rect frame) {
    ResolvedAutoShape shape;
    shape.transform.frame = frame;
    return {shape};
}

ResolvedGroup group(std::optional<Rect> frame, std::optional<Rect> child_frame, std::vector<ResolvedShape> kids) {
    ResolvedGroup out;
    out.transform.frame = frame;
    out.transform.child_frame = child_frame;
    out.children = std::move(kids);
    return out;
}

std::optional<Rect> frame_of(const ResolvedShape& shape) {
    return std::visit([](const auto& value) { return value.transform.frame; }, shape.value);
}

TEST(PlaceGroupChildren, ChildFramesMapIntoTheParentSpace) {
    const struct {
        const char* name;
        std::optional<Rect> frame, child_frame;
        std::optional<Rect> expected;  // of a child at (10, 20) size 40 x 60 in child units
    } cases[] = {
        {"half scale", Rect{100, 100, 200, 100}, Rect{0, 0, 400, 200}, Rect{105, 110, 20, 30}},
        {"child offset", Rect{100, 100, 200, 100}, Rect{10, 20, 200, 100}, Rect{100, 100, 40, 60}},
        {"unequal scales", Rect{0, 0, 200, 100}, Rect{0, 0, 200, 400}, Rect{10, 5, 40, 15}},
        {"no child frame", Rect{100, 100, 200, 100}, std::nullopt, Rect{10, 20, 40, 60}},
        {"no frame", std::nullopt, Rect{0, 0, 400, 200}, Rect{10, 20, 40, 60}},
        {"zero child extents keep the units", Rect{100, 100, 200, 100}, Rect{5, 5, 0, 0}, Rect{105, 115, 40, 60}},
        {"negative child extents keep the units", Rect{100, 100, 200, 100}, Rect{5, 5, -10, -10},
         Rect{105, 115, 40, 60}},
        // A file converted from the binary format: 576-dpi units in a group
        // of 7,945,437 EMU, a scale of about 1,587.5.
        {"master units", Rect{0, 0, 7945437, 3175000}, Rect{0, 0, 5005, 2000}, Rect{15875, 31750, 63500, 95250}},
        {"overflow drops the frame", Rect{0, 0, INT64_MAX / 2, INT64_MAX / 2}, Rect{0, 0, 1, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedGroup placed = group(c.frame, c.child_frame, {box(Rect{10, 20, 40, 60})});
        place_group_children(placed);
        EXPECT_EQ(frame_of(placed.children[0]), c.expected);
        EXPECT_EQ(placed.transform.frame, c.frame) << "the group's own frame stays";
    }
}

TEST(PlaceGroupChildren, NestedGroupsCompose) {
    // The outer group halves; the inner one doubles again from its own
    // child units; a frameless inner group passes its children through.
    ResolvedGroup inner = group(Rect{0, 0, 100, 100}, Rect{0, 0, 50, 50}, {box(Rect{10, 10, 20, 20})});
    ResolvedGroup frameless = group(std::nullopt, Rect{0, 0, 1, 1}, {box(Rect{40, 40, 8, 8})});
    ResolvedGroup outer = group(Rect{1000, 1000, 100, 100}, Rect{0, 0, 200, 200}, {{inner}, {frameless}});
    place_group_children(outer);

    const auto& placed_inner = std::get<ResolvedGroup>(outer.children[0].value);
    EXPECT_EQ(placed_inner.transform.frame, (Rect{1000, 1000, 50, 50}));
    EXPECT_EQ(frame_of(placed_inner.children[0]), (Rect{1010, 1010, 20, 20}));
    const auto& placed_frameless = std::get<ResolvedGroup>(outer.children[1].value);
    EXPECT_EQ(frame_of(placed_frameless.children[0]), (Rect{1020, 1020, 4, 4}));
}

}  // namespace
}  // namespace deckforge
