/*
 * Tests the DrawingML colour, fill, line, colour-map, style-reference and background parsers on
 * XML snippets wrapped in a root element that declares the a, r and p namespaces. Each parser gets
 * an XmlReader already on the snippet's element, and parse_snippet checks afterwards that the
 * reader stopped exactly at that element's close, so a parser that reads too little or too much
 * fails even when its result is right. color_of, fill_of and line_of are thin lambdas over
 * parse_snippet; rgb and scheme build expected Colors with optional modifiers. The damaged-XML
 * tests use the reader directly to check that partial results survive a failed read.
 */
#include <gtest/gtest.h>

#include <string>

#include "colors.hpp"

namespace deckforge {
namespace {

constexpr std::string_view kRootOpen =
    R"(<root xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)";

// Puts the reader on the snippet's element, runs `parse` and checks that it
// consumed exactly that element: the marker that follows must come next.
template <class Parse>
auto parse_snippet(std::string_view snippet, Parse parse) {
    // The <after/> marker sits right after the snippet; if a parser leaves the reader inside its
    // element, next_child finds a nested child instead of the marker, and if it reads past the
    // element the marker is no longer next.
    const std::string document = std::string(kRootOpen) + std::string(snippet) + "<after/></root>";
    XmlReader reader(document);
    // next() is called once before next_child; the checks here require next_child then to land on
    // the snippet as the root's first child.
    reader.next();
    EXPECT_TRUE(next_child(reader)) << snippet;
    auto result = parse(reader);
    EXPECT_TRUE(next_child(reader)) << snippet;
    EXPECT_EQ(reader.local_name(), "after") << snippet;
    return result;
}

std::optional<Color> color_of(std::string_view snippet) {
    return parse_snippet(snippet, [](XmlReader& reader) { return parse_color(reader); });
}

std::optional<Fill> fill_of(std::string_view snippet) {
    // parse_fill is handed the element's local name along with the reader, so the fill kind comes
    // from the element the caller is on.
    return parse_snippet(snippet, [](XmlReader& reader) { return parse_fill(reader.local_name(), reader); });
}

Line line_of(std::string_view snippet) {
    return parse_snippet(snippet, [](XmlReader& reader) { return parse_line(reader); });
}

// Modifiers default to none, so rgb(255, 128, 0) equals a bare srgbClr with no children.
Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::vector<ColorModifier> modifiers = {}) {
    return Color{RgbColor{r, g, b}, std::move(modifiers)};
}

// The slot is stored as given, which is how " bg1" keeps its leading space in one case.
Color scheme(std::string slot, std::vector<ColorModifier> modifiers = {}) {
    return Color{std::move(slot), std::move(modifiers)};
}

struct ColorCase {
    const char* xml;
    std::optional<Color> expected;
};

TEST(ParseColor, FirstChildDecidesTheColour) {
    // srgbClr needs exactly six hex digits after trimming whitespace, including a tab and newline
    // given as character references, in either case: "0a0B0c" gives 10, 11, 12. Four or seven
    // digits, a non-hex G, a space inside the digits or a missing val give nullopt. Scheme names
    // are not trimmed.
    const ColorCase cases[] = {
        {R"(<a:solidFill><a:srgbClr val="FF8000"/></a:solidFill>)", rgb(255, 128, 0)},
        {R"(<a:solidFill><a:srgbClr val=" ff8000 "/></a:solidFill>)", rgb(255, 128, 0)},
        {R"(<a:solidFill><a:srgbClr val="&#9;0a0B0c&#10;"/></a:solidFill>)", rgb(10, 11, 12)},
        {R"(<a:solidFill><a:srgbClr val="FF80"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:srgbClr val="FF80000"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:srgbClr val="GG0000"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:srgbClr val="FF 800"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:srgbClr/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>)", scheme("accent1")},
        {R"(<a:solidFill><a:schemeClr val=" bg1"/></a:solidFill>)", scheme(" bg1")},
        {R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)", scheme("phClr")},
        {R"(<a:solidFill><a:sysClr val="window"/></a:solidFill>)", rgb(255, 255, 255)},
        {R"(<a:solidFill><a:sysClr val="windowText"/></a:solidFill>)", rgb(0, 0, 0)},
        {R"(<a:solidFill><a:sysClr val="windowText" lastClr="1F2E3D"/></a:solidFill>)", rgb(0x1F, 0x2E, 0x3D)},
        {R"(<a:solidFill><a:sysClr val="window" lastClr="bogus"/></a:solidFill>)", rgb(255, 255, 255)},
        {R"(<a:solidFill><a:sysClr/></a:solidFill>)", rgb(0, 0, 0)},
        {R"(<a:solidFill><a:prstClr val="red"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:hslClr hue="0" sat="100000" lum="50000"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:scrgbClr r="100000" g="0" b="0"/></a:solidFill>)", std::nullopt},
        // Only the first child counts, whether or not it gives a colour.
        {R"(<a:solidFill><a:prstClr val="red"/><a:srgbClr val="00FF00"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill><a:srgbClr val="0000FF"/><a:srgbClr val="00FF00"/></a:solidFill>)", rgb(0, 0, 255)},
        {R"(<a:solidFill/>)", std::nullopt},
        {R"(<a:solidFill> </a:solidFill>)", std::nullopt},
        // Any container works, including a style reference.
        {R"(<a:lnRef idx="2"><a:schemeClr val="accent2"/></a:lnRef>)", scheme("accent2")},
    };
    // sysClr gives white for window and black for windowText or a missing val, unless lastClr
    // holds valid hex, which wins: "1F2E3D" gives 0x1F, 0x2E, 0x3D, while "bogus" falls back to
    // white. prstClr, hslClr and scrgbClr are not read and give nullopt.
    for (const auto& c : cases) EXPECT_EQ(color_of(c.xml), c.expected) << c.xml;
}

TEST(ParseColor, ModifiersInDocumentOrder) {
    using enum ColorModifierKind;
    // Modifiers stay in document order and keep their signs: "-5" stays -5 and "+120000" reads as
    // 120000. In the third case hueMod is not a known kind, "12.5" is not an integer, lumOff has
    // no val and "99999999999" cannot be read, so only shade 30000 survives.
    const ColorCase cases[] = {
        {R"(<a:solidFill><a:schemeClr val="accent1"><a:lumMod val="75000"/><a:lumOff val="25000"/></a:schemeClr></a:solidFill>)",
         scheme("accent1", {{LumMod, 75000}, {LumOff, 25000}})},
        {R"(<a:solidFill><a:srgbClr val="102030"><a:alpha val="50000"/><a:tint val="40000"/><a:shade val="-5"/><a:satMod val="+120000"/></a:srgbClr></a:solidFill>)",
         rgb(0x10, 0x20, 0x30, {{Alpha, 50000}, {Tint, 40000}, {Shade, -5}, {SatMod, 120000}})},
        // Unknown modifiers and values that are not integers are dropped.
        {R"(<a:solidFill><a:schemeClr val="tx1"><a:hueMod val="50000"/><a:lumMod val="12.5"/><a:gray/><a:lumOff/><a:tint val="99999999999"/><a:shade val="30000"/></a:schemeClr></a:solidFill>)",
         scheme("tx1", {{Shade, 30000}})},
        // Nested content inside a modifier is passed over.
        {R"(<a:solidFill><a:sysClr val="window" lastClr="FFFFFF"><a:alpha val="1"><a:extLst><a:ext/></a:extLst></a:alpha><a:lumMod val="2"/></a:sysClr></a:solidFill>)",
         rgb(255, 255, 255, {{Alpha, 1}, {LumMod, 2}})},
    };
    // A modifier's nested content is skipped as a whole, so the lumMod after the alpha with its
    // extLst is still read.
    for (const auto& c : cases) EXPECT_EQ(color_of(c.xml), c.expected) << c.xml;
}

struct FillCase {
    const char* xml;
    std::optional<Fill> expected;
};

TEST(ParseFill, EachFillKind) {
    // A gradient stop whose colour cannot be read is dropped, so the first gradient keeps two of
    // three stops; a non-numeric pos becomes 0, and a tileRect with only r and b leaves l and t at
    // 0. A bare gradFill, blipFill or pattFill gives the default of its kind, while a solidFill
    // without a readable colour, and effectLst, which is not a fill, give nullopt.
    const FillCase cases[] = {
        {R"(<a:solidFill><a:srgbClr val="123456"/></a:solidFill>)", SolidFill{rgb(0x12, 0x34, 0x56)}},
        {R"(<a:solidFill><a:prstClr val="black"/></a:solidFill>)", std::nullopt},
        {R"(<a:solidFill/>)", std::nullopt},
        {R"(<a:noFill/>)", NoFill{}},
        {R"(<a:noFill><a:extLst/></a:noFill>)", NoFill{}},
        {R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
         R"(<a:gs pos="0"><a:prstClr val="red"/></a:gs>)"
         R"(<a:gs pos="50000"><a:schemeClr val="accent1"><a:tint val="50000"/></a:schemeClr></a:gs>)"
         R"(<a:gs pos="100000"><a:srgbClr val="00FF00"/></a:gs>)"
         R"(</a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>)",
         GradientFill{.stops = {{50000, scheme("accent1", {{ColorModifierKind::Tint, 50000}})}, {100000, rgb(0, 255, 0)}},
                      .shade = LinearShade{5400000, false},
                      .rot_with_shape = true}},
        // Stops keep their document order; positions are read as written.
        {R"(<a:gradFill flip="xy" rotWithShape="0"><a:gsLst><a:gs pos="90000"><a:srgbClr val="0000FF"/></a:gs>)"
         R"(<a:gs pos="x"><a:srgbClr val="FF0000"><a:alpha val="40000"/></a:srgbClr></a:gs></a:gsLst>)"
         R"(<a:lin ang="-2700000" scaled="1"/><a:tileRect r="-100000" b="-50000"/></a:gradFill>)",
         GradientFill{.stops = {{90000, rgb(0, 0, 255)}, {0, rgb(255, 0, 0, {{ColorModifierKind::Alpha, 40000}})}},
                      .shade = LinearShade{-2700000, true},
                      .tile_rect = RelativeRect{0, 0, -100000, -50000},
                      .rot_with_shape = false,
                      .flip = TileFlip::XY}},
        {R"(<a:gradFill><a:path path="circle"><a:fillToRect l="50000" t="25000" r="50000" b="75000"/></a:path></a:gradFill>)",
         GradientFill{.shade = PathShade{ShadePath::Circle, RelativeRect{50000, 25000, 50000, 75000}}}},
        {R"(<a:gradFill><a:path path="rect"/></a:gradFill>)", GradientFill{.shade = PathShade{ShadePath::Rect, {}}}},
        {R"(<a:gradFill><a:path path="shape"><a:fillToRect/></a:path><a:lin ang="1"/></a:gradFill>)",
         GradientFill{.shade = PathShade{ShadePath::Shape, RelativeRect{}}}},
        {R"(<a:gradFill/>)", GradientFill{}},
        {R"(<a:blipFill dpi="0"><a:blip r:embed="rId7"><a:extLst/></a:blip><a:stretch><a:fillRect/></a:stretch></a:blipFill>)",
         BlipFill{.rel_id = "rId7", .fill_rect = std::array<std::int32_t, 4>{0, 0, 0, 0}}},
        {R"(<a:blipFill><a:blip/></a:blipFill>)", BlipFill{""}},
        {R"(<a:blipFill rotWithShape="0"><a:blip r:embed="rId2"/>)"
         R"(<a:tile tx="12700" ty="-5" sx="50000" sy="200000" flip="xy" algn="br"/></a:blipFill>)",
         BlipFill{.rel_id = "rId2", .tile = true, .tile_tx = 12700, .tile_ty = -5, .tile_sx = 50000, .tile_sy = 200000,
                  .tile_align = RectAlign::BottomRight, .tile_flip = TileFlip::XY, .rot_with_shape = false}},
        {R"(<a:blipFill><a:blip r:embed="rId2"/><a:tile algn="ctr" flip="bogus"/></a:blipFill>)",
         BlipFill{.rel_id = "rId2", .tile = true, .tile_align = RectAlign::Center}},
        // A duotone of two colours, modifiers kept for resolution; one with
        // a colour we cannot read, or with other than two, is marked unread.
        {R"(<a:blipFill><a:blip r:embed="rId2"><a:duotone><a:schemeClr val="accent1"><a:shade val="45000"/>)"
         R"(<a:satMod val="135000"/></a:schemeClr><a:srgbClr val="FFFFFF"/></a:duotone></a:blip></a:blipFill>)",
         BlipFill{.rel_id = "rId2",
                  .tone = {.duotone = std::array<Color, 2>{scheme("accent1", {{ColorModifierKind::Shade, 45000},
                                                                               {ColorModifierKind::SatMod, 135000}}),
                                                           rgb(255, 255, 255)}}}},
        {R"(<a:blipFill><a:blip r:embed="rId2"><a:duotone><a:prstClr val="black"/><a:srgbClr val="FFFFFF"/>)"
         R"(</a:duotone><a:grayscl/></a:blip></a:blipFill>)",
         BlipFill{.rel_id = "rId2", .tone = {.grayscale = true, .duotone_unread = true}}},
        {R"(<a:blipFill><a:blip r:embed="rId2"><a:duotone><a:srgbClr val="000000"/></a:duotone></a:blip></a:blipFill>)",
         BlipFill{.rel_id = "rId2", .tone = {.duotone_unread = true}}},
        {R"(<a:blipFill/>)", BlipFill{""}},
        {R"(<a:pattFill prst="pct5"><a:fgClr><a:srgbClr val="000000"/></a:fgClr></a:pattFill>)",
         PatternFill{"pct5", rgb(0, 0, 0), std::nullopt}},
        {R"(<a:pattFill prst="smGrid"><a:bgClr><a:schemeClr val="bg1"/></a:bgClr><a:fgClr><a:srgbClr val="FF0000"/></a:fgClr></a:pattFill>)",
         PatternFill{"smGrid", rgb(255, 0, 0), scheme("bg1")}},
        {R"(<a:pattFill/>)", PatternFill{}},
        {R"(<a:grpFill/>)", GroupFill{}},
        {R"(<a:effectLst><a:outerShdw/></a:effectLst>)", std::nullopt},
    };
    // An empty fillRect under stretch sets fill_rect to four zeros; an unknown tile flip keeps the
    // default while algn="ctr" still applies. PatternFill holds the preset, then foreground, then
    // background, whatever order the children come in. A duotone needs exactly two readable
    // colours, otherwise duotone_unread is set; grayscl is read separately.
    for (const auto& c : cases) EXPECT_EQ(fill_of(c.xml), c.expected) << c.xml;
}

TEST(ParseFill, AGradientKeepsItsFirstStopsUpToTheCap) {
    std::string xml = R"(<a:gradFill><a:gsLst>)";
    // Ten thousand identical stops, far more than a gradient keeps.
    for (int i = 0; i < 10000; ++i) xml += R"(<a:gs pos="5"><a:srgbClr val="010203"/></a:gs>)";
    xml += R"(</a:gsLst></a:gradFill>)";
    const auto fill = fill_of(xml);
    ASSERT_TRUE(fill && std::holds_alternative<GradientFill>(*fill));
    const auto& gradient = std::get<GradientFill>(*fill);
    // Only the first 64 stops are kept and stops_truncated records that more were present; the
    // single-stop gradient below leaves the flag false.
    EXPECT_EQ(gradient.stops.size(), 64U);
    EXPECT_TRUE(gradient.stops_truncated);
    EXPECT_FALSE(std::get<GradientFill>(*fill_of(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="010203"/></a:gs></a:gsLst></a:gradFill>)"))
                     .stops_truncated);
}

struct LineCase {
    const char* xml;
    Line expected;
};

TEST(ParseLine, WidthDashAndColour) {
    // Width must be an integer and may be negative: "1.5" is ignored, "-3" kept. Any line element
    // is accepted, as lnL shows. A tailEnd without type still gives a LineEnd of type "none", and
    // a round or bevel child sets the join. In custDash the pair with d="-1" is dropped. A
    // solidFill with an unreadable colour gives no colour, and prstDash without val gives no dash.
    const LineCase cases[] = {
        {R"(<a:ln/>)", Line{}},
        {R"(<a:ln w="12700"/>)", Line{12700, std::nullopt, std::nullopt}},
        {R"(<a:ln w="1.5"/>)", Line{}},
        {R"(<a:ln w="-3"/>)", Line{-3, std::nullopt, std::nullopt}},
        {R"(<a:ln><a:noFill/></a:ln>)", Line{std::nullopt, std::nullopt, std::nullopt, true}},
        {R"(<a:lnL w="12700"><a:noFill/></a:lnL>)", Line{12700, std::nullopt, std::nullopt, true}},
        {R"(<a:ln w="9525" cap="flat" cmpd="sng"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>)"
         R"(<a:prstDash val="sysDash"/><a:round/><a:headEnd type="triangle"/><a:tailEnd/></a:ln>)",
         Line{9525, "sysDash", scheme("tx1"), false, "flat", "sng", "round", {}, LineEnd{"triangle", {}, {}},
              LineEnd{"none", {}, {}}}},
        {R"(<a:ln cap="rnd"><a:bevel/><a:custDash><a:ds d="400000" sp="300000"/><a:ds d="-1" sp="5"/></a:custDash>)"
         R"(<a:tailEnd type="stealth" w="lg" len="sm"/></a:ln>)",
         Line{std::nullopt, std::nullopt, std::nullopt, false, "rnd", std::nullopt, "bevel", {{400000, 300000}},
              std::nullopt, LineEnd{"stealth", "lg", "sm"}}},
        {R"(<a:ln><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst><a:lin ang="5400000"/>)"
         R"(</a:gradFill></a:ln>)",
         [] {
             // A gradient outline goes in the gradient field rather than the colour, so this case
             // builds its Line step by step.
             Line line;
             line.gradient = GradientFill{.stops = {{0, rgb(0xFF, 0, 0)}}, .shade = LinearShade{5400000, false}};
             return line;
         }()},
        {R"(<a:ln><a:solidFill><a:prstClr val="red"/></a:solidFill><a:prstDash/></a:ln>)", Line{}},
    };
    for (const auto& c : cases) EXPECT_EQ(line_of(c.xml), c.expected) << c.xml;
}

TEST(ParseColorMap, AttributesReplaceTheDefaults) {
    // Each of the twelve attributes replaces its slot; the expected ColorMap lists them in field
    // order bg1, tx1, bg2, tx2, accent1 to accent6, hlink, folHlink.
    const ColorMap swapped = parse_snippet(
        R"(<p:clrMap bg1="dk1" tx1="lt1" bg2="dk2" tx2="lt2" accent1="accent6" accent2="accent5" accent3="accent4")"
        R"( accent4="accent3" accent5="accent2" accent6="accent1" hlink="folHlink" folHlink="hlink"/>)",
        [](XmlReader& reader) { return parse_color_map(reader); });
    const ColorMap expected{"dk1",     "lt1",     "dk2",     "lt2",     "accent6",  "accent5",
                            "accent4", "accent3", "accent2", "accent1", "folHlink", "hlink"};
    EXPECT_EQ(swapped, expected);

    const ColorMap partial = parse_snippet(R"(<p:clrMap bg1="dk1" other="x"/>)", [](XmlReader& reader) {
        return parse_color_map(reader);
    });
    // Slots not given keep the default of a fresh ColorMap, and an unknown attribute such as other
    // is ignored.
    ColorMap expected_partial;
    expected_partial.bg1 = "dk1";
    EXPECT_EQ(partial, expected_partial);
}

TEST(ParseColorMap, OverrideOnlyForOverrideClrMapping) {
    const auto override_of = [](std::string_view xml) {
        return parse_snippet(xml, [](XmlReader& reader) { return parse_color_map_override(reader); });
    };
    // Only bg1 and tx1 are set, so each case also checks that the other ten slots keep their
    // defaults.
    ColorMap dark;
    dark.bg1 = "dk1";
    dark.tx1 = "lt1";
    // Only an overrideClrMapping child gives a map, and an empty one gives the default ColorMap
    // rather than nullopt; masterClrMapping or no child at all gives nullopt.
    const std::pair<const char*, std::optional<ColorMap>> cases[] = {
        {R"(<p:clrMapOvr><a:overrideClrMapping bg1="dk1" tx1="lt1"/></p:clrMapOvr>)", dark},
        {R"(<p:clrMapOvr><a:overrideClrMapping bg1="dk1" tx1="lt1"><a:extLst/></a:overrideClrMapping></p:clrMapOvr>)",
         dark},
        {R"(<p:clrMapOvr><a:overrideClrMapping/></p:clrMapOvr>)", ColorMap{}},
        {R"(<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>)", std::nullopt},
        {R"(<p:clrMapOvr/>)", std::nullopt},
    };
    for (const auto& [xml, expected] : cases) EXPECT_EQ(override_of(xml), expected) << xml;
}

TEST(ParseStyleRefs, ReferencesWithIndicesAndColours) {
    // The indented snippet puts whitespace text between the references, which the parser must pass
    // over.
    const StyleRefs refs = parse_snippet(R"(<p:style>
          <a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>
          <a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>
          <a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef>
          <a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef>
        </p:style>)",
                                         [](XmlReader& reader) { return parse_style_refs(reader); });
    // Line, fill and effect references read idx as a number, while fontRef keeps idx as a string
    // such as "minor".
    StyleRefs expected;
    expected.line = StyleRef{2, scheme("accent1", {{ColorModifierKind::Shade, 50000}})};
    expected.fill = StyleRef{1, scheme("accent1")};
    expected.effect = StyleRef{0, scheme("accent1")};
    expected.font = FontRef{"minor", scheme("lt1")};
    EXPECT_EQ(refs, expected);
}

TEST(ParseStyleRefs, MalformedAndMissingParts) {
    // Unreadable parts fall back without dropping the reference: idx "-1" and "x" become 0, an
    // unreadable colour becomes nullopt, and a fontRef without idx gets an empty string. With no
    // effectRef, effect stays unset, and extLst is skipped.
    const StyleRefs refs = parse_snippet(
        R"(<p:style><a:lnRef idx="-1"/><a:fillRef idx="x"><a:prstClr val="red"/></a:fillRef><a:fontRef/><a:extLst/></p:style>)",
        [](XmlReader& reader) { return parse_style_refs(reader); });
    StyleRefs expected;
    expected.line = StyleRef{0, std::nullopt};
    expected.fill = StyleRef{0, std::nullopt};
    expected.font = FontRef{"", std::nullopt};
    EXPECT_EQ(refs, expected);

    // An empty style leaves every reference unset, equal to a default StyleRefs.
    EXPECT_EQ(parse_snippet("<p:style/>", [](XmlReader& reader) { return parse_style_refs(reader); }), StyleRefs{});
}

TEST(ParseBackground, EachBackgroundKind) {
    // Only rId2 resolves, to an image target one folder up in media.
    const Relationships relationships{
        {"rId2", Relationship{"rId2", "image", "../media/image3.png"}},
    };
    const MediaLengths lengths;
    // The resolver takes a pointer to the relationships, so one built on nullptr has nothing to
    // look up, as the next test relies on.
    const MediaResolver media(&relationships, lengths);
    // The fill in bgPr decides among NoBackground, FillBackground and PictureBackground; a
    // resolved blip gets media_name from the target's file name, "../media/image3.png" giving
    // "image3.png", while rId9 gets none. An unreadable colour, a grpFill or an empty bgPr gives
    // BackgroundNotSet, and the grpFill case shows the noFill after it is not consulted. A bgRef
    // keeps its idx and colour, "abc" becoming 0; an empty bg or one holding only extLst is
    // BackgroundNotSet.
    const std::pair<const char*, Background> cases[] = {
        {R"(<p:bg><p:bgPr><a:noFill/><a:effectLst/></p:bgPr></p:bg>)", NoBackground{}},
        {R"(<p:bg><p:bgPr><a:solidFill><a:schemeClr val="bg2"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)",
         FillBackground{SolidFill{scheme("bg2")}}},
        {R"(<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FFFFFF"/></a:gs></a:gsLst></a:gradFill></p:bgPr></p:bg>)",
         FillBackground{GradientFill{.stops = {{0, rgb(255, 255, 255)}}}}},
        {R"(<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rId2"/><a:stretch/></a:blipFill></p:bgPr></p:bg>)",
         PictureBackground{BlipFill{.rel_id = "rId2", .media_name = "image3.png"}}},
        {R"(<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rId9"/></a:blipFill></p:bgPr></p:bg>)",
         PictureBackground{BlipFill{.rel_id = "rId9"}}},
        {R"(<p:bg><p:bgPr><a:blipFill/></p:bgPr></p:bg>)", PictureBackground{}},
        // Tiling and tones are kept as a shape's picture fill keeps them.
        {R"(<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rId2"><a:grayscl/></a:blip><a:tile algn="b"/></a:blipFill>)"
         R"(</p:bgPr></p:bg>)",
         PictureBackground{BlipFill{.rel_id = "rId2", .media_name = "image3.png", .tile = true,
                                    .tile_align = RectAlign::Bottom, .tone = {.grayscale = true}}}},
        {R"(<p:bg><p:bgPr><a:solidFill><a:prstClr val="red"/></a:solidFill></p:bgPr></p:bg>)", BackgroundNotSet{}},
        {R"(<p:bg><p:bgPr><a:pattFill prst="dkDnDiag"/></p:bgPr></p:bg>)", FillBackground{PatternFill{"dkDnDiag"}}},
        {R"(<p:bg><p:bgPr><a:grpFill/><a:noFill/></p:bgPr></p:bg>)", BackgroundNotSet{}},
        {R"(<p:bg><p:bgPr/></p:bg>)", BackgroundNotSet{}},
        {R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg2"/></p:bgRef></p:bg>)",
         ReferenceBackground{1001, scheme("bg2")}},
        {R"(<p:bg><p:bgRef idx="abc"><a:srgbClr val="00FF00"/></p:bgRef></p:bg>)",
         ReferenceBackground{0, rgb(0, 255, 0)}},
        {R"(<p:bg><p:bgRef idx="3"/></p:bg>)", ReferenceBackground{3, std::nullopt}},
        {R"(<p:bg/>)", BackgroundNotSet{}},
        {R"(<p:bg><p:extLst/></p:bg>)", BackgroundNotSet{}},
    };
    for (const auto& [xml, expected] : cases) {
        // media is captured by reference, so every case resolves against the same relationships.
        EXPECT_EQ(parse_snippet(xml, [&](XmlReader& reader) { return parse_background(reader, media); }), expected)
            << xml;
    }
}

TEST(ParseBackground, PartsWithoutRelationshipsResolveNoMedia) {
    const MediaLengths lengths;
    const MediaResolver media(nullptr, lengths);
    // With no relationships even a well-formed r:embed gives a BlipFill holding only its rel_id.
    EXPECT_EQ(parse_snippet(R"(<p:bg><p:bgPr><a:blipFill><a:blip r:embed="rId2"/></a:blipFill></p:bgPr></p:bg>)",
                            [&](XmlReader& reader) { return parse_background(reader, media); }),
              Background{PictureBackground{BlipFill{.rel_id = "rId2"}}});
}

// Damaged XML ends the parse with what was read before the damage.
TEST(ParseFill, DamagedXmlKeepsWhatCameBefore) {
    // The document stops inside an attribute, just after the first stop has been completed.
    const std::string document = std::string(kRootOpen) +
                                 R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>)"
                                 R"(<a:gs pos="1"><a:srgbClr val=)";
    XmlReader reader(document);
    reader.next();
    ASSERT_TRUE(next_child(reader));
    // parse_fill keeps what it has built when the reader fails: the one finished stop, with
    // failed() set on the reader.
    const auto fill = parse_fill(reader.local_name(), reader);
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(fill, (Fill{GradientFill{.stops = {{0, rgb(255, 0, 0)}}}}));
    // Once failed, the reader offers no further children.
    EXPECT_FALSE(next_child(reader));
}

TEST(ParseLine, DamagedXmlKeepsWhatCameBefore) {
    // The width and dash come before the cut; the solid fill's colour is cut off mid-attribute.
    const std::string document =
        std::string(kRootOpen) + R"(<a:ln w="6350"><a:prstDash val="dash"/><a:solidFill><a:srgbClr val=)";
    XmlReader reader(document);
    reader.next();
    ASSERT_TRUE(next_child(reader));
    // The Line keeps 6350 and "dash" while the unfinished colour stays nullopt.
    EXPECT_EQ(parse_line(reader), (Line{6350, "dash", std::nullopt}));
    EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace deckforge
