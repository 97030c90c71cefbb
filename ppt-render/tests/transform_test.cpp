/*
 * Tests rotation_flip_matrix, which builds the affine that flips and then turns a shape about its
 * centre, and append_rotated, which wraps draw items in a Group only when the transform turns or
 * flips. An Affine maps a point as x' = a·x + c·y + e and y' = b·x + d·y + f. Rotations are in
 * 60000ths of a degree, so 5400000 is a quarter turn.
 */
#include "transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace deckforge::render {
namespace {

using typeset::Affine;

// Each expected matrix leaves the centre (10, 20) fixed; for 90 degrees, x' = -20 + 30 = 10 and y'
// = 10 + 10 = 20.
struct MatrixCase {
    const char* name;
    std::int32_t rotation;
    bool flip_h, flip_v;
    Affine expected;  // about the centre (10, 20)
};

TEST(RotationFlipMatrix, QuarterTurnsAndFlipsAreExact) {
    const MatrixCase cases[] = {
        {"identity", 0, false, false, {1, 0, 0, 1, 0, 0}},
        {"90", 5400000, false, false, {0, 1, -1, 0, 30, 10}},
        {"180", 10800000, false, false, {-1, 0, 0, -1, 20, 40}},
        {"270", 16200000, false, false, {0, -1, 1, 0, -10, 30}},
        {"-90 is 270", -5400000, false, false, {0, -1, 1, 0, -10, 30}},
        {"450 is 90", 27000000, false, false, {0, 1, -1, 0, 30, 10}},
        {"flip h", 0, true, false, {-1, 0, 0, 1, 20, 0}},
        {"flip v", 0, false, true, {1, 0, 0, -1, 0, 40}},
        // Flip first, then rotate: (x, y) -> (-x, y) -> (-y, -x) about the centre.
        {"flip h then 90", 5400000, true, false, {0, -1, -1, 0, 30, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rotation_flip_matrix(10, 20, c.rotation, c.flip_h, c.flip_v), c.expected);
    }
}

// 1800000 is 30 degrees, so the point 10 to the right of the centre (5, 5) lands 30 degrees below
// the horizontal, while the centre's x stays 5.
TEST(RotationFlipMatrix, OtherAnglesRotateClockwiseAboutTheCentre) {
    // 30 degrees: the point right of the centre moves down (y grows) on the page.
    const Affine m = rotation_flip_matrix(5, 5, 1800000, false, false);
    const double x = m.a * 15 + m.c * 5 + m.e;
    const double y = m.b * 15 + m.d * 5 + m.f;
    EXPECT_NEAR(x, 5 + 10 * std::cos(std::numbers::pi / 6), 1e-12);
    EXPECT_NEAR(y, 5 + 10 * std::sin(std::numbers::pi / 6), 1e-12);
    EXPECT_DOUBLE_EQ(m.a * 5 + m.c * 5 + m.e, 5);
}

// Angles at the int32 limits and coordinates near 7.2e14 with both flips must still give a finite
// value in every entry.
TEST(RotationFlipMatrix, ExtremeInputsStayFinite) {
    for (const std::int32_t rotation : {INT32_MIN, INT32_MAX, 1, -1}) {
        const Affine m = rotation_flip_matrix(7.2e14, -7.2e14, rotation, true, true);
        for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) EXPECT_TRUE(std::isfinite(v)) << rotation;
    }
}

// An unturned transform appends the item itself. A vertical flip about (0, 0) wraps it in one
// unclipped Group with matrix {1, 0, 0, -1, 0, 0}, and an empty item list appends nothing even
// when flipped.
TEST(AppendRotated, WrapsOnlyWhenTheTransformTurnsOrFlips) {
    const typeset::DrawItem item = typeset::draw::FillRect{1, 2, 3, 4, {}};
    Items plain;
    append_rotated(plain, {item}, 0, 0, Transform{});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0], item);

    Items turned;
    Transform flipped;
    flipped.flip_v = true;
    append_rotated(turned, {item}, 0, 0, flipped);
    ASSERT_EQ(turned.size(), 1u);
    const auto& group = std::get<typeset::draw::Group>(turned[0].value);
    EXPECT_EQ(group.transform, (Affine{1, 0, 0, -1, 0, 0}));
    EXPECT_FALSE(group.clip.has_value());
    EXPECT_EQ(group.children, Items{item});

    Items empty;
    append_rotated(empty, {}, 0, 0, flipped);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace deckforge::render
