/*
 * Checks the theme-resolution functions with table-driven cases. resolve_color turns an RGB or
 * scheme colour and its modifiers into a ResolvedColor through a ColorMap and an optional theme.
 * resolve_fill and resolve_line choose between a shape's own fill or line and a one-based
 * reference into the theme's style lists. resolve_gradient normalises stops, angle and shape
 * geometry, and resolve_typeface expands +mj and +mn theme font names. Most cases share kTheme,
 * built once by sample_theme, whose twelve slot colours are all distinct so a wrong slot lookup
 * shows up as a wrong value.
 */
#include <gtest/gtest.h>

#include <string>

#include "ppt-core/resolve.hpp"

namespace deckforge {
namespace {

using enum ColorModifierKind;

// Builds a literal RGB colour; with no modifiers rgb(1, 2, 3) resolves to exactly (1, 2, 3), with
// no theme needed.
Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::vector<ColorModifier> modifiers = {}) {
    return Color{RgbColor{r, g, b}, std::move(modifiers)};
}

// Builds a colour that names a scheme slot, a mapped name such as bg1, or phClr; the name is only
// looked up when the colour is resolved.
Color scheme(std::string slot, std::vector<ColorModifier> modifiers = {}) {
    return Color{std::move(slot), std::move(modifiers)};
}

// Expected value with alpha unset; an alpha modifier, even one at or above 100000, yields alpha
// 1.0 instead, so the two do not compare equal.
ResolvedColor opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return ResolvedColor{r, g, b, std::nullopt}; }

// A theme whose slots are all distinct, with solid fill styles, a gradient
// one and one we could not read, and two line styles.
Theme sample_theme() {
    Theme theme;
    // Slot order is dk1, lt1, dk2, lt2, accent1 to accent6, hlink, folHlink, as the expectations
    // bear out: tx1 gives 0x10 from index 0, bg1 gives 0xF0 from index 1 and accent1 gives
    // 0x4472C4 from index 4.
    theme.color_scheme = {
        RgbColor{0x10, 0x10, 0x10}, RgbColor{0xF0, 0xF0, 0xF0}, RgbColor{0x44, 0x54, 0x6A}, RgbColor{0xE7, 0xE6, 0xE6},
        RgbColor{0x44, 0x72, 0xC4}, RgbColor{0xED, 0x7D, 0x31}, RgbColor{0xA5, 0xA5, 0xA5}, RgbColor{0xFF, 0xC0, 0x00},
        RgbColor{0x5B, 0x9B, 0xD5}, RgbColor{0x70, 0xAD, 0x47}, RgbColor{0x05, 0x63, 0xC1}, RgbColor{0x95, 0x4F, 0x72},
    };
    // Fill style references are one-based: idx 1 is the phClr solid, 2 the phClr gradient, 3 phClr
    // with shade 50000, 4 the fixed rgb(1, 2, 3) and 5 the unreadable entry; idx 6 and up fall
    // past the end.
    theme.fill_styles = {
        SolidFill{scheme("phClr")},
        GradientFill{.stops = {{0, scheme("phClr")}, {100000, rgb(1, 2, 3)}}, .shade = LinearShade{5400000, false}},
        SolidFill{scheme("phClr", {{Shade, 50000}})},
        SolidFill{rgb(1, 2, 3)},
        std::nullopt,
    };
    // Line style idx 1 has width, dash and phClr, idx 2 only a colour, idx 3 only a width; idx 4
    // falls past the end.
    theme.line_styles = {
        Line{6350, "solid", scheme("phClr")},
        Line{std::nullopt, std::nullopt, scheme("accent2")},
        Line{25400, std::nullopt, std::nullopt},
    };
    return theme;
}

// Cases hold a pointer to this theme, so it lives at namespace scope for the whole run.
const Theme kTheme = sample_theme();
// The default map sends bg1 to lt1, tx1 to dk1, bg2 to lt2 and tx2 to dk2, and leaves accents and
// hyperlink names as they are, as the base-colour cases check.
const ColorMap kDefaultMap;

// Swaps the light and dark roles and sends accent1 to accent6, so a mapped lookup gives a visibly
// different colour than with the default map.
ColorMap dark_map() {
    ColorMap map;
    map.bg1 = "dk1";
    map.tx1 = "lt1";
    map.accent1 = "accent6";
    return map;
}

// One resolve_color case. The trailing fields default to the light map, the sample theme and no
// placeholder, so most rows give only a name, a colour and the expected value. A row that sets the
// theme must also spell out the map.
struct ColorCase {
    const char* name;
    Color color;
    ResolvedColor expected;
    ColorMap map = kDefaultMap;
    const Theme* theme = &kTheme;
    // Colour that takes phClr's place. It is used only for that name, and its alpha is dropped.
    std::optional<ResolvedColor> placeholder = std::nullopt;
};

TEST(ResolveColor, BaseColours) {
    // Unknown slots, unknown mapped names, a missing theme and a phClr without a placeholder all
    // resolve to opaque black rather than failing. RGB colours and placeholders need no theme at
    // all.
    const ColorCase cases[] = {
        {"rgb", rgb(1, 2, 3), opaque(1, 2, 3)},
        {"rgb without theme", rgb(1, 2, 3), opaque(1, 2, 3), kDefaultMap, nullptr},
        {"bg1 maps to lt1", scheme("bg1"), opaque(0xF0, 0xF0, 0xF0)},
        {"tx1 maps to dk1", scheme("tx1"), opaque(0x10, 0x10, 0x10)},
        {"bg2 maps to lt2", scheme("bg2"), opaque(0xE7, 0xE6, 0xE6)},
        {"tx2 maps to dk2", scheme("tx2"), opaque(0x44, 0x54, 0x6A)},
        {"accent5", scheme("accent5"), opaque(0x5B, 0x9B, 0xD5)},
        {"hlink", scheme("hlink"), opaque(0x05, 0x63, 0xC1)},
        {"folHlink", scheme("folHlink"), opaque(0x95, 0x4F, 0x72)},
        {"slot name used directly", scheme("lt2"), opaque(0xE7, 0xE6, 0xE6)},
        {"dark map bg1", scheme("bg1"), opaque(0x10, 0x10, 0x10), dark_map()},
        {"dark map tx1", scheme("tx1"), opaque(0xF0, 0xF0, 0xF0), dark_map()},
        {"dark map accent1", scheme("accent1"), opaque(0x70, 0xAD, 0x47), dark_map()},
        {"slot names bypass the map", scheme("dk1"), opaque(0x10, 0x10, 0x10), dark_map()},
        {"unknown slot", scheme("accent9"), opaque(0, 0, 0)},
        {"unknown mapped slot", scheme("bg1"), opaque(0, 0, 0), ColorMap{.bg1 = "nowhere"}},
        {"missing theme", scheme("bg1"), opaque(0, 0, 0), kDefaultMap, nullptr},
        {"phClr without placeholder", scheme("phClr"), opaque(0, 0, 0)},
        {"phClr with placeholder", scheme("phClr"), opaque(9, 8, 7), kDefaultMap, &kTheme, opaque(9, 8, 7)},
        {"phClr without theme", scheme("phClr"), opaque(9, 8, 7), kDefaultMap, nullptr, opaque(9, 8, 7)},
        {"placeholder alpha is not inherited", scheme("phClr"), opaque(9, 8, 7), kDefaultMap, &kTheme,
         ResolvedColor{9, 8, 7, 0.25f}},
        {"placeholder ignored elsewhere", scheme("accent1"), opaque(0x44, 0x72, 0xC4), kDefaultMap, &kTheme,
         opaque(9, 8, 7)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_color(c.color, c.map, c.theme, c.placeholder), c.expected) << c.name;
    }
}

// Modifiers apply in list order, which is why lumMod then lumOff and the reverse give different
// colours. Luminance and saturation act on lightness and saturation. For example, satMod 0 leaves
// grey at lightness (196 + 68) / 2 = 132 on every channel of accent1, and lumMod 50000 on grey 200
// halves it to 100. lumOff results are clamped to black or white.
TEST(ResolveColor, Modifiers) {
    // Tint and shade treat 100000 as unchanged and 0 as white or black. Values above 100000 leave
    // the colour as it is, and a negative shade gives black. Alpha is value / 100000 clamped to 0
    // to 1; the last alpha modifier wins, and alpha does not stop the modifiers after it.
    const ColorCase cases[] = {
        // Blue is the largest channel of accent1, green of accent6, red of
        // accent2 and of C02080: each hue branch is taken.
        {"lumMod then lumOff", scheme("accent1", {{LumMod, 75000}, {LumOff, 25000}}), opaque(115, 149, 211)},
        {"lumOff then lumMod", scheme("accent1", {{LumOff, 25000}, {LumMod, 75000}}), opaque(91, 131, 203)},
        {"lumMod", scheme("accent1", {{LumMod, 75000}}), opaque(47, 85, 151)},
        {"lighter 80 %", scheme("accent1", {{LumMod, 20000}, {LumOff, 80000}}), opaque(218, 227, 243)},
        {"lumMod green", scheme("accent6", {{LumMod, 60000}}), opaque(67, 104, 43)},
        {"lumMod red", scheme("accent2", {{LumMod, 50000}}), opaque(132, 60, 11)},
        {"lumOff red", rgb(0xC0, 0x20, 0x80, {{LumOff, 10000}}), opaque(221, 54, 154)},
        {"lumMod grey", rgb(200, 200, 200, {{LumMod, 50000}}), opaque(100, 100, 100)},
        {"lumMod 0", scheme("accent1", {{LumMod, 0}}), opaque(0, 0, 0)},
        {"lumOff full", scheme("accent1", {{LumOff, 100000}}), opaque(255, 255, 255)},
        {"lumOff clamps", scheme("accent1", {{LumOff, 250000}}), opaque(255, 255, 255)},
        {"lumOff negative clamps", scheme("accent1", {{LumOff, -250000}}), opaque(0, 0, 0)},
        {"satMod 0", scheme("accent1", {{SatMod, 0}}), opaque(132, 132, 132)},
        {"satMod up", scheme("accent1", {{SatMod, 150000}}), opaque(36, 105, 228)},
        {"satMod red", scheme("accent2", {{SatMod, 50000}}), opaque(190, 134, 96)},
        {"satMod below half lightness", scheme("accent6", {{SatMod, 50000}}), opaque(117, 148, 97)},
        {"tint 0", scheme("accent1", {{Tint, 0}}), opaque(255, 255, 255)},
        {"shade 0", scheme("accent1", {{Shade, 0}}), opaque(0, 0, 0)},
        {"tint 100000", scheme("accent1", {{Tint, 100000}}), opaque(0x44, 0x72, 0xC4)},
        {"shade 100000", scheme("accent1", {{Shade, 100000}}), opaque(0x44, 0x72, 0xC4)},
        {"tint 50000", scheme("accent1", {{Tint, 50000}}), opaque(192, 201, 228)},
        {"shade 50000", scheme("accent1", {{Shade, 50000}}), opaque(47, 82, 143)},
        {"tint above full", rgb(255, 0, 0, {{Tint, 150000}}), opaque(255, 0, 0)},
        {"shade above full", rgb(255, 0, 0, {{Shade, 150000}}), opaque(255, 0, 0)},
        {"shade negative", rgb(255, 0, 0, {{Shade, -50000}}), opaque(0, 0, 0)},
        {"phClr shaded", scheme("phClr", {{Shade, 50000}}), opaque(47, 82, 143), kDefaultMap, &kTheme,
         opaque(0x44, 0x72, 0xC4)},
        {"alpha half", scheme("accent1", {{Alpha, 50000}}), ResolvedColor{0x44, 0x72, 0xC4, 0.5f}},
        {"alpha above full", scheme("accent1", {{Alpha, 150000}}), ResolvedColor{0x44, 0x72, 0xC4, 1.0f}},
        {"alpha negative", rgb(1, 2, 3, {{Alpha, -1}}), ResolvedColor{1, 2, 3, 0.0f}},
        {"last alpha wins", rgb(1, 2, 3, {{Alpha, 10000}, {Alpha, 75000}}), ResolvedColor{1, 2, 3, 0.75f}},
        {"alpha among others", scheme("accent1", {{Alpha, 50000}, {LumMod, 75000}}), ResolvedColor{47, 85, 151, 0.5f}},
        {"missing theme still modifies", scheme("accent1", {{Tint, 0}}), opaque(255, 255, 255), kDefaultMap,
         nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_color(c.color, c.map, c.theme, c.placeholder), c.expected) << c.name;
    }
}

// One resolve_fill case: own is the shape's fill and ref its style reference, whose idx is
// one-based into the theme's fill styles and whose colour takes phClr's place in the chosen style.
struct FillCase {
    const char* name;
    std::optional<Fill> own;
    std::optional<StyleRef> ref;
    ResolvedFill expected;
    const Theme* theme = &kTheme;
};

// An own fill always wins over the reference, even NoFill and picture fills, which give NoColor.
// An own gradient with no stops also gives NoColor. An own pattern with no background colour gets
// white. phClr in an own fill has no placeholder and resolves black.
TEST(ResolveFill, OwnFillThenFillReference) {
    // Uses no scheme slot, so cases using it resolve the same with or without a theme.
    const Color ref_color = rgb(0x20, 0x40, 0x60);
    // Without an own fill, idx 0 gives no fill, and idx 3 applies the style's shade 50000 to
    // accent1. An unreadable style or an idx past the list falls back to a solid of the reference
    // colour, or to NoColor when the reference has none. idx 1001 with no reference colour gives
    // NoColor.
    const FillCase cases[] = {
        {"own solid", SolidFill{scheme("accent2")}, StyleRef{1, rgb(9, 9, 9)}, SolidColor{opaque(0xED, 0x7D, 0x31)}},
        {"own gradient, stops by position", GradientFill{.stops = {{100000, scheme("accent6")}, {0, rgb(1, 1, 1)}}},
         std::nullopt, ResolvedGradient{.stops = {{0.0, opaque(1, 1, 1)}, {1.0, opaque(0x70, 0xAD, 0x47)}}}},
        {"own pattern", PatternFill{"pct5", rgb(1, 2, 3), std::nullopt}, StyleRef{1, ref_color},
         ResolvedPattern{"pct5", opaque(1, 2, 3), opaque(255, 255, 255)}},
        {"own gradient without stops", GradientFill{}, StyleRef{1, ref_color}, NoColor{}},
        {"own no fill beats the reference", NoFill{}, StyleRef{1, ref_color}, NoColor{}},
        {"own picture fill", BlipFill{"rId3"}, StyleRef{1, ref_color}, NoColor{}},
        {"own phClr has no placeholder", SolidFill{scheme("phClr")}, StyleRef{1, ref_color},
         SolidColor{opaque(0, 0, 0)}},
        {"nothing at all", std::nullopt, std::nullopt, NoColor{}},
        {"idx 0 with a colour", std::nullopt, StyleRef{0, ref_color}, NoColor{}},
        {"style phClr takes the reference colour", std::nullopt, StyleRef{1, ref_color},
         SolidColor{opaque(0x20, 0x40, 0x60)}},
        {"style phClr with a scheme reference", std::nullopt, StyleRef{3, scheme("accent1")},
         SolidColor{opaque(47, 82, 143)}},
        {"style phClr without reference colour", std::nullopt, StyleRef{1, std::nullopt}, SolidColor{opaque(0, 0, 0)}},
        {"style with its own colour", std::nullopt, StyleRef{4, ref_color}, SolidColor{opaque(1, 2, 3)}},
        {"gradient style in the reference colour", std::nullopt, StyleRef{2, ref_color},
         ResolvedGradient{.stops = {{0.0, opaque(0x20, 0x40, 0x60)}, {1.0, opaque(1, 2, 3)}}, .angle = 90.0}},
        {"unreadable style falls back to the reference", std::nullopt, StyleRef{5, ref_color},
         SolidColor{opaque(0x20, 0x40, 0x60)}},
        {"unreadable style without reference colour", std::nullopt, StyleRef{5, std::nullopt}, NoColor{}},
        {"idx past the styles", std::nullopt, StyleRef{6, ref_color}, SolidColor{opaque(0x20, 0x40, 0x60)}},
        {"background style idx", std::nullopt, StyleRef{1001, std::nullopt}, NoColor{}},
        {"missing theme", std::nullopt, StyleRef{1, scheme("accent1")}, SolidColor{opaque(0, 0, 0)}, nullptr},
        {"missing theme, rgb reference", std::nullopt, StyleRef{1, ref_color}, SolidColor{opaque(0x20, 0x40, 0x60)},
         nullptr},
    };
    // Every case here uses the default map; the dark map is checked by its own test below.
    for (const auto& c : cases) EXPECT_EQ(resolve_fill(c.own, c.ref, kDefaultMap, c.theme), c.expected) << c.name;
}

// Stop positions use 100000 for the far end, so 100000 becomes 1.0. They are clamped to 0 to 1 and
// sorted with ties kept in document order. Angles are in 1/60000 degree, so -2700000 gives -45.0.
// Without a shade the gradient is linear at 0 degrees.
TEST(ResolveGradient, ReadsEveryPartOfTheGradient) {
    using Stops = std::vector<ResolvedStop>;
    // Wraps a linear shade, raw angle and scaled flag, in the variant GradientFill stores.
    const auto linear = [](std::int32_t angle, bool scaled) { return std::variant<LinearShade, PathShade>{LinearShade{angle, scaled}}; };
    // Wraps a path shade with an optional fill-to rectangle given as per-side insets in 100000
    // units.
    const auto path = [](ShadePath shape, std::optional<RelativeRect> rect) {
        return std::variant<LinearShade, PathShade>{PathShade{shape, rect}};
    };
    const Color red = rgb(255, 0, 0);
    // BoxFractions keeps left and top as fractions and stores the other two as 1 minus the inset.
    // So fillToRect 0, 0, 100000, 100000 gives focus 0, 0, 0, 0, and a tile right inset of -100000
    // gives 2 while a bottom inset of 0 gives 1. Without fillToRect the focus keeps its default,
    // the centre.
    const struct {
        const char* name;
        GradientFill gradient;
        ResolvedGradient expected;
    } cases[] = {
        {"no shade: linear at 0 degrees", GradientFill{.stops = {{0, red}}}, ResolvedGradient{.stops = Stops{{0.0, opaque(255, 0, 0)}}}},
        {"positions clamped, ties keep document order, alpha kept",
         GradientFill{.stops = {{150000, red}, {-5, rgb(0, 0, 255, {{Alpha, 25000}})}, {150000, rgb(0, 255, 0)}},
                      .shade = linear(-2700000, true)},
         ResolvedGradient{.stops = Stops{{0.0, ResolvedColor{0, 0, 255, 0.25f}}, {1.0, opaque(255, 0, 0)}, {1.0, opaque(0, 255, 0)}},
                          .angle = -45.0,
                          .scaled = true}},
        {"circle from the top-left corner",
         GradientFill{.stops = {{0, red}}, .shade = path(ShadePath::Circle, RelativeRect{0, 0, 100000, 100000})},
         ResolvedGradient{.stops = Stops{{0.0, opaque(255, 0, 0)}}, .shape = GradientShape::Circle, .focus = BoxFractions{0, 0, 0, 0}}},
        {"rect without fillToRect: the centre",
         GradientFill{.stops = {{0, red}}, .shade = path(ShadePath::Rect, std::nullopt)},
         ResolvedGradient{.stops = Stops{{0.0, opaque(255, 0, 0)}}, .shape = GradientShape::Rect}},
        {"shape, tile, flip, not rotating",
         GradientFill{.stops = {{0, red}}, .shade = path(ShadePath::Shape, RelativeRect{50000, 50000, 50000, 50000}),
                      .tile_rect = RelativeRect{0, 0, -100000, 0}, .rot_with_shape = false, .flip = TileFlip::X,
                      .stops_truncated = true},
         ResolvedGradient{.stops = Stops{{0.0, opaque(255, 0, 0)}}, .shape = GradientShape::Shape,
                          .tile = BoxFractions{0, 0, 2, 1}, .flip = TileFlip::X, .rot_with_shape = false,
                          .stops_truncated = true}},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_gradient(c.gradient, kDefaultMap, &kTheme), c.expected) << c.name;
    // A gradient with no stops yields no gradient at all, which resolve_fill then reports as
    // NoColor.
    EXPECT_EQ(resolve_gradient(GradientFill{}, kDefaultMap, &kTheme), std::nullopt);
}

TEST(ResolveFill, ReferenceColourGoesThroughTheColourMap) {
    // With the dark map accent1 names accent6, so the reference colour becomes 0x70AD47 before it
    // takes phClr's place in fill style 1.
    EXPECT_EQ(resolve_fill(std::nullopt, StyleRef{1, scheme("accent1")}, dark_map(), &kTheme),
              ResolvedFill{SolidColor{opaque(0x70, 0xAD, 0x47)}});
}

// One resolve_line case; expected is nullopt where no line is drawn.
struct LineCase {
    const char* name;
    std::optional<Line> own;
    std::optional<StyleRef> ref;
    std::optional<ResolvedLine> expected;
    const Theme* theme = &kTheme;
};

TEST(ResolveLine, OwnLineOverStyleLine) {
    const Color ref_color = rgb(0x20, 0x40, 0x60);
    const ResolvedColor ref_resolved = opaque(0x20, 0x40, 0x60);
    // Own fields override the style line field by field: width, colour and dash each. An own
    // noFill hides any style line, and a line with only a dash, or with nothing, draws nothing.
    // idx 0 draws nothing, and an idx past the list draws only when the reference has a colour.
    // Without a theme a reference keeps its colour but gets no style width, and scheme colours
    // resolve black.
    const LineCase cases[] = {
        {"no line, no reference", std::nullopt, std::nullopt, std::nullopt},
        // <a:ln><a:noFill/></a:ln> stores an empty line.
        {"own empty line", Line{}, std::nullopt, std::nullopt},
        {"own noFill hides the style line", Line{12700, std::nullopt, std::nullopt, true}, StyleRef{1, ref_color},
         std::nullopt},
        {"own width only is drawn black", Line{12700, std::nullopt, std::nullopt}, std::nullopt,
         ResolvedLine{12700, LineDash::Solid, std::nullopt}},
        {"own colour only", Line{std::nullopt, "dash", scheme("tx1")}, std::nullopt,
         ResolvedLine{std::nullopt, LineDash::Dash, opaque(0x10, 0x10, 0x10)}},
        {"own dash alone is no line", Line{std::nullopt, "dash", std::nullopt}, std::nullopt, std::nullopt},
        {"idx 0 is ignored", std::nullopt, StyleRef{0, ref_color}, std::nullopt},
        {"style line with phClr", std::nullopt, StyleRef{1, ref_color}, ResolvedLine{6350, LineDash::Solid, ref_resolved}},
        {"style phClr without reference colour", std::nullopt, StyleRef{1, std::nullopt},
         ResolvedLine{6350, LineDash::Solid, opaque(0, 0, 0)}},
        {"style line with its own colour", std::nullopt, StyleRef{2, ref_color},
         ResolvedLine{std::nullopt, LineDash::Solid, opaque(0xED, 0x7D, 0x31)}},
        {"style line without colour uses the reference", std::nullopt, StyleRef{3, ref_color},
         ResolvedLine{25400, LineDash::Solid, ref_resolved}},
        {"idx past the styles", std::nullopt, StyleRef{4, ref_color}, ResolvedLine{std::nullopt, LineDash::Solid, ref_resolved}},
        {"idx past the styles without colour", std::nullopt, StyleRef{4, std::nullopt}, std::nullopt},
        {"own width over style width", Line{28575, std::nullopt, std::nullopt}, StyleRef{1, ref_color},
         ResolvedLine{28575, LineDash::Solid, ref_resolved}},
        {"own colour over style colour", Line{std::nullopt, std::nullopt, rgb(5, 5, 5)}, StyleRef{1, ref_color},
         ResolvedLine{6350, LineDash::Solid, opaque(5, 5, 5)}},
        {"own dash only", Line{std::nullopt, "sysDot", std::nullopt}, StyleRef{1, ref_color},
         ResolvedLine{6350, LineDash::SystemDot, ref_resolved}},
        {"style dash is not used", std::nullopt, StyleRef{1, ref_color}, ResolvedLine{6350, LineDash::Solid, ref_resolved}},
        {"missing theme keeps the reference colour", std::nullopt, StyleRef{1, ref_color},
         ResolvedLine{std::nullopt, LineDash::Solid, ref_resolved}, nullptr},
        {"missing theme resolves scheme colours black", Line{std::nullopt, std::nullopt, scheme("accent1")},
         std::nullopt, ResolvedLine{std::nullopt, LineDash::Solid, opaque(0, 0, 0)}, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_line(c.own, c.ref, kDefaultMap, c.theme), c.expected) << c.name;
}

// A gradient line reports its first stop's resolved colour as color and keeps every stop in
// gradient; phClr in a theme gradient takes the reference colour.
TEST(ResolveLine, GradientLinesKeepTheirFirstStopAsTheColour) {
    const GradientFill red_to_accent{.stops = {{0, rgb(0xFF, 0, 0)}, {100000, scheme("accent1")}}};
    const GradientFill from_placeholder{.stops = {{0, scheme("phClr")}, {100000, rgb(0, 0, 0xFF)}}};
    // Copies the shared theme so the line styles added here leave kTheme untouched; the gradient
    // line becomes idx 4 after the three existing ones.
    Theme theme = kTheme;
    theme.line_styles.push_back([&] {
        Line line{19050, std::nullopt, std::nullopt};
        line.gradient = from_placeholder;
        return line;
    }());
    Line own{12700, std::nullopt, std::nullopt};
    own.gradient = red_to_accent;
    // Collects a resolved line's stop colours, or nothing when it has no gradient, so two lines'
    // gradients can be compared by colour alone.
    const auto colours = [](const std::optional<ResolvedLine>& line) {
        std::vector<ResolvedColor> out;
        if (line && line->gradient) {
            for (const auto& stop : line->gradient->stops) out.push_back(stop.color);
        }
        return out;
    };
    const ResolvedColor red = opaque(0xFF, 0, 0);
    const ResolvedColor blue = opaque(0, 0, 0xFF);
    const ResolvedColor ref = opaque(0x20, 0x40, 0x60);

    const auto own_only = resolve_line(own, std::nullopt, kDefaultMap, &theme);
    ASSERT_TRUE(own_only);
    EXPECT_EQ(own_only->color, red);
    EXPECT_EQ(colours(own_only), (std::vector{red, opaque(0x44, 0x72, 0xC4)}));
    EXPECT_EQ(own_only->width, 12700);

    const auto from_style = resolve_line(std::nullopt, StyleRef{4, rgb(0x20, 0x40, 0x60)}, kDefaultMap, &theme);
    ASSERT_TRUE(from_style);
    EXPECT_EQ(colours(from_style), (std::vector{ref, blue})) << "phClr is the reference colour";
    EXPECT_EQ(from_style->color, ref);

    // An own gradient replaces the style's gradient as a whole.
    const auto own_over_style = resolve_line(own, StyleRef{4, rgb(0x20, 0x40, 0x60)}, kDefaultMap, &theme);
    EXPECT_EQ(colours(own_over_style), colours(own_only));
    // An own solid colour drops the style's gradient, while the style's width 19050 still applies.
    const auto colour_over_gradient =
        resolve_line(Line{std::nullopt, std::nullopt, rgb(5, 5, 5)}, StyleRef{4, std::nullopt}, kDefaultMap, &theme);
    ASSERT_TRUE(colour_over_gradient);
    EXPECT_FALSE(colour_over_gradient->gradient);
    EXPECT_EQ(colour_over_gradient->color, opaque(5, 5, 5));
    EXPECT_EQ(colour_over_gradient->width, 19050);

    // A theme line that paints nothing stays hidden unless the shape paints it with a gradient.
    Line hidden{9525, std::nullopt, std::nullopt, true};
    // The noFill theme line becomes idx 5. Alone it draws nothing, but a shape's own gradient line
    // over it is drawn.
    theme.line_styles.push_back(hidden);
    EXPECT_FALSE(resolve_line(std::nullopt, StyleRef{5, std::nullopt}, kDefaultMap, &theme));
    EXPECT_TRUE(resolve_line(own, StyleRef{5, std::nullopt}, kDefaultMap, &theme));
}

// Only the exact forms +mj- or +mn- followed by lt, ea or cs are theme references, case sensitive
// and without trailing spaces. They map to the major or minor latin, east Asian or complex-script
// face, or to nullopt when that face or the theme is absent. Other names starting with a plus give
// nullopt; names without one, including the empty name, come back unchanged.
TEST(ResolveTypeface, ThemeReferences) {
    Theme theme;
    theme.major_font = ThemeFonts{"Georgia", "Yu Mincho", std::nullopt};
    theme.minor_font = ThemeFonts{"Verdana", std::nullopt, "Arial"};
    struct Case {
        const char* typeface;
        const Theme* theme;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Calibri", &theme, "Calibri"},
        {"Calibri", nullptr, "Calibri"},
        {"", &theme, ""},
        {"mj-lt", &theme, "mj-lt"},
        {"+mj-lt", &theme, "Georgia"},
        {"+mj-ea", &theme, "Yu Mincho"},
        {"+mj-cs", &theme, std::nullopt},
        {"+mn-lt", &theme, "Verdana"},
        {"+mn-ea", &theme, std::nullopt},
        {"+mn-cs", &theme, "Arial"},
        {"+mj-lt", nullptr, std::nullopt},
        {"+mj-sym", &theme, std::nullopt},
        {"+MJ-LT", &theme, std::nullopt},
        {"+mj-lt ", &theme, std::nullopt},
        {"+", &theme, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_typeface(c.typeface, c.theme), c.expected) << c.typeface;
}

}  // namespace
}  // namespace deckforge
