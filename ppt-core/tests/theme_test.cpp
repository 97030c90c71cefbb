/*
 * Tests parse_theme, which reads theme XML into a Theme. That Theme holds a twelve-slot RGB colour
 * scheme, major and minor fonts, and lists of fill, line, effect and background fill styles.
 * Anything the parser cannot read keeps the Theme{} default. A document that breaks partway keeps
 * what was parsed before the break. Background picture fills can be resolved to a media file name
 * through optional relationships.
 */
#include <gtest/gtest.h>

#include <string>

#include "theme.hpp"

namespace deckforge {
namespace {

// A full sample theme. The extra colour scheme and object defaults sit outside the main scheme,
// and the expected values show that they do not change the result.
constexpr std::string_view kTheme = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Harbour">
  <a:themeElements>
    <a:clrScheme name="Harbour">
      <a:dk1><a:sysClr val="windowText" lastClr="101820"/></a:dk1>
      <a:lt1><a:sysClr val="window" lastClr="FAFAF5"/></a:lt1>
      <a:dk2><a:srgbClr val="1B3A4B"/></a:dk2>
      <a:lt2><a:srgbClr val="E4ECEF"/></a:lt2>
      <a:accent1><a:srgbClr val="2F6F8F"/></a:accent1>
      <a:accent2><a:srgbClr val="D9822B"><a:lumMod val="50000"/></a:srgbClr></a:accent2>
      <a:accent3><a:srgbClr val="7A9E3B"/></a:accent3>
      <a:accent4><a:srgbClr val="8C4A6E"/></a:accent4>
      <a:accent5><a:srgbClr val="c2b280"/></a:accent5>
      <a:accent6><a:srgbClr val="4B8B8B"/></a:accent6>
      <a:hlink><a:srgbClr val="0563C1"/></a:hlink>
      <a:folHlink><a:srgbClr val="954F72"/></a:folHlink>
    </a:clrScheme>
    <a:fontScheme name="Harbour">
      <a:majorFont>
        <a:latin typeface="Georgia" panose="02040502050405020303"/>
        <a:ea typeface=""/>
        <a:cs typeface=""/>
        <a:font script="Jpan" typeface="Yu Mincho"/>
        <a:font script="Arab" typeface="Times New Roman"/>
      </a:majorFont>
      <a:minorFont>
        <a:latin typeface="Verdana"/>
        <a:ea typeface="SimSun"/>
        <a:cs typeface="Arial"/>
        <a:font script="Hang" typeface="Malgun Gothic"/>
      </a:minorFont>
    </a:fontScheme>
    <a:fmtScheme name="Harbour">
      <a:fillStyleLst>
        <a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
        <a:gradFill rotWithShape="1">
          <a:gsLst>
            <a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="67000"/></a:schemeClr></a:gs>
            <a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="90000"/></a:schemeClr></a:gs>
          </a:gsLst>
          <a:lin ang="5400000" scaled="0"/>
        </a:gradFill>
        <a:solidFill><a:schemeClr val="phClr"><a:shade val="80000"/><a:satMod val="120000"/></a:schemeClr></a:solidFill>
      </a:fillStyleLst>
      <a:lnStyleLst>
        <a:ln w="6350" cap="flat" cmpd="sng" algn="ctr">
          <a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
          <a:prstDash val="solid"/><a:miter lim="800000"/>
        </a:ln>
        <a:ln w="12700" cap="flat" cmpd="sng" algn="ctr">
          <a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
          <a:prstDash val="solid"/><a:miter lim="800000"/>
        </a:ln>
        <a:ln w="19050"><a:noFill/></a:ln>
      </a:lnStyleLst>
      <a:effectStyleLst>
        <a:effectStyle><a:effectLst/></a:effectStyle>
        <a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">
          <a:srgbClr val="000000"><a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>
        <a:effectStyle><a:scene3d/></a:effectStyle>
      </a:effectStyleLst>
      <a:bgFillStyleLst>
        <a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>
      </a:bgFillStyleLst>
    </a:fmtScheme>
  </a:themeElements>
  <a:objectDefaults>
    <a:spDef><a:spPr/><a:bodyPr/><a:lstStyle/>
      <a:style><a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef></a:style>
    </a:spDef>
  </a:objectDefaults>
  <a:extraClrSchemeLst>
    <a:extraClrScheme>
      <a:clrScheme name="Other"><a:dk1><a:srgbClr val="FF00FF"/></a:dk1></a:clrScheme>
    </a:extraClrScheme>
  </a:extraClrSchemeLst>
</a:theme>)";

// A colour that refers to the "phClr" placeholder, with optional modifiers.
Color phClr(std::vector<ColorModifier> modifiers = {}) { return Color{std::string("phClr"), std::move(modifiers)}; }

TEST(ParseTheme, ReadsSchemesAndStyleLists) {
    const Theme theme = parse_theme(kTheme);

    // Slots follow dk1, lt1, dk2, lt2, accent1–6, hlink, folHlink. sysClr slots take their lastClr
    // value. Lowercase hex is accepted, and accent2's lumMod leaves the stored RGB unchanged.
    const std::array<RgbColor, 12> colors{
        RgbColor{0x10, 0x18, 0x20}, RgbColor{0xFA, 0xFA, 0xF5}, RgbColor{0x1B, 0x3A, 0x4B}, RgbColor{0xE4, 0xEC, 0xEF},
        RgbColor{0x2F, 0x6F, 0x8F}, RgbColor{0xD9, 0x82, 0x2B}, RgbColor{0x7A, 0x9E, 0x3B}, RgbColor{0x8C, 0x4A, 0x6E},
        RgbColor{0xC2, 0xB2, 0x80}, RgbColor{0x4B, 0x8B, 0x8B}, RgbColor{0x05, 0x63, 0xC1}, RgbColor{0x95, 0x4F, 0x72},
    };
    EXPECT_EQ(theme.color_scheme, colors);

    // Empty typefaces and script-specific <a:font> entries leave no trace, so the major font has
    // only a Latin face.
    EXPECT_EQ(theme.major_font, (ThemeFonts{"Georgia", std::nullopt, std::nullopt}));
    EXPECT_EQ(theme.minor_font, (ThemeFonts{"Verdana", "SimSun", "Arial"}));

    using enum ColorModifierKind;
    ASSERT_EQ(theme.fill_styles.size(), 3U);
    EXPECT_EQ(theme.fill_styles[0], Fill{SolidFill{phClr()}});
    // fill_styles holds optional fills, so each entry is dereferenced. std::get expects the second
    // entry to be a gradient.
    const auto& gradient = std::get<GradientFill>(*theme.fill_styles[1]);
    // Stop positions and modifier values are kept as written in the XML (0, 100000, 67000, …).
    EXPECT_EQ(gradient.stops, (std::vector<GradientStop>{{0, phClr({{Tint, 67000}})}, {100000, phClr({{Shade, 90000}})}}));
    // lin's ang and scaled="0" become the angle 5400000 and false.
    EXPECT_EQ(gradient.shade, (std::variant<LinearShade, PathShade>{LinearShade{5400000, false}}));
    EXPECT_EQ(gradient.rot_with_shape, true);
    EXPECT_EQ(theme.fill_styles[2], Fill{SolidFill{phClr({{Shade, 80000}, {SatMod, 120000}})}});

    // Each expected line gives, in order, the w width, the prstDash value, the solidFill colour,
    // whether noFill appeared, cap, cmpd and the join element's name. The third line has only its
    // width and noFill.
    const std::vector<Line> lines{
        Line{6350, "solid", phClr(), false, "flat", "sng", "miter"},
        Line{12700, "solid", phClr(), false, "flat", "sng", "miter"},
        Line{19050, std::nullopt, std::nullopt, true},
    };
    EXPECT_EQ(theme.line_styles, lines);
    // Both an empty effectLst and a style holding only scene3d give an empty EffectList. The
    // shadow keeps blurRad, dist, dir and its colour with the alpha modifier.
    const EffectList shadowed{OuterShadow{40000, 23000, 5400000, Color{RgbColor{0, 0, 0}, {{Alpha, 35000}}}}};
    EXPECT_EQ(theme.effect_styles, (std::vector<EffectList>{EffectList{}, shadowed, EffectList{}}));
}

// Wraps a colour scheme body in the smallest theme that holds it.
Theme theme_with_scheme(std::string_view slots) {
    // The namespace declaration and the themeElements/clrScheme wrappers surround the given slot
    // elements.
    const std::string xml = R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
                            R"(<a:themeElements><a:clrScheme name="t">)" +
                            std::string(slots) + "</a:clrScheme></a:themeElements></a:theme>";
    return parse_theme(xml);
}

TEST(ParseTheme, ColourSlotsKeepTheirDefaultsUnlessGivenAnRgbColour) {
    struct Case {
        const char* slots;
        std::size_t index;
        RgbColor expected;
    };
    // Only an srgbClr with six hex digits, or a sysClr, sets a slot. A sysClr without lastClr maps
    // window to white and windowText to black. schemeClr, prstClr, five hex digits or an empty
    // slot leave the white default of lt1 and lt2. Colour modifiers are dropped, and an unknown
    // slot such as accent7 is skipped without shifting folHlink from index 11.
    const Case cases[] = {
        {R"(<a:dk1><a:srgbClr val="123456"/></a:dk1>)", 0, {0x12, 0x34, 0x56}},
        {R"(<a:lt1><a:sysClr val="window"/></a:lt1>)", 1, {255, 255, 255}},
        {R"(<a:lt1><a:sysClr val="windowText"/></a:lt1>)", 1, {0, 0, 0}},
        {R"(<a:lt1><a:schemeClr val="dk1"/></a:lt1>)", 1, {255, 255, 255}},
        {R"(<a:lt2><a:srgbClr val="12345"/></a:lt2>)", 3, {255, 255, 255}},
        {R"(<a:lt2><a:prstClr val="red"/></a:lt2>)", 3, {255, 255, 255}},
        {R"(<a:lt2/>)", 3, {255, 255, 255}},
        {R"(<a:accent6><a:srgbClr val="ABCDEF"><a:alpha val="10000"/></a:srgbClr></a:accent6>)", 9, {0xAB, 0xCD, 0xEF}},
        {R"(<a:hlink><a:srgbClr val="000001"/></a:hlink><a:folHlink><a:srgbClr val="000002"/></a:folHlink>)", 11, {0, 0, 2}},
        {R"(<a:accent7><a:srgbClr val="FF0000"/></a:accent7><a:folHlink><a:srgbClr val="000003"/></a:folHlink>)", 11,
         {0, 0, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(theme_with_scheme(c.slots).color_scheme[c.index], c.expected) << c.slots;

    // An unknown slot name changes nothing.
    EXPECT_EQ(theme_with_scheme(R"(<a:accent7><a:srgbClr val="FF0000"/></a:accent7>)"), Theme{});
}

// Of the repeated latin entries, the empty one is skipped and "First" wins over "Second". <a:ea/>
// with no typeface stays nullopt.
TEST(ParseTheme, FirstNonEmptyTypefaceWins) {
    const Theme theme = parse_theme(
        R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:fontScheme>)"
        R"(<a:majorFont><a:latin typeface=""/><a:latin typeface="First"/><a:latin typeface="Second"/><a:ea/></a:majorFont>)"
        R"(<a:minorFont><a:cs typeface="Only"/></a:minorFont>)"
        R"(</a:fontScheme></a:themeElements></a:theme>)");
    EXPECT_EQ(theme.major_font, (ThemeFonts{"First", std::nullopt, std::nullopt}));
    EXPECT_EQ(theme.minor_font, (ThemeFonts{std::nullopt, std::nullopt, "Only"}));
}

// Empty input, non-XML, a bare root, and names without the a: prefix all produce exactly the
// default Theme.
TEST(ParseTheme, UnreadableInputGivesTheDefaults) {
    for (const std::string_view xml : {std::string_view(), std::string_view("not xml"), std::string_view("<a:theme/>"),
                                       std::string_view("<theme><clrScheme><dk1><srgbClr val=\"FF0000\"/></dk1>"
                                                        "</clrScheme></theme>")}) {
        EXPECT_EQ(parse_theme(xml), Theme{}) << xml;
    }
}

// The input is cut before accent3 and an srgbClr is left unclosed. Accent1 and accent2 were parsed
// before the error and survive. Accent3, the fonts and the fill styles come after it and keep
// their defaults.
TEST(ParseTheme, DamagedThemeKeepsWhatCameBefore) {
    const std::string_view cut = kTheme.substr(0, kTheme.find("<a:accent3>"));
    const Theme theme = parse_theme(std::string(cut) + "<a:accent3><a:srgbClr val=\"7A9E3B\"</a:accent3>");
    EXPECT_EQ(theme.color_scheme[4], (RgbColor{0x2F, 0x6F, 0x8F}));
    EXPECT_EQ(theme.color_scheme[5], (RgbColor{0xD9, 0x82, 0x2B}));
    EXPECT_EQ(theme.color_scheme[6], RgbColor{});
    EXPECT_EQ(theme.major_font, ThemeFonts{});
    EXPECT_TRUE(theme.fill_styles.empty());
}

}  // namespace
}  // namespace deckforge

namespace deckforge {
namespace {

// Background fills keep one entry per child element. prstDash is not a fill, so index 1 holds an
// empty entry and later fills keep their positions. The a prefix is bound to "a" here, not the
// DrawingML URI, and the fills are still read.
TEST(ParseTheme, BackgroundFillsKeepTheirPositionsAndResolvePictures) {
    const std::string xml =
        R"(<a:theme xmlns:a="a" xmlns:r="r"><a:themeElements><a:fmtScheme><a:bgFillStyleLst>)"
        R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
        R"(<a:prstDash val="dash"/>)"
        R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs>)"
        R"(<a:gs pos="100000"><a:srgbClr val="FFFFFF"/></a:gs></a:gsLst></a:gradFill>)"
        R"(<a:blipFill><a:blip r:embed="rId1"/><a:tile/></a:blipFill>)"
        R"(</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>)";
    const Relationships relationships = parse_relationships(
        R"(<Relationships><Relationship Id="rId1" Type="image" Target="../media/image7.jpeg"/></Relationships>)");
    // The relationships are passed by pointer. Through them, r:embed "rId1" resolves to the file
    // name "image7.jpeg" from the target "../media/image7.jpeg", and <a:tile/> sets the last
    // field.
    const Theme theme = parse_theme(xml, &relationships);
    ASSERT_EQ(theme.background_fills.size(), 4U);
    EXPECT_TRUE(std::holds_alternative<SolidFill>(*theme.background_fills[0]));
    EXPECT_FALSE(theme.background_fills[1]) << "what is not a fill keeps its place";
    EXPECT_EQ(std::get<GradientFill>(*theme.background_fills[2]).stops.size(), 2U);
    EXPECT_EQ(std::get<BlipFill>(*theme.background_fills[3]), (BlipFill{"rId1", "image7.jpeg", true}));

    // Without relationships, the picture fill keeps its id but has no media name.
    const Theme without_relationships = parse_theme(xml);
    EXPECT_EQ(std::get<BlipFill>(*without_relationships.background_fills[3]).media_name, std::nullopt);
}

}  // namespace
}  // namespace deckforge
