#include "line_ends.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace deckforge::render {
namespace {

namespace seg = typeset::seg;
using typeset::PathSegment;

std::vector<PathSegment> horizontal() { return {seg::MoveTo{0, 0}, seg::LineTo{100, 0}}; }

ResolvedLine with_ends(LineEndStyle head, LineEndStyle tail) {
    ResolvedLine line;
    line.head = head;
    line.tail = tail;
    return line;
}

typeset::PathStroke pen(double width) { return {{1, 0, 0}, width, 0.5, 0, 0, {}}; }

// The extremes of a mark's points.
struct Extent {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
};

Extent extent_of(const typeset::DrawItem& item) {
    Extent e;
    for (const PathSegment& s : std::get<typeset::draw::Path>(item.value).segments) {
        const auto take = [&](double x, double y) {
            e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x), e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
        };
        if (const auto* m = std::get_if<seg::MoveTo>(&s)) take(m->x, m->y);
        if (const auto* l = std::get_if<seg::LineTo>(&s)) take(l->x, l->y);
        if (const auto* c = std::get_if<seg::CurveTo>(&s)) take(c->x3, c->y3);
    }
    return e;
}

TEST(LineEnds, MarksSitAtTheEndsInTheLinesColour) {
    constexpr auto medium = LineEndSize::Medium;
    const struct {
        const char* name;
        LineEndKind kind;
        Extent mark;       // of the tail's mark, on a 2 pt line ending at (100, 0)
        double shaft_end;  // where the line now ends
        bool filled;
    } cases[] = {
        // 3 widths long and wide; the point on the end, the line drawn to half its length.
        {"triangle", LineEndKind::Triangle, {94, 100, -3, 3}, 97, true},
        {"stealth", LineEndKind::Stealth, {94, 100, -3, 3}, 97, true},
        // Centred on the end; the line runs under it.
        {"diamond", LineEndKind::Diamond, {97, 103, -3, 3}, 100, true},
        {"oval", LineEndKind::Oval, {97, 103, -3, 3}, 100, true},
        // The open arrow is 3.5 widths, stroked with the line's pen.
        {"arrow", LineEndKind::Arrow, {93, 100, -3.5, 3.5}, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PathSegment> segments = horizontal();
        const Items marks = line_end_marks(segments, with_ends({}, {c.kind, medium, medium}), pen(2), 1.0);
        ASSERT_EQ(marks.size(), 1u);
        const Extent e = extent_of(marks[0]);
        EXPECT_NEAR(e.x0, c.mark.x0, 1e-9);
        EXPECT_NEAR(e.x1, c.mark.x1, 1e-9);
        EXPECT_NEAR(e.y0, c.mark.y0, 1e-9);
        EXPECT_NEAR(e.y1, c.mark.y1, 1e-9);
        EXPECT_EQ(segments[1], PathSegment(seg::LineTo{c.shaft_end, 0}));
        const auto& path = std::get<typeset::draw::Path>(marks[0].value);
        EXPECT_EQ(path.fill.has_value(), c.filled);
        if (path.fill) EXPECT_EQ(*path.fill, (typeset::PathFill{{1, 0, 0}, 0.5, typeset::FillRule::NonZero}));
    }
}

TEST(LineEnds, SizesFollowTheWidthWithAFloorForHairlines) {
    std::vector<PathSegment> segments = horizontal();
    // A head points back along the line: large is 5 widths long, small 2 wide.
    const LineEndStyle head{LineEndKind::Triangle, LineEndSize::Small, LineEndSize::Large};
    Items marks = line_end_marks(segments, with_ends(head, {}), pen(4), 1.0);
    ASSERT_EQ(marks.size(), 1u);
    Extent e = extent_of(marks[0]);
    EXPECT_NEAR(e.x0, 0, 1e-9);
    EXPECT_NEAR(e.x1, 20, 1e-9);
    EXPECT_NEAR(e.y1 - e.y0, 8, 1e-9);
    EXPECT_EQ(segments[0], PathSegment(seg::MoveTo{10, 0}));

    // A hairline's mark is sized as if the line were 0.7 mm wide.
    segments = horizontal();
    marks = line_end_marks(segments, with_ends(head, {}), pen(0.1), 1.0);
    e = extent_of(marks[0]);
    EXPECT_NEAR(e.x1 - e.x0, 5 * 0.7 / 25.4 * 72, 1e-9);
}

TEST(LineEnds, ClosedAndDegenerateEndsCarryNothing) {
    const LineEndStyle triangle{LineEndKind::Triangle, LineEndSize::Medium, LineEndSize::Medium};
    const std::vector<std::vector<PathSegment>> cases = {
        {seg::MoveTo{0, 0}, seg::LineTo{100, 0}, seg::LineTo{100, 50}, seg::Close{}},
        {seg::MoveTo{5, 5}, seg::LineTo{5, 5}},
        {seg::MoveTo{5, 5}},
        {},
    };
    for (std::vector<PathSegment> segments : cases) {
        const auto before = segments;
        EXPECT_TRUE(line_end_marks(segments, with_ends(triangle, triangle), pen(1), 1.0).empty());
        EXPECT_EQ(segments, before);
    }
    // A curve's end points along its last control point.
    std::vector<PathSegment> curve{seg::MoveTo{0, 0}, seg::CurveTo{0, 50, 50, 100, 100, 100}};
    const Items marks = line_end_marks(curve, with_ends({}, triangle), pen(2), 1.0);
    ASSERT_EQ(marks.size(), 1u);
    const auto& bent = std::get<seg::CurveTo>(curve[1]);
    EXPECT_NEAR(bent.y3, 100, 1e-9);
    EXPECT_NEAR(bent.x3, 97, 1e-9);
    EXPECT_NEAR(bent.x2, 47, 1e-9);
}

}  // namespace
}  // namespace deckforge::render
