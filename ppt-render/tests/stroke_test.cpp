#include "stroke.hpp"

#include <gtest/gtest.h>

namespace deckforge::render {
namespace {

TEST(BuildStroke, WidthColourAndDashFollowTheLineAndScale) {
    const struct {
        const char* name;
        ResolvedLine line;
        double scale;
        typeset::PathStroke expected;
    } cases[] = {
        {"defaults", {}, 1.0, {{0, 0, 0}, 0.75, 1.0, 0, 0, {}}},
        {"2 pt sysDash", {25400, "sysDash", std::nullopt}, 1.0, {{0, 0, 0}, 2.0, 1.0, 0, 0, {6, 2}}},
        {"half scale", {25400, "dashDot", std::nullopt}, 0.5, {{0, 0, 0}, 1.0, 1.0, 0, 0, {4, 3, 1, 3}}},
        {"colour with alpha", {12700, std::nullopt, ResolvedColor{255, 0, 51, 0.5f}}, 1.0,
         {{1, 0, 0.2}, 1.0, 0.5, 0, 0, {}}},
        {"opaque colour", {std::nullopt, "lgDashDotDot", ResolvedColor{0, 255, 0, std::nullopt}}, 2.0,
         {{0, 1, 0}, 1.5, 1.0, 0, 0, {12, 4.5, 1.5, 4.5, 1.5, 4.5}}},
        {"solid", {12700, "solid", std::nullopt}, 1.0, {{0, 0, 0}, 1.0, 1.0, 0, 0, {}}},
        {"unknown dash", {12700, "sysDashDashDot", std::nullopt}, 1.0, {{0, 0, 0}, 1.0, 1.0, 0, 0, {}}},
        {"zero width stays solid", {0, "dot", std::nullopt}, 1.0, {{0, 0, 0}, 0.0, 1.0, 0, 0, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build_stroke(c.line, c.scale), c.expected);
    }
}

TEST(BuildStroke, EveryPresetDashInLineWidths) {
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"dot", {1, 3}},
        {"dash", {4, 3}},
        {"lgDash", {8, 3}},
        {"dashDot", {4, 3, 1, 3}},
        {"lgDashDot", {8, 3, 1, 3}},
        {"lgDashDotDot", {8, 3, 1, 3, 1, 3}},
        {"sysDot", {1, 1}},
        {"sysDash", {3, 1}},
        {"sysDashDot", {3, 1, 1, 1}},
        {"sysDashDotDot", {3, 1, 1, 1, 1, 1}},
    };
    for (const auto& [name, pattern] : cases) {
        EXPECT_EQ(build_stroke({12700, name, std::nullopt}, 1.0).dash, pattern) << name;
    }
}

}  // namespace
}  // namespace deckforge::render
