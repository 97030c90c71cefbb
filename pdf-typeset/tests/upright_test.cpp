#include "flow/upright.hpp"

#include <gtest/gtest.h>

#include "pdf-typeset/context.hpp"

#include <string>
#include <variant>
#include <vector>

namespace deckforge::typeset {
namespace {

// "日本abc語": two ideographs, three Latin letters and one more ideograph,
// each a glyph of its own, 10 pt wide, on a baseline at y = 100.
draw::Text mixed_line() {
    draw::Text text;
    text.text = "日本abc語";
    text.size = 10.0;
    text.x = 20.0;
    text.y = 100.0;
    const std::uint32_t clusters[] = {0, 3, 6, 7, 8, 9};
    for (std::uint32_t i = 0; i < 6; ++i) text.glyphs.push_back({100 + i, 10.0, 0.0, 0.0, clusters[i]});
    return text;
}

TEST(Upright, EastAsianCharactersTurnBackAboutTheirEmBoxes) {
    std::vector<DrawItem> items{mixed_line()};
    flow::stand_upright(items, Upright::EastAsian, {});
    ASSERT_EQ(items.size(), 4u);
    struct Expected {
        bool turned;
        std::string text;
        double x;
        std::vector<std::uint32_t> clusters;
    };
    const Expected expected[] = {
        {true, "日", 20.0, {0}}, {true, "本", 30.0, {0}}, {false, "abc", 40.0, {0, 1, 2}}, {true, "語", 70.0, {0}}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const draw::Text* text = std::get_if<draw::Text>(&items[i].value);
        if (expected[i].turned) {
            const auto& group = std::get<draw::Group>(items[i].value);
            ASSERT_EQ(group.children.size(), 1u);
            text = std::get_if<draw::Text>(&group.children[0].value);
            // A quarter turn back about the middle of the em box: 5 pt right
            // of the pen, 0.38 em above the baseline.
            const double cx = expected[i].x + 5.0, cy = 100.0 - 3.8;
            const Affine turn = *group.transform;
            EXPECT_DOUBLE_EQ(turn.a * cx + turn.c * cy + turn.e, cx);
            EXPECT_DOUBLE_EQ(turn.b * cx + turn.d * cy + turn.f, cy);
            EXPECT_EQ(turn.b, -1.0);  // x along the line goes up the page
        }
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, expected[i].text);
        EXPECT_DOUBLE_EQ(text->x, expected[i].x);
        std::vector<std::uint32_t> clusters;
        for (const PlacedGlyph& glyph : text->glyphs) clusters.push_back(glyph.cluster);
        EXPECT_EQ(clusters, expected[i].clusters);
    }
}

TEST(Upright, WhatStaysAlongTheLine) {
    const auto count_groups = [](const std::vector<DrawItem>& items) {
        std::size_t groups = 0;
        for (const DrawItem& item : items) groups += std::holds_alternative<draw::Group>(item.value);
        return groups;
    };
    // Every character stands when all do; nothing when none does.
    std::vector<DrawItem> all{mixed_line()};
    flow::stand_upright(all, Upright::All, {});
    EXPECT_EQ(count_groups(all), 6u);
    std::vector<DrawItem> none{mixed_line()};
    flow::stand_upright(none, Upright::None, {});
    EXPECT_EQ(none, std::vector<DrawItem>{mixed_line()});
    // Right-to-left runs, whose clusters fall, are left whole.
    draw::Text falling = mixed_line();
    std::swap(falling.glyphs[0].cluster, falling.glyphs[1].cluster);
    std::vector<DrawItem> kept{falling};
    flow::stand_upright(kept, Upright::EastAsian, {});
    EXPECT_EQ(kept, std::vector<DrawItem>{falling});
}

// Text the flow draws without glyphs takes its font's glyphs first, so a
// whole frame of stacked text stands each ideograph upright.
TEST(Upright, FramesStandTheirPlainTextUpright) {
    auto context = create_document_context(HostPlatform::Linux, false);
    ASSERT_TRUE(context);
    TextFrame frame;
    frame.x1 = 200;
    frame.y1 = 50;
    frame.rotation = 90.0;
    frame.upright = Upright::EastAsian;
    TextRun run;
    run.text = "日本ab";
    run.family = "Liberation Sans";
    run.size = 10.0;
    ParagraphBlock paragraph;
    paragraph.runs.push_back(run);
    frame.paragraphs.push_back(paragraph);
    const std::vector<DrawItem> items = layout_frame(*context, frame);
    ASSERT_EQ(items.size(), 1u);
    const auto& turned = std::get<draw::Group>(items[0].value).children;
    std::string texts;
    std::size_t upright = 0;
    for (const DrawItem& item : turned) {
        const auto* group = std::get_if<draw::Group>(&item.value);
        const DrawItem& inner = group != nullptr ? group->children.at(0) : item;
        const auto& text = std::get<draw::Text>(inner.value);
        EXPECT_FALSE(text.glyphs.empty());
        texts += text.text + "|";
        upright += group != nullptr;
    }
    EXPECT_EQ(texts, "日|本|ab|");
    EXPECT_EQ(upright, 2u);
}

}  // namespace
}  // namespace deckforge::typeset
