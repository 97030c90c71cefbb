#include "drawing_values.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace deckforge {
namespace {

const std::optional<std::string> absent;

TEST(DrawingValues, AlignAnchorVertAndDash) {
    const std::pair<std::optional<std::string>, TextAlign> aligns[] = {
        {"r", TextAlign::Right},      {"ctr", TextAlign::Center}, {"just", TextAlign::Justify},
        {"dist", TextAlign::Distributed}, {"l", TextAlign::Left},  {"justLow", TextAlign::Left},
        {absent, TextAlign::Left},
    };
    for (const auto& [text, expected] : aligns) EXPECT_EQ(text_align(text), expected) << text.value_or("-");

    EXPECT_EQ(text_anchor(std::string("b")), TextAnchor::Bottom);
    EXPECT_EQ(text_anchor(std::string("ctr")), TextAnchor::Middle);
    EXPECT_EQ(text_anchor(std::string("dist")), TextAnchor::Top);
    EXPECT_EQ(text_anchor(absent), TextAnchor::Top);

    const std::pair<std::optional<std::string>, VerticalText> verts[] = {
        {absent, VerticalText::Horizontal},
        {"horz", VerticalText::Horizontal},
        {"vert", VerticalText::Vertical},
        {"vert270", VerticalText::Vertical270},
        {"eaVert", VerticalText::EastAsianVertical},
        {"wordArtVert", VerticalText::WordArtVertical},
        // A value we do not know still says the text is not horizontal.
        {"diagonal", VerticalText::Vertical},
    };
    for (const auto& [text, expected] : verts) EXPECT_EQ(vertical_text(text), expected) << text.value_or("-");

    EXPECT_EQ(line_dash(std::string("lgDashDotDot")), LineDash::LongDashDotDot);
    EXPECT_EQ(line_dash(std::string("sysDash")), LineDash::SystemDash);
    EXPECT_EQ(line_dash(std::string("solid")), LineDash::Solid);
    EXPECT_EQ(line_dash(std::string("sysDashDashDot")), LineDash::Solid);
    EXPECT_EQ(line_dash(absent), LineDash::Solid);
}

TEST(DrawingValues, NumberSchemeFamilyAndEnding) {
    using D = NumberDigits;
    using P = NumberPunctuation;
    const std::pair<std::optional<std::string>, NumberScheme> cases[] = {
        {absent, {D::Arabic, P::Period}},
        {"arabicPeriod", {D::Arabic, P::Period}},
        {"alphaUcParenR", {D::AlphaUpper, P::ParenRight}},
        {"romanLcParenBoth", {D::RomanLower, P::ParenBoth}},
        {"alphaLcPlain", {D::AlphaLower, P::Plain}},
        {"romanUcPeriod", {D::RomanUpper, P::Period}},
        {"circleNumDbPlain", {D::Arabic, P::Plain}},
        // The family is the first seven characters; shorter schemes are decimal.
        {"alphaUc", {D::AlphaUpper, P::Period}},
        {"alpha", {D::Arabic, P::Period}},
        {"", {D::Arabic, P::Period}},
        {"romanLx", {D::Arabic, P::Period}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(number_scheme(text), expected) << text.value_or("-");
}

// Known words map one to one; a word we do not know still draws a line
// when the attribute is there, and nothing does when it is not.
TEST(DrawingValues, RunAndTabWords) {
    const std::pair<std::optional<std::string>, UnderlineStyle> underlines[] = {
        {absent, UnderlineStyle::None},         {"none", UnderlineStyle::None},
        {"sng", UnderlineStyle::Single},        {"words", UnderlineStyle::Words},
        {"dbl", UnderlineStyle::Double},        {"heavy", UnderlineStyle::Heavy},
        {"dottedHeavy", UnderlineStyle::DottedHeavy}, {"dashLong", UnderlineStyle::DashLong},
        {"dotDotDashHeavy", UnderlineStyle::DotDotDashHeavy}, {"wavyDbl", UnderlineStyle::WavyDouble},
        {"squiggly", UnderlineStyle::Single},
    };
    for (const auto& [text, expected] : underlines) EXPECT_EQ(underline_style(text), expected) << text.value_or("-");

    const std::pair<std::optional<std::string>, StrikeStyle> strikes[] = {
        {absent, StrikeStyle::None},
        {"noStrike", StrikeStyle::None},
        {"sngStrike", StrikeStyle::Single},
        {"dblStrike", StrikeStyle::Double},
        {"triple", StrikeStyle::Single},
    };
    for (const auto& [text, expected] : strikes) EXPECT_EQ(strike_style(text), expected) << text.value_or("-");

    EXPECT_EQ(text_caps(std::string("all")), TextCaps::All);
    EXPECT_EQ(text_caps(std::string("small")), TextCaps::Small);
    EXPECT_EQ(text_caps(std::string("none")), TextCaps::None);
    EXPECT_EQ(text_caps(std::string("ALL")), TextCaps::None);
    EXPECT_EQ(text_caps(absent), TextCaps::None);

    EXPECT_EQ(tab_align(std::string("ctr")), TabAlign::Center);
    EXPECT_EQ(tab_align(std::string("r")), TabAlign::Right);
    EXPECT_EQ(tab_align(std::string("dec")), TabAlign::Decimal);
    EXPECT_EQ(tab_align(std::string("l")), TabAlign::Left);
    EXPECT_EQ(tab_align(absent), TabAlign::Left);
}

}  // namespace
}  // namespace deckforge
