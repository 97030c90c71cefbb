/*
 * Exercises resolve_slide, which flattens one slide with its layout, master and theme into a
 * ResolvedSlide. Placeholders take frames and looks from their counterparts, backgrounds and
 * colour maps follow the slide-layout-master chain, and text runs gather properties through
 * stacked list styles. Fills, lines and shadows come from the shape or from its theme style
 * references, and template artwork returns as keyed layers. The Deck fixture wires a RenderContext
 * by part name, and the last test builds the same model from XML through load_presentation.
 */
#include "ppt-core/resolve_slide.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ppt-core/ppt_core.hpp"
#include "zip_writer.hpp"

namespace deckforge {
namespace {

// Part names are the keys that link slide to layout, layout to master and master to theme in the
// RenderContext maps.
constexpr const char* kLayout = "slideLayout1.xml";
constexpr const char* kMaster = "slideMaster1.xml";
constexpr const char* kTheme = "theme1.xml";

// Call sites pass different offsets, so the frame a shape ends up with shows which counterpart it
// came from.
Rect frame(std::int64_t at) { return Rect{at, at, 1000, 500}; }

// Colours with no modifiers, given either as an RGB value or as a scheme slot name.
Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color{RgbColor{r, g, b}, {}}; }
Color scheme(std::string slot) { return Color{std::move(slot), {}}; }
// The expected form of a resolved colour that carries no alpha.
ResolvedColor opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return ResolvedColor{r, g, b, std::nullopt}; }

// Slots dk1, lt1, dk2, lt2, accent1 ... accent6, hlink, folHlink.
const ResolvedColor kDk1 = opaque(1, 1, 1);
// Each matches the sample theme's value for the slot it is named after.
const ResolvedColor kLt1 = opaque(250, 250, 250);
const ResolvedColor kAccent1 = opaque(10, 20, 30);
const ResolvedColor kAccent2 = opaque(40, 50, 60);
const ResolvedColor kAccent3 = opaque(70, 80, 90);

// Every slot gets a distinct colour, so a resolved colour shows which slot it came from. The major
// font has no east Asian face and the minor font no complex-script face, which the font tests rely
// on. The single fill and line styles use phClr, so a style reference's own colour fills them in.
Theme sample_theme() {
    Theme theme;
    theme.color_scheme = {RgbColor{1, 1, 1},    RgbColor{250, 250, 250}, RgbColor{2, 2, 2},    RgbColor{240, 240, 240},
                          RgbColor{10, 20, 30}, RgbColor{40, 50, 60},    RgbColor{70, 80, 90}, RgbColor{3, 3, 3},
                          RgbColor{4, 4, 4},    RgbColor{5, 5, 5},       RgbColor{6, 6, 6},    RgbColor{7, 7, 7}};
    theme.major_font = ThemeFonts{"Major Serif", std::nullopt, "Major CS"};
    theme.minor_font = ThemeFonts{"Minor Sans", "Minor EA", std::nullopt};
    theme.fill_styles = {SolidFill{scheme("phClr")}};
    theme.line_styles = {Line{9525, std::nullopt, scheme("phClr")}};
    return theme;
}

// A text shape with optional placeholder, transform and body; with the defaults it is a bare shape
// with an empty body.
Shape text_shape(std::optional<Placeholder> placeholder, std::optional<Transform> transform = std::nullopt,
                 TextBody body = {}) {
    return Shape{TextShape{std::move(transform), std::move(placeholder), std::move(body)}};
}

// The transform exists only when a frame is given, and then has no rotation or flips, so a
// frameless placeholder has to inherit its frame.
Shape placeholder(std::optional<std::string> type, std::optional<std::uint32_t> idx,
                  std::optional<Rect> at = std::nullopt, TextBody body = {}) {
    std::optional<Transform> transform;
    if (at) transform = Transform{at, std::nullopt, 0, false, false};
    return text_shape(Placeholder{std::move(type), idx}, std::move(transform), std::move(body));
}

// A plain text run; tests that need fields or breaks change the kind and field type themselves.
Run run(std::string text, RunProperties properties = {}) {
    return Run{std::move(text), RunKind::Text, std::nullopt, std::move(properties)};
}

// A paragraph at the given level with none of its own optional settings.
Paragraph paragraph(std::uint8_t level, std::vector<Run> runs) {
    return Paragraph{level, std::nullopt, std::nullopt, std::move(runs), std::nullopt};
}

// The body properties stay at their defaults.
TextBody body_of(std::vector<Paragraph> paragraphs, std::optional<ListStyle> list_style = std::nullopt) {
    TextBody body;
    body.paragraphs = std::move(paragraphs);
    body.list_style = list_style;
    return body;
}

ParagraphProperties level_with(RunProperties run_defaults) {
    ParagraphProperties properties;
    properties.default_run = std::move(run_defaults);
    return properties;
}

RunProperties sized(float size) {
    RunProperties properties;
    properties.size_pt = size;
    return properties;
}

// A slide on layout kLayout, master kMaster and theme kTheme, none of which
// has shapes until a test adds them.
struct Deck {
    // Holds layouts, masters and themes by name, plus the presentation-wide default text style.
    RenderContext context;
    // The slide being resolved; tests replace its shapes and settings before each call.
    SlideRecord slide;

    // Wires the chain slide to layout to master to theme by the names above; nothing else is set,
    // so every level starts without background, colour map or text styles.
    Deck() {
        context.layouts[kLayout].master_name = kMaster;
        context.masters[kMaster].theme_name = kTheme;
        context.themes[kTheme] = sample_theme();
        slide.layout_name = kLayout;
    }
    // Both accessors return references into the context maps, so edits made through them affect
    // the next resolve.
    LayoutRecord& layout() { return context.layouts[kLayout]; }
    MasterRecord& master() { return context.masters[kMaster]; }
    // Creates the master's text styles on first use, so a test that never calls this resolves with
    // no master text styles at all.
    TextStyles& text_styles() {
        if (!master().text_styles) master().text_styles = TextStyles{};
        return *master().text_styles;
    }
    // index is the slide's zero-based position; the resolved slide number is one higher, so index
    // 4 gives 5.
    ResolvedSlide resolve(std::size_t index = 0) const { return resolve_slide(context, slide, index); }
};

// slide.shapes.at throws on a bad index and std::get on the wrong kind, so either mistake fails
// the test instead of reading garbage.
template <class T>
const T& shape_as(const ResolvedSlide& slide, std::size_t index) {
    return std::get<T>(slide.shapes.at(index).value);
}
// The result points into the slide: a temporary one would leave it dangling.
template <class T>
const T& shape_as(ResolvedSlide&& slide, std::size_t index) = delete;

// Every resolved shape kind has a transform with a frame, so the generic lambda compiles for all
// of them.
std::optional<Rect> frame_of(const ResolvedShape& shape) {
    return std::visit([](const auto& value) { return value.transform.frame; }, shape.value);
}

// Throws if the paragraph or its first run is missing.
const ResolvedRun& first_run(const ResolvedBody& body, std::size_t paragraph = 0) {
    return body.paragraphs.at(paragraph).runs.at(0);
}

// Absent, obj and subTitle normalise to body and ctrTitle to title; other types, including a
// differently cased "Title", pass through unchanged.
TEST(PlaceholderType, Normalises) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "body"}, {"obj", "body"},     {"body", "body"}, {"subTitle", "body"},
        {"title", "title"},     {"ctrTitle", "title"}, {"dt", "dt"},   {"Title", "Title"},
    };
    for (const auto& [type, expected] : cases) {
        EXPECT_EQ(normalize_placeholder_type(type), expected) << type.value_or("(absent)");
    }
}

// Candidates are an idx-less title, obj at idx 1, two bodies at idx 2 and a dt at idx 10.
TEST(FindCounterpart, MatchingRules) {
    const std::vector<Shape> layout{
        placeholder("title", std::nullopt, frame(0)), placeholder("obj", 1, frame(1)),
        placeholder("body", 2, frame(2)),             placeholder("body", 2, frame(3)),
        placeholder("dt", 10, frame(4)),
    };
    std::vector<const Shape*> candidates;
    for (const Shape& shape : layout) candidates.push_back(&shape);

    struct Case {
        const char* name;
        Placeholder placeholder;
        const Shape* expected;
    };
    // An explicit idx is tried first and the first equal idx wins, so "ftr" at 2 finds the first
    // body at 2, and idx 0 matches the slot with no idx. With no idx match the first candidate of
    // the same normalised type wins, so body at 7 lands on obj at 1. A placeholder matching
    // neither way has no counterpart.
    const Case cases[] = {
        {"ctrTitle finds the title", {"ctrTitle", std::nullopt}, &layout[0]},
        {"untyped idx 1 finds the obj", {std::nullopt, 1}, &layout[1]},
        {"unknown idx falls back to the first body", {"body", 7}, &layout[1]},
        {"duplicates: the first wins", {"body", 2}, &layout[2]},
        {"explicit idx beats type", {"ftr", 2}, &layout[2]},
        {"explicit idx 0 matches an idx-less slot", {"pic", 0}, &layout[0]},
        {"no idx and unknown type", {"sldNum", std::nullopt}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(find_counterpart(candidates, c.placeholder), c.expected) << c.name;
    // An empty candidate list gives nullptr rather than failing.
    EXPECT_EQ(find_counterpart({}, Placeholder{"title", std::nullopt}), nullptr);
}

// Layout slots are a title at 10, obj at idx 1 at 11, a frameless body at idx 13, a picture at idx
// 2 at 12, and a body at idx 5 nested in a group; master slots are a title at 20, a body at 21 and
// a dt at idx 10 at 22.
TEST(ResolveSlide, PlaceholderFrames) {
    Deck deck;
    deck.layout().shapes = {
        placeholder("title", std::nullopt, frame(10)),
        placeholder("obj", 1, frame(11)),
        placeholder("body", 13),  // frameless: its master counterpart decides
        Shape{PictureShape{Transform{frame(12), std::nullopt}, Placeholder{"pic", 2}, "", {}, 0, {}, {}}},
        Shape{GroupShape{Transform{}, {placeholder("body", 5, frame(14))}}},
    };
    deck.master().shapes = {
        placeholder("title", std::nullopt, frame(20)),
        placeholder("body", std::nullopt, frame(21)),
        placeholder("dt", 10, frame(22)),
    };
    // Transform fields run frame, child frame, rotation, flip_h, flip_v; this one turns and flips
    // but has no frame.
    const Transform rotated_without_frame{std::nullopt, std::nullopt, 5400000, true, false};

    struct Case {
        const char* name;
        Shape shape;
        std::optional<Rect> expected;
    };
    // Traced: body at 13 finds the frameless layout slot at 13, so the master's body at 21
    // supplies the frame; body at 5 skips the grouped layout slot and falls back by type to obj at
    // 11; dt at 10 has no layout slot and is matched straight against the master.
    std::vector<Case> cases;
    cases.push_back({"ctrTitle without transform", placeholder("ctrTitle", std::nullopt), frame(10)});
    cases.push_back({"own frame wins", placeholder("title", std::nullopt, frame(1)), frame(1)});
    cases.push_back({"untyped idx 1", placeholder(std::nullopt, 1), frame(11)});
    cases.push_back({"frameless layout slot falls to the master", placeholder("body", 13), frame(21)});
    cases.push_back({"no layout slot: master by own placeholder", placeholder("dt", 10), frame(22)});
    cases.push_back({"grouped layout shapes are not candidates", placeholder("body", 5), frame(11)});
    cases.push_back({"no counterpart anywhere", placeholder("ftr", std::nullopt), std::nullopt});
    cases.push_back({"not a placeholder", text_shape(std::nullopt), std::nullopt});
    // Picture placeholders are candidates too, and a picture on the slide takes the layout
    // picture's frame.
    cases.push_back({"picture placeholder",
                     Shape{PictureShape{std::nullopt, Placeholder{"pic", 2}, "rId2", "image1.png", 3, {}, {}}},
                     frame(12)});
    for (const Case& c : cases) {
        // Each case replaces only the slide's shapes, so the layout and master stay the same
        // across cases.
        deck.slide.shapes = {c.shape};
        EXPECT_EQ(frame_of(deck.resolve().shapes.at(0)), c.expected) << c.name;
    }

    // Only the frame is inherited: rotation and flips stay the shape's own.
    deck.slide.shapes = {text_shape(Placeholder{"title", std::nullopt}, rotated_without_frame)};
    const ResolvedSlide rotated = deck.resolve();
    const Transform& transform = shape_as<ResolvedTextShape>(rotated, 0).transform;
    EXPECT_EQ(transform.frame, frame(10));
    EXPECT_EQ(transform.rotation, 5400000);
    EXPECT_TRUE(transform.flip_h);

    // A placeholder inside a slide group is matched like a top-level one.
    deck.slide.shapes = {Shape{GroupShape{Transform{}, {placeholder("ctrTitle", std::nullopt)}}}};
    const ResolvedSlide grouped = deck.resolve();
    const ResolvedGroup& group = shape_as<ResolvedGroup>(grouped, 0);
    ASSERT_EQ(group.children.size(), 1U);
    EXPECT_EQ(frame_of(group.children[0]), frame(10));
}

// Runs twice: once with the slide naming an unknown layout, so neither layout, master nor theme
// can be reached, and once with the master naming an unknown theme.
TEST(ResolveSlide, MissingLevelsContributeNothing) {
    for (const bool layout_missing : {true, false}) {
        Deck deck;
        deck.layout().shapes = {placeholder("title", std::nullopt, frame(10))};
        deck.master().shapes = {placeholder("body", std::nullopt, frame(21))};
        deck.master().background = FillBackground{SolidFill{rgb(9, 9, 9)}};
        if (layout_missing) {
            // The slide still names the master, but only the layout's link counts.
            deck.slide.layout_name = "slideLayout9.xml";
            deck.slide.master_name = kMaster;
        } else {
            // Here layout and master stay, so frames and the master's background still resolve and
            // only theme lookups fail.
            deck.master().theme_name = "theme9.xml";
        }
        RunProperties minor_latin;
        minor_latin.latin = "+mn-lt";
        minor_latin.color = scheme("accent1");
        // A minor-font reference and a scheme colour both need a theme, and neither pass has one
        // to reach.
        const TextBody body = body_of({paragraph(0, {run("x", minor_latin)})});
        deck.slide.shapes = {placeholder("title", std::nullopt), placeholder("title", std::nullopt, frame(1)),
                             placeholder("body", std::nullopt, std::nullopt, body)};
        const ResolvedSlide resolved = deck.resolve();
        const char* name = layout_missing ? "missing layout" : "missing theme";

        // The frameless title inherits a frame only when the layout exists; the title with its own
        // frame keeps it either way.
        EXPECT_EQ(frame_of(resolved.shapes[0]), layout_missing ? std::nullopt : std::optional(frame(10))) << name;
        EXPECT_EQ(frame_of(resolved.shapes[1]), frame(1)) << name;
        EXPECT_EQ(frame_of(resolved.shapes[2]), layout_missing ? std::nullopt : std::optional(frame(21))) << name;
        const ResolvedRun& text = first_run(shape_as<ResolvedTextShape>(resolved, 2).body);
        // An unresolved theme font leaves the face empty instead of keeping "+mn-lt".
        EXPECT_EQ(text.latin, std::nullopt) << name;
        // A scheme colour with no theme resolves to opaque black rather than to no colour.
        EXPECT_EQ(text.color, opaque(0, 0, 0)) << name;
        // The master's solid RGB background needs no theme, so it appears whenever the master is
        // reachable.
        EXPECT_EQ(std::holds_alternative<SolidBackground>(resolved.background), !layout_missing) << name;
    }
}

// Renders a resolved background as one comparable string; gradient stop positions arrive as
// fractions, so a stored 50000 prints as 0.5.
std::string describe(const ResolvedBackground& background) {
    std::ostringstream out;
    if (const auto* solid = std::get_if<SolidBackground>(&background)) {
        out << "solid " << int(solid->color.r) << ' ' << int(solid->color.g) << ' ' << int(solid->color.b);
    } else if (const auto* gradient = std::get_if<GradientBackground>(&background)) {
        out << "gradient";
        for (const ResolvedStop& stop : gradient->gradient.stops) {
            out << ' ' << stop.position << ':' << int(stop.color.r) << ',' << int(stop.color.g) << ','
                << int(stop.color.b);
        }
    } else if (const auto* pattern = std::get_if<PatternBackground>(&background)) {
        out << "pattern " << pattern->pattern.preset;
    } else if (const auto* picture = std::get_if<PictureBackgroundRef>(&background)) {
        out << "picture " << picture->fill.media_name;
    } else {
        out << "none";
    }
    return out.str();
}

// The first level among slide, layout and master that sets anything decides. NoBackground, a
// picture background without media and a reference without colour all give "none" instead of
// falling through to a solid fill further down. A blip used as a plain fill gives no colour, and a
// gradient with no stops draws nothing.
TEST(ResolveSlide, BackgroundChain) {
    const Background layout_solid = FillBackground{SolidFill{rgb(1, 2, 3)}};
    struct Case {
        const char* name;
        Background slide;
        Background layout;
        Background master;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing set anywhere", BackgroundNotSet{}, BackgroundNotSet{}, BackgroundNotSet{}, "none"},
        {"layout inherited", BackgroundNotSet{}, layout_solid, BackgroundNotSet{}, "solid 1 2 3"},
        {"slide's own wins", FillBackground{SolidFill{scheme("accent2")}}, layout_solid, BackgroundNotSet{},
         "solid 40 50 60"},
        {"no background stops the chain", NoBackground{}, layout_solid, BackgroundNotSet{}, "none"},
        {"master gradient", BackgroundNotSet{}, BackgroundNotSet{},
         FillBackground{GradientFill{.stops = {{0, scheme("accent1")}, {50000, rgb(9, 9, 9)}}}},
         "gradient 0:10,20,30 0.5:9,9,9"},
        {"pattern", FillBackground{PatternFill{"smGrid"}}, layout_solid, BackgroundNotSet{}, "pattern smGrid"},
        {"gradient without stops", FillBackground{GradientFill{}}, layout_solid, BackgroundNotSet{}, "none"},
        {"picture fill is not a colour", FillBackground{BlipFill{"rId1"}}, layout_solid, BackgroundNotSet{}, "none"},
        {"picture", PictureBackground{BlipFill{.media_name = "image3.png"}}, layout_solid, BackgroundNotSet{},
         "picture image3.png"},
        {"picture without media", BackgroundNotSet{}, PictureBackground{}, layout_solid, "none"},
        {"reference in its own colour", BackgroundNotSet{}, BackgroundNotSet{},
         ReferenceBackground{1001, scheme("bg1")}, "solid 250 250 250"},
        {"reference without colour", ReferenceBackground{1001, std::nullopt}, layout_solid, BackgroundNotSet{},
         "none"},
    };
    // A reference background draws in its own colour, so bg1 through the default map gives lt1,
    // 250 250 250, and the slide's accent2 gives 40 50 60.
    for (const Case& c : cases) {
        Deck deck;
        deck.slide.background = c.slide;
        deck.layout().background = c.layout;
        deck.master().background = c.master;
        EXPECT_EQ(describe(deck.resolve().background), c.expected) << c.name;
    }
}

// The master's background is bg1, so its resolved colour shows which map applied: a slide override
// beats a layout override, which beats the master's clrMap, and with none bg1 maps to lt1.
TEST(ResolveSlide, ColourMapPrecedence) {
    const auto map_bg1 = [](std::string slot) {
        ColorMap map;
        map.bg1 = std::move(slot);
        return map;
    };
    struct Case {
        const char* name;
        std::optional<ColorMap> slide;
        std::optional<ColorMap> layout;
        std::optional<ColorMap> master;
        ResolvedColor expected;
    };
    const Case cases[] = {
        {"slide override", map_bg1("accent1"), map_bg1("accent2"), map_bg1("accent3"), kAccent1},
        {"layout override", std::nullopt, map_bg1("accent2"), map_bg1("accent3"), kAccent2},
        {"master map", std::nullopt, std::nullopt, map_bg1("accent3"), kAccent3},
        {"default map", std::nullopt, std::nullopt, std::nullopt, kLt1},
    };
    for (const Case& c : cases) {
        Deck deck;
        deck.slide.color_map_override = c.slide;
        deck.layout().color_map_override = c.layout;
        deck.master().color_map = c.master;
        deck.master().background = FillBackground{SolidFill{scheme("bg1")}};
        const ResolvedSlide resolved = deck.resolve();
        EXPECT_EQ(std::get<SolidBackground>(resolved.background).color, c.expected) << c.name;
    }
}

// The master body placeholder sets anchor, left inset, vertical text, autofit, two columns and
// their spacing; the layout slot adds no wrap and a top inset.
TEST(ResolveSlide, BodyPropertiesMergeAndDefaults) {
    BodyProperties master_body;
    master_body.anchor = "ctr";
    master_body.inset_left = 1000;
    master_body.vert = "vert270";
    master_body.autofit = NormAutofit{62500, std::nullopt};
    master_body.columns = 2;
    master_body.column_spacing = 91440;
    BodyProperties layout_body;
    layout_body.wrap = false;
    layout_body.inset_top = 2000;

    BodyProperties overriding;
    overriding.inset_left = 3000;
    overriding.anchor = "b";
    overriding.vert = "horz";
    overriding.autofit = ShapeAutofit{};
    overriding.rotation = -5400000;
    // Values with special handling: anchor "dist", zero columns and a negative column spacing.
    BodyProperties odd_values;
    odd_values.anchor = "dist";
    odd_values.wrap = true;
    odd_values.vert = "eaVert";
    odd_values.columns = 0;  // means one
    odd_values.column_spacing = -5;

    // Rotation, columns and spacing default to what a text box gets, so only the placeholder cases
    // set them.
    struct Case {
        const char* name;
        bool is_placeholder;
        BodyProperties own;
        ResolvedBody expected;
        std::int32_t rotation = 0;
        std::int32_t columns = 1;
        std::int64_t column_spacing = 0;
    };
    const auto expected = [](std::int64_t left, std::int64_t top, TextAnchor anchor, bool wrap, VerticalText vertical,
                             Autofit autofit) {
        ResolvedBody body;
        body.inset_left = left;
        body.inset_top = top;
        body.anchor = anchor;
        body.wrap = wrap;
        body.vertical = vertical;
        body.autofit = autofit;
        return body;
    };
    // An empty own set on the placeholder gathers master then layout: left 1000 from the master,
    // top 2000 and no wrap from the layout, ctr as Middle. Own values then win one field at a time
    // while unset fields stay inherited, so two columns and 91440 spacing survive. A text box has
    // no counterparts and gets only defaults; "dist" reads as Top, zero columns as one and the
    // negative spacing as 0.
    const Case cases[] = {
        {"inherits master then layout", true, {},
         expected(1000, 2000, TextAnchor::Middle, false, VerticalText::Vertical270, NormAutofit{62500, std::nullopt}),
         0, 2, 91440},
        {"own settings win", true, overriding,
         expected(3000, 2000, TextAnchor::Bottom, false, VerticalText::Horizontal, ShapeAutofit{}), -5400000, 2,
         91440},
        {"text box gets only defaults", false, {},
         expected(91440, 45720, TextAnchor::Top, true, VerticalText::Horizontal, AutofitUnset{})},
        {"other anchors are top", false, odd_values,
         expected(91440, 45720, TextAnchor::Top, true, VerticalText::EastAsianVertical, AutofitUnset{})},
    };
    for (const Case& c : cases) {
        Deck deck;
        TextBody master_text;
        master_text.body_properties = master_body;
        TextBody layout_text;
        layout_text.body_properties = layout_body;
        deck.master().shapes = {placeholder("body", std::nullopt, frame(1), master_text)};
        deck.layout().shapes = {placeholder("obj", 1, frame(2), layout_text)};
        TextBody own;
        own.body_properties = c.own;
        // A placeholder with no type and idx 1 finds the layout's obj, whose master counterpart by
        // type is the body.
        deck.slide.shapes = {text_shape(c.is_placeholder ? std::optional(Placeholder{std::nullopt, 1}) : std::nullopt,
                                        std::nullopt, own)};
        const ResolvedSlide resolved = deck.resolve();
        const ResolvedBody& body = shape_as<ResolvedTextShape>(resolved, 0).body;
        EXPECT_EQ(body.inset_left, c.expected.inset_left) << c.name;
        EXPECT_EQ(body.inset_top, c.expected.inset_top) << c.name;
        // Right and bottom insets are set nowhere, so they always show the defaults.
        EXPECT_EQ(body.inset_right, 91440) << c.name;
        EXPECT_EQ(body.inset_bottom, 45720) << c.name;
        EXPECT_EQ(body.anchor, c.expected.anchor) << c.name;
        EXPECT_FALSE(body.anchor_ctr) << c.name;
        EXPECT_EQ(body.wrap, c.expected.wrap) << c.name;
        EXPECT_EQ(body.vertical, c.expected.vertical) << c.name;
        EXPECT_EQ(body.autofit, c.expected.autofit) << c.name;
        EXPECT_EQ(body.rotation, c.rotation) << c.name;
        EXPECT_EQ(body.columns, c.columns) << c.name;
        EXPECT_EQ(body.column_spacing, c.column_spacing) << c.name;
    }
}

// List styles stack from the master's body text style through the master placeholder's lstStyle,
// the layout placeholder's and the slide shape's own, then the paragraph's defRPr and finally the
// run; each later layer overrides only what it sets.
TEST(ResolveSlide, PlaceholderListStyleChain) {
    Deck deck;
    RunProperties master_level2 = sized(28);
    master_level2.bold = true;
    ParagraphProperties centred;
    centred.align = "ctr";
    deck.text_styles().body.levels[0] = level_with(sized(32));
    deck.text_styles().body.levels[1] = level_with(master_level2);
    deck.text_styles().body.levels[8] = level_with(sized(10));
    RunProperties major_title = sized(44);
    major_title.latin = "+mj-lt";
    deck.text_styles().title.levels[0] = level_with(major_title);
    // The other style is set to 99 points so that any use of it by a placeholder would show.
    deck.text_styles().other.levels[1] = level_with(sized(99));
    deck.text_styles().other.levels[0] = level_with(sized(99));

    ListStyle master_own;  // the master placeholder's lstStyle
    RunProperties italic;
    italic.italic = true;
    master_own.levels[1] = level_with(italic);
    // Level one is centred and right to left, which the third paragraph inherits.
    master_own.levels[0] = centred;
    master_own.levels[0]->rtl = true;
    ListStyle layout_own;
    RunProperties layout_level2;
    layout_level2.bold = false;
    layout_level2.color = scheme("accent2");
    layout_own.levels[1] = level_with(layout_level2);
    ListStyle slide_own;
    RunProperties underlined;
    underlined.underline = true;
    slide_own.levels[1] = level_with(underlined);

    // The slide placeholder at idx 1 matches the layout's obj, which matches this master body by
    // type, so all three list styles apply.
    deck.master().shapes = {placeholder("title", std::nullopt, frame(1)),
                            placeholder("body", std::nullopt, frame(2), body_of({}, master_own))};
    deck.layout().shapes = {placeholder("obj", 1, frame(3), body_of({}, layout_own))};

    // Level 2 with its own defRPr of 20 points and right to left; its second run sets 12 points
    // itself.
    Paragraph own_default = paragraph(1, {run("a"), run("b", sized(12))});
    own_default.properties = level_with(sized(20));
    own_default.properties->rtl = true;
    // The paragraph's own align "r" sits beside properties saying "just"; the own align wins.
    Paragraph aligned = paragraph(0, {run("c")});
    aligned.align = "r";
    aligned.properties = centred;
    aligned.properties->align = "just";
    aligned.properties->rtl = false;
    // Paragraph levels in order are 1, 1, 0, 12 and 0.
    deck.slide.shapes = {
        placeholder(std::nullopt, 1, std::nullopt,
                    body_of({paragraph(1, {run("level 2")}), own_default, paragraph(0, {run("level 1")}),
                             paragraph(12, {run("deep")}), aligned},
                            slide_own)),
        placeholder("ctrTitle", std::nullopt, std::nullopt, body_of({paragraph(0, {run("title")})})),
    };
    const ResolvedSlide resolved = deck.resolve();
    const ResolvedBody& body = shape_as<ResolvedTextShape>(resolved, 0).body;
    ASSERT_EQ(body.paragraphs.size(), 5U);

    // Level 2 takes 28 points and bold from the master text style, italic from the master
    // placeholder, then not bold and accent2 from the layout, and underline from the slide's own
    // list style.
    const ResolvedRun& level2 = first_run(body, 0);
    EXPECT_EQ(level2.size_pt, 28.0F) << "master body style, second level";
    EXPECT_TRUE(level2.italic) << "master placeholder's list style";
    EXPECT_FALSE(level2.bold) << "layout list style overrides the master text style";
    EXPECT_EQ(level2.color, kAccent2);
    EXPECT_EQ(level2.underline, UnderlineStyle::Single) << "slide shape's own list style";

    EXPECT_EQ(first_run(body, 1).size_pt, 20.0F) << "paragraph's own defRPr";
    EXPECT_EQ(body.paragraphs[1].runs.at(1).size_pt, 12.0F) << "run's own size last";
    EXPECT_EQ(first_run(body, 2).size_pt, 32.0F);
    EXPECT_EQ(body.paragraphs[2].align, TextAlign::Center);
    EXPECT_TRUE(body.paragraphs[2].rtl) << "direction comes down the list styles like the alignment";
    EXPECT_FALSE(body.paragraphs[0].rtl);
    EXPECT_EQ(body.paragraphs[0].align, TextAlign::Left);
    EXPECT_TRUE(body.paragraphs[1].rtl);
    EXPECT_EQ(body.paragraphs[1].align, TextAlign::Right) << "right to left without an alignment: right";
    EXPECT_FALSE(body.paragraphs[4].rtl) << "the paragraph's own direction wins";
    EXPECT_EQ(first_run(body, 3).size_pt, 10.0F) << "levels above 8 use the ninth entry";
    EXPECT_EQ(body.paragraphs[3].level, 12);
    EXPECT_EQ(body.paragraphs[4].align, TextAlign::Right) << "the paragraph's own align wins";

    // ctrTitle uses the title text style, and its "+mj-lt" resolves to the theme's major face.
    const ResolvedRun& title = first_run(shape_as<ResolvedTextShape>(resolved, 1).body);
    EXPECT_EQ(title.size_pt, 44.0F);
    EXPECT_EQ(title.latin, "Major Serif");
}

// Text boxes read the master's other style and then the presentation's default text style, whose
// defPPr sits under every level; the placeholder reads neither.
TEST(ResolveSlide, TextBoxTakesOtherStyleThenPresentationDefault) {
    Deck deck;
    RunProperties other = sized(18);
    other.bold = true;
    other.latin = "Other Face";
    deck.text_styles().other.levels[0] = level_with(other);
    deck.text_styles().body.levels[0] = level_with(sized(40));
    ListStyle presentation;
    RunProperties base;
    base.ea = "Default EA";
    presentation.default_level = level_with(base);
    presentation.levels[0] = level_with(sized(20));
    deck.context.default_text_style = presentation;

    ListStyle own;
    own.levels[0] = level_with(sized(24));
    deck.slide.shapes = {
        text_shape(std::nullopt, std::nullopt, body_of({paragraph(0, {run("plain")})})),
        text_shape(std::nullopt, std::nullopt, body_of({paragraph(0, {run("own")})}, own)),
        placeholder("body", std::nullopt, std::nullopt, body_of({paragraph(0, {run("placeholder")})})),
    };
    const ResolvedSlide resolved = deck.resolve();

    const ResolvedRun& plain = first_run(shape_as<ResolvedTextShape>(resolved, 0).body);
    // Level one of the presentation default, 20 points, overrides the other style's 18, while bold
    // and the latin face, which that default leaves unset, stay from the other style.
    EXPECT_EQ(plain.size_pt, 20.0F) << "the presentation default overrides the other style";
    EXPECT_TRUE(plain.bold);
    EXPECT_EQ(plain.latin, "Other Face");
    EXPECT_EQ(plain.ea, "Default EA") << "defPPr underlies every level";
    // The shape's own lstStyle sits above both.
    EXPECT_EQ(first_run(shape_as<ResolvedTextShape>(resolved, 1).body).size_pt, 24.0F);

    const ResolvedRun& in_placeholder = first_run(shape_as<ResolvedTextShape>(resolved, 2).body);
    EXPECT_EQ(in_placeholder.size_pt, 40.0F);
    EXPECT_EQ(in_placeholder.ea, std::nullopt) << "placeholders skip the presentation default";
    EXPECT_FALSE(in_placeholder.bold);
}

// A run face starting with "+" names a theme font slot and resolves only when a theme has a face
// there; otherwise it is dropped. The shape's fontRef fills in faces the run leaves unresolved,
// "none" fills in nothing, and an own face such as Arial beats it.
TEST(ResolveSlide, TypefacesAndFontReferences) {
    struct Case {
        const char* name;
        std::optional<std::string> latin;
        std::optional<std::string> font_ref;
        bool with_theme;
        std::optional<std::string> expected_latin;
        std::optional<std::string> expected_ea;
    };
    const Case cases[] = {
        {"+mn-lt", "+mn-lt", std::nullopt, true, "Minor Sans", std::nullopt},
        {"+mn-lt without theme", "+mn-lt", std::nullopt, false, std::nullopt, std::nullopt},
        {"unknown reference", "+xx-lt", std::nullopt, true, std::nullopt, std::nullopt},
        {"fontRef minor", std::nullopt, "minor", true, "Minor Sans", "Minor EA"},
        {"fontRef major", std::nullopt, "major", true, "Major Serif", std::nullopt},
        {"unresolved reference falls to fontRef", "+mj-ea", "major", true, "Major Serif", std::nullopt},
        {"own face beats fontRef", "Arial", "minor", true, "Arial", "Minor EA"},
        {"fontRef without theme", std::nullopt, "minor", false, std::nullopt, std::nullopt},
        {"fontRef none", std::nullopt, "none", true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Deck deck;
        // Clearing the themes leaves the master naming a theme that no longer exists.
        if (!c.with_theme) deck.context.themes.clear();
        RunProperties properties;
        properties.latin = c.latin;
        AutoShape shape;
        shape.geometry.preset = "rect";
        // StyleRefs holds line, fill, effect and font references in that order; only the font
        // reference is set here.
        if (c.font_ref) shape.style_refs = StyleRefs{{}, {}, {}, FontRef{*c.font_ref, std::nullopt}};
        shape.text_body = body_of({paragraph(0, {run("x", properties)})});
        deck.slide.shapes = {Shape{shape}};
        const ResolvedSlide resolved = deck.resolve();
        const ResolvedRun& text = first_run(*shape_as<ResolvedAutoShape>(resolved, 0).body);
        EXPECT_EQ(text.latin, c.expected_latin) << c.name;
        EXPECT_EQ(text.ea, c.expected_ea) << c.name;
    }
}

// The run's own colour beats the fontRef colour, phClr takes the fontRef colour, and with neither
// the run has no colour; tx1 passes through the default map to dk1.
TEST(ResolveSlide, RunColours) {
    struct Case {
        const char* name;
        std::optional<Color> own;
        std::optional<Color> font_ref;
        std::optional<ResolvedColor> expected;
    };
    const Case cases[] = {
        {"scheme colour through the map", scheme("tx1"), std::nullopt, kDk1},
        {"own colour beats fontRef", rgb(7, 8, 9), scheme("accent1"), opaque(7, 8, 9)},
        {"fontRef colour when the run has none", std::nullopt, scheme("accent1"), kAccent1},
        {"phClr takes the fontRef colour", scheme("phClr"), scheme("accent2"), kAccent2},
        {"no colour at all", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Deck deck;
        RunProperties properties;
        properties.color = c.own;
        AutoShape shape;
        // The font reference is always minor here; only its colour changes between cases.
        shape.style_refs = StyleRefs{{}, {}, {}, FontRef{"minor", c.font_ref}};
        shape.text_body = body_of({paragraph(0, {run("x", properties)})});
        deck.slide.shapes = {Shape{shape}};
        const ResolvedSlide resolved = deck.resolve();
        EXPECT_EQ(first_run(*shape_as<ResolvedAutoShape>(resolved, 0).body).color, c.expected) << c.name;
    }
}

// The fontRef colour ranks above colours inherited from the master's other style but below the
// shape's own list style.
TEST(ResolveSlide, StyleTextColourStandsAboveInheritedListStyles) {
    RunProperties inherited;
    inherited.color = scheme("tx1");
    RunProperties own_style;
    own_style.color = scheme("accent2");
    struct Case {
        const char* name;
        bool own_list_style;
        std::optional<ResolvedColor> expected;
    };
    const Case cases[] = {
        {"over the master's other style", false, kAccent1},
        {"under the shape's own list style", true, kAccent2},
    };
    for (const Case& c : cases) {
        Deck deck;
        deck.text_styles().other.levels[0] = level_with(inherited);
        AutoShape shape;
        shape.style_refs = StyleRefs{{}, {}, {}, FontRef{"minor", scheme("accent1")}};
        ListStyle own;
        own.levels[0] = level_with(own_style);
        shape.text_body = body_of({paragraph(0, {run("x")})}, c.own_list_style ? std::optional(own) : std::nullopt);
        deck.slide.shapes = {Shape{shape}};
        const ResolvedSlide resolved = deck.resolve();
        EXPECT_EQ(first_run(*shape_as<ResolvedAutoShape>(resolved, 0).body).color, c.expected) << c.name;
    }
}

// The layout's AutoShape placeholder at idx 1 carries a frame, a solid fill and a dashed line for
// a slide placeholder to inherit.
TEST(ResolveSlide, FillLineAndGeometryAreOwnOrInheritedOrFromStyle) {
    Deck deck;
    AutoShape layout_shape;
    layout_shape.placeholder = Placeholder{"body", 1};
    layout_shape.transform = Transform{frame(3), std::nullopt};
    layout_shape.fill = SolidFill{rgb(1, 2, 3)};
    layout_shape.line = Line{12700, "dash", rgb(1, 2, 3)};
    deck.layout().shapes = {Shape{layout_shape}};

    AutoShape styled;
    // idx 1 picks the first theme fill and line style; both use phClr, so the references' colours,
    // accent1 for the fill and accent2 for the line, take its place, with the theme line's 9525
    // width.
    styled.style_refs = StyleRefs{StyleRef{1, scheme("accent2")}, StyleRef{1, scheme("accent1")}, {}, {}};
    // Own fill and line replace the styled ones even though the style references remain.
    AutoShape own = styled;
    own.fill = NoFill{};
    own.line = Line{25400, "dot", rgb(4, 5, 6)};
    AutoShape inheriting;
    inheriting.placeholder = Placeholder{"body", 1};
    ConnectorShape connector;
    connector.style_refs = styled.style_refs;
    deck.slide.shapes = {Shape{styled}, Shape{own}, Shape{inheriting}, Shape{connector}};
    const ResolvedSlide resolved = deck.resolve();

    const ResolvedAutoShape& from_style = shape_as<ResolvedAutoShape>(resolved, 0);
    EXPECT_EQ(from_style.fill, ResolvedFill{SolidColor{kAccent1}});
    // A line style without a dash resolves as Solid.
    EXPECT_EQ(from_style.line, (ResolvedLine{9525, LineDash::Solid, kAccent2}));
    const ResolvedAutoShape& with_own = shape_as<ResolvedAutoShape>(resolved, 1);
    EXPECT_EQ(with_own.fill, ResolvedFill{NoColor{}});
    EXPECT_EQ(with_own.line, (ResolvedLine{25400, LineDash::Dot, opaque(4, 5, 6)}));
    const ResolvedAutoShape& placeholder_shape = shape_as<ResolvedAutoShape>(resolved, 2);
    EXPECT_EQ(placeholder_shape.transform.frame, frame(3)) << "the frame is inherited";
    EXPECT_EQ(placeholder_shape.fill, ResolvedFill{SolidColor{opaque(1, 2, 3)}}) << "and so is the fill";
    EXPECT_EQ(placeholder_shape.line, (ResolvedLine{12700, LineDash::Dash, opaque(1, 2, 3)})) << "and the line";
    // Neither the slide shape nor its counterpart has a text body, so none is resolved.
    EXPECT_FALSE(placeholder_shape.body.has_value());
    const ResolvedConnector& line = shape_as<ResolvedConnector>(resolved, 3);
    // Connectors take their line from lnRef just as auto shapes do.
    EXPECT_EQ(line.line, (ResolvedLine{9525, LineDash::Solid, kAccent2}));
}

// Blip settings carry into a ResolvedPictureFill with scale and opacity turned into fractions and
// duotone colours resolved; a picture shape can take geometry and a style line, and grpFill
// reaches through nested groups.
TEST(ResolveSlide, PictureFillsCutPicturesAndGroupFills) {
    Deck deck;
    BlipFill blip;
    blip.rel_id = "rId2";
    blip.media_name = "image1.png";
    blip.tile = true;
    blip.tile_sx = 50000;
    blip.tile_tx = 12700;
    blip.alpha_mod_fix = 25000;
    blip.tone.grayscale = true;
    blip.tone.duotone = std::array<Color, 2>{scheme("accent2"), rgb(255, 255, 255)};
    blip.tile_align = RectAlign::Bottom;
    blip.tile_flip = TileFlip::Y;
    blip.rot_with_shape = false;
    AutoShape pictured;
    pictured.fill = blip;
    AutoShape unresolved;
    // Only a relationship id, with no media name.
    unresolved.fill = BlipFill{"rId9"};

    // A picture with ellipse geometry and only a line reference.
    PictureShape cut;
    cut.media_name = "image1.png";
    cut.geometry.preset = "ellipse";
    cut.style_refs = StyleRefs{StyleRef{1, scheme("accent2")}, {}, {}, {}};

    // grpFill asks for the nearest enclosing group's fill.
    AutoShape takes_group;
    takes_group.fill = GroupFill{};
    GroupShape inner;  // its own grpFill passes the outer group's fill on
    inner.fill = GroupFill{};
    inner.children = {Shape{takes_group}};
    GroupShape outer;
    outer.fill = SolidFill{rgb(7, 8, 9)};
    outer.children = {Shape{inner}, Shape{takes_group}};
    GroupShape unfilled;
    unfilled.children = {Shape{takes_group}};
    // Order: picture-filled shape, unresolved blip, cut picture, outer group, unfilled group, bare
    // grpFill shape.
    deck.slide.shapes = {Shape{pictured}, Shape{unresolved}, Shape{cut}, Shape{outer}, Shape{unfilled},
                         Shape{takes_group}};
    const ResolvedSlide resolved = deck.resolve();

    ResolvedPictureFill expected{"image1.png"};
    expected.tile = true;
    // tile_sx 50000 becomes a scale of 0.5 and alpha_mod_fix 25000 an opacity of 0.25, while the
    // 12700 offset is kept unscaled.
    expected.tile_scale_x = 0.5;
    expected.tile_offset_x = 12700;
    expected.opacity = 0.25f;
    expected.tone.grayscale = true;
    expected.tone.duotone = std::array<ResolvedColor, 2>{kAccent2, opaque(255, 255, 255)};
    expected.tile_align = RectAlign::Bottom;
    expected.tile_flip = TileFlip::Y;
    expected.rot_with_shape = false;
    EXPECT_EQ(shape_as<ResolvedAutoShape>(resolved, 0).fill, ResolvedFill{expected});
    EXPECT_EQ(shape_as<ResolvedAutoShape>(resolved, 1).fill, ResolvedFill{NoColor{}}) << "no media, no picture";

    const auto& picture = shape_as<ResolvedPicture>(resolved, 2);
    EXPECT_EQ(picture.geometry.preset, "ellipse");
    EXPECT_EQ(picture.line, (ResolvedLine{9525, LineDash::Solid, kAccent2})) << "the line comes from the style";

    // The inner group's GroupFill passes the outer group's solid fill down, so both the nested
    // child and the direct child get 7 8 9; a group with no fill, or no group at all, gives
    // NoColor.
    const ResolvedFill group_colour = SolidColor{opaque(7, 8, 9)};
    const auto& outer_group = shape_as<ResolvedGroup>(resolved, 3);
    const auto& inner_group = std::get<ResolvedGroup>(outer_group.children.at(0).value);
    EXPECT_EQ(std::get<ResolvedAutoShape>(inner_group.children.at(0).value).fill, group_colour);
    EXPECT_EQ(std::get<ResolvedAutoShape>(outer_group.children.at(1).value).fill, group_colour);
    const auto& unfilled_group = shape_as<ResolvedGroup>(resolved, 4);
    EXPECT_EQ(std::get<ResolvedAutoShape>(unfilled_group.children.at(0).value).fill, ResolvedFill{NoColor{}});
    EXPECT_EQ(shape_as<ResolvedAutoShape>(resolved, 5).fill, ResolvedFill{NoColor{}}) << "outside any group";
}

// effectRef indexes the theme's effect styles from 1: idx 2 is the outer shadow and idx 1 the
// empty list.
TEST(ResolveSlide, ShadowsComeFromTheShapeOrItsEffectReference) {
    Deck deck;
    deck.context.themes[kTheme].effect_styles = {
        EffectList{},
        EffectList{OuterShadow{38100, 25400, 5400000, scheme("phClr")}},
    };
    AutoShape referenced;
    referenced.fill = SolidFill{rgb(1, 2, 3)};
    // The reference's accent1 replaces the theme shadow's phClr.
    referenced.style_refs = StyleRefs{{}, {}, StyleRef{2, scheme("accent1")}, {}};
    AutoShape cleared = referenced;
    cleared.effects = EffectList{};  // an empty effectLst takes the style's away
    AutoShape own;
    own.fill = SolidFill{rgb(1, 2, 3)};
    // OuterShadow fields are blur, distance, direction and colour; direction 0 with distance 12700
    // becomes dx 12700.
    own.effects = EffectList{OuterShadow{0, 12700, 0, rgb(9, 9, 9)}};
    AutoShape plain_style = referenced;
    // idx 1 picks the empty effect list, so no shadow results.
    plain_style.style_refs->effect = StyleRef{1, std::nullopt};
    deck.slide.shapes = {Shape{referenced}, Shape{cleared}, Shape{own}, Shape{plain_style}};
    const ResolvedSlide resolved = deck.resolve();

    const auto& from_theme = shape_as<ResolvedAutoShape>(resolved, 0).shadow;
    ASSERT_TRUE(from_theme.has_value());
    EXPECT_EQ(from_theme->dx, 0);
    EXPECT_EQ(from_theme->dy, 25400);  // a quarter turn points down the page
    EXPECT_EQ(from_theme->blur, 38100);
    EXPECT_EQ(from_theme->color, kAccent1);
    EXPECT_FALSE(shape_as<ResolvedAutoShape>(resolved, 1).shadow.has_value());
    const auto& from_own = shape_as<ResolvedAutoShape>(resolved, 2).shadow;
    ASSERT_TRUE(from_own.has_value());
    EXPECT_EQ(from_own->dx, 12700);
    EXPECT_EQ(from_own->color, opaque(9, 9, 9));
    EXPECT_FALSE(shape_as<ResolvedAutoShape>(resolved, 3).shadow.has_value());
}

// Geometry, fill and line are looked up separately along slide, layout and master, each from the
// nearest level that sets it.
TEST(ResolveSlide, PlaceholderLookComesFromTheNearestCounterpartThatHasIt) {
    Deck deck;
    AutoShape master_body;
    master_body.placeholder = Placeholder{"body", 1};
    master_body.geometry.preset = "roundRect";
    master_body.fill = SolidFill{rgb(7, 7, 7)};
    master_body.line = Line{6350, std::nullopt, rgb(8, 8, 8)};
    deck.master().shapes = {Shape{master_body}};
    AutoShape layout_body;
    layout_body.placeholder = Placeholder{"body", 1};
    layout_body.fill = SolidFill{rgb(1, 2, 3)};
    deck.layout().shapes = {Shape{layout_body}};
    AutoShape own_line;
    own_line.placeholder = Placeholder{"body", 1};
    own_line.line = Line{25400, std::nullopt, rgb(4, 5, 6)};
    // A text box placeholder with painted counterparts draws as a shape.
    deck.slide.shapes = {Shape{own_line}, placeholder("body", 1, frame(5))};
    const ResolvedSlide resolved = deck.resolve();

    // Both slide shapes get roundRect from the master, since the layout sets no geometry, and the
    // layout's fill ahead of the master's.
    for (std::size_t i : {0U, 1U}) {
        const ResolvedAutoShape& shape = shape_as<ResolvedAutoShape>(resolved, i);
        EXPECT_EQ(shape.geometry.preset, "roundRect") << i;
        EXPECT_EQ(shape.fill, ResolvedFill{SolidColor{opaque(1, 2, 3)}}) << i << ": the layout's fill";
    }
    // The first keeps its own line; the second, which has none, takes the master's.
    EXPECT_EQ(shape_as<ResolvedAutoShape>(resolved, 0).line, (ResolvedLine{25400, LineDash::Solid, opaque(4, 5, 6)}));
    EXPECT_EQ(shape_as<ResolvedAutoShape>(resolved, 1).line, (ResolvedLine{6350, LineDash::Solid, opaque(8, 8, 8)}));

    // Without anything painted along the chain a text placeholder stays text.
    Deck plain;
    plain.slide.shapes = {placeholder("title", std::nullopt, frame(1))};
    EXPECT_TRUE(std::holds_alternative<ResolvedTextShape>(plain.resolve().shapes.at(0).value));
}

// Visible non-placeholder shapes on the master and the layout become separate layers, master
// first; showMasterSp false on the slide removes both, and on the layout only the master's.
TEST(ResolveSlide, TemplateArtworkLayers) {
    // Each band is a filled, visible, non-placeholder shape at its own position, so each counts as
    // artwork.
    const auto band = [](std::int64_t x) {
        AutoShape shape;
        shape.transform = Transform{Rect{x, 0, 10, 10}, std::nullopt};
        shape.fill = SolidFill{rgb(1, 1, 1)};
        return Shape{shape};
    };
    // A copy of a band marked hidden.
    Shape hidden = band(9);
    hidden.hidden = true;
    struct Case {
        const char* name;
        std::optional<bool> slide_shows, layout_shows;
        std::vector<std::string> expected;  // the layers' keys, by part
    };
    const Case cases[] = {
        {"master then layout", std::nullopt, std::nullopt, {"master", "layout"}},
        {"the slide hides both", false, std::nullopt, {}},
        {"the layout hides the master's", std::nullopt, false, {"layout"}},
        {"shown explicitly", true, true, {"master", "layout"}},
    };
    for (const Case& c : cases) {
        Deck deck;
        // Placeholders and hidden shapes are never artwork.
        deck.master().shapes = {placeholder("title", std::nullopt, frame(0)), band(1), hidden};
        deck.layout().shapes = {band(2), placeholder("body", 1, frame(1))};
        deck.layout().show_master_shapes = c.layout_shows;
        deck.slide.show_master_shapes = c.slide_shows;
        const ResolvedSlide resolved = deck.resolve();
        std::vector<std::string> parts;
        for (const ResolvedLayer& layer : resolved.layers) {
            // A layer key begins with the part it comes from, up to the first colon.
            parts.push_back(layer.key.substr(0, layer.key.find(':')));
            // Every layer holds exactly its one band, which shows that the placeholders and the
            // hidden band were left out.
            ASSERT_EQ(layer.shapes.size(), 1U) << c.name;
        }
        EXPECT_EQ(parts, c.expected) << c.name;
    }

    // Slides share a layer's drawing unless it prints their number.
    Deck deck;
    deck.master().shapes = {band(1)};
    // With nothing slide-specific, slides 0 and 1 get the same key, so one drawn layer can serve
    // both.
    EXPECT_EQ(deck.resolve(0).layers.at(0).key, deck.resolve(1).layers.at(0).key);
    // A slide-number field makes the master layer depend on the slide, so its key changes with the
    // index.
    deckforge::Run number = run("1");
    number.kind = RunKind::Field;
    number.field_type = "slidenum";
    deck.master().shapes.push_back(
        text_shape(std::nullopt, Transform{frame(2), std::nullopt}, body_of({paragraph(0, {number})})));
    EXPECT_NE(deck.resolve(0).layers.at(0).key, deck.resolve(1).layers.at(0).key);

    // A layer the caller already holds comes back by its key alone.
    const std::string key = deck.resolve(0).layers.at(0).key;
    // The predicate is asked about each layer's key; answering true returns that layer with its
    // key and no shapes.
    const ResolvedSlide again =
        resolve_slide(deck.context, deck.slide, 0, [&](std::string_view drawn) { return drawn == key; });
    ASSERT_EQ(again.layers.size(), 1U);
    EXPECT_EQ(again.layers[0].key, key);
    EXPECT_TRUE(again.layers[0].shapes.empty());
}

// Table text is styled like a text box: 14 points and the minor face from the other style, then
// bold from the presentation default.
TEST(ResolveSlide, TableCells) {
    Deck deck;
    RunProperties other = sized(14);
    other.latin = "+mn-lt";
    deck.text_styles().other.levels[0] = level_with(other);
    ListStyle presentation;
    RunProperties bold;
    bold.bold = true;
    presentation.levels[0] = level_with(bold);
    deck.context.default_text_style = presentation;

    TableCell plain;
    plain.paragraphs = {paragraph(0, {run("cell")})};
    TableCell styled;
    styled.col_span = 2;
    styled.margin_left = 0;
    styled.margin_bottom = 100;
    styled.anchor = "ctr";
    styled.fill = SolidFill{scheme("accent1")};
    styled.border_left = Line{};  // written without colour or width
    styled.border_top = Line{12700, "dash", scheme("accent2")};
    styled.border_bottom = Line{12700, std::nullopt, std::nullopt, true};  // <a:noFill/>: no border
    TableCell covered;
    covered.merged = true;
    covered.anchor = "b";

    TableShape table;
    table.transform = Transform{frame(5), std::nullopt};
    table.table.col_widths = {100, 200, 300};
    table.table.style_id = "{00000000-0000-0000-0000-000000000000}";  // known nowhere: no style applies
    // One row 400 high: a plain cell, a cell spanning two columns with its own settings, and the
    // merged cell it covers.
    table.table.rows = {TableRow{400, {plain, styled, covered}}};
    deck.slide.shapes = {Shape{table}};
    const ResolvedSlide slide = deck.resolve();
    const ResolvedTable& resolved = shape_as<ResolvedTable>(slide, 0);

    EXPECT_EQ(resolved.transform.frame, frame(5));
    EXPECT_EQ(resolved.col_widths, table.table.col_widths);
    EXPECT_EQ(resolved.style_id, table.table.style_id);
    EXPECT_FALSE(resolved.style_applied);
    ASSERT_EQ(resolved.rows.size(), 1U);
    EXPECT_EQ(resolved.rows[0].height, 400);
    ASSERT_EQ(resolved.rows[0].cells.size(), 3U);

    const ResolvedCell& first = resolved.rows[0].cells[0];
    // Margins default to 91440 left and right and 45720 top and bottom, the anchor to Top and the
    // fill to NoColor, with no borders.
    EXPECT_EQ(first.margin_left, 91440);
    EXPECT_EQ(first.margin_right, 91440);
    EXPECT_EQ(first.margin_top, 45720);
    EXPECT_EQ(first.margin_bottom, 45720);
    EXPECT_EQ(first.anchor, TextAnchor::Top);
    EXPECT_EQ(first.fill, ResolvedFill{NoColor{}});
    EXPECT_FALSE(first.border_left || first.border_right || first.border_top || first.border_bottom);
    const ResolvedRun& text = first.paragraphs.at(0).runs.at(0);
    EXPECT_EQ(text.size_pt, 14.0F);
    EXPECT_EQ(text.latin, "Minor Sans");
    EXPECT_TRUE(text.bold);

    const ResolvedCell& second = resolved.rows[0].cells[1];
    EXPECT_EQ(second.col_span, 2);
    // An explicit zero margin is kept rather than replaced by the default.
    EXPECT_EQ(second.margin_left, 0);
    EXPECT_EQ(second.margin_bottom, 100);
    EXPECT_EQ(second.anchor, TextAnchor::Middle);
    EXPECT_EQ(second.fill, ResolvedFill{SolidColor{kAccent1}});
    ASSERT_TRUE(second.border_left) << "a bare border stays present";
    EXPECT_EQ(second.border_left->line, ResolvedLine{});
    ASSERT_TRUE(second.border_top);
    EXPECT_EQ(second.border_top->line, (ResolvedLine{12700, LineDash::Dash, kAccent2}));
    // A border the cell never names stays absent.
    EXPECT_EQ(second.border_right, std::nullopt);
    EXPECT_EQ(second.border_bottom, std::nullopt) << "noFill draws no border";

    const ResolvedCell& third = resolved.rows[0].cells[2];
    EXPECT_TRUE(third.merged);
    // A covered cell keeps its merged flag and its own anchor.
    EXPECT_EQ(third.anchor, TextAnchor::Bottom);
}

// A break resolves to a newline, a slidenum field is rewritten with the slide's number, and other
// fields keep their stored text.
TEST(ResolveSlide, RunsKeepKindAndSlideIsNumbered) {
    Deck deck;
    const deckforge::Run line_break{"", RunKind::Break, std::nullopt, std::nullopt};
    const deckforge::Run field{"7", RunKind::Field, "slidenum", std::nullopt};
    const deckforge::Run date{"1/2/2020", RunKind::Field, "datetime1", std::nullopt};
    const TextBody text = body_of({paragraph(0, {run("a"), line_break, field, date})});
    deck.slide.shapes = {text_shape(std::nullopt, std::nullopt, text)};
    // Index 4 is the fifth slide.
    const ResolvedSlide resolved = deck.resolve(4);
    EXPECT_EQ(resolved.slide_number, 5U);
    const auto& runs = shape_as<ResolvedTextShape>(resolved, 0).body.paragraphs.at(0).runs;
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[1].text, "\n");
    EXPECT_EQ(runs[1].kind, RunKind::Break);
    EXPECT_EQ(runs[2].text, "5") << "the slide's own number, not the one saved";
    EXPECT_EQ(runs[2].kind, RunKind::Field);
    EXPECT_EQ(runs[3].text, "1/2/2020") << "other fields keep their stored text";
}

// Underline, strike, caps, spacing, highlight and underline colour all inherit through the list
// style; the run's own caps "none" and baseline override them, and FollowText clears the inherited
// underline colour.
TEST(ResolveSlide, RunDetails) {
    RunProperties list_level;
    list_level.underline = true;
    list_level.underline_style = "wavyHeavy";
    list_level.strike = true;
    list_level.strike_style = "dblStrike";
    list_level.caps = "small";
    list_level.spacing = -150;
    list_level.highlight = scheme("accent3");
    list_level.underline_color = scheme("accent1");
    list_level.color = rgb(200, 0, 0);
    RunProperties own;
    own.baseline = 30000;
    own.caps = "none";
    own.underline_color = FollowText{};

    Deck deck;
    ListStyle style;
    style.levels[0] = level_with(list_level);
    deck.slide.shapes = {text_shape(std::nullopt, std::nullopt,
                                    body_of({paragraph(0, {run("inherits", {}), run("own", own)})}, style))};
    const ResolvedSlide resolved = deck.resolve();
    const auto& runs = shape_as<ResolvedTextShape>(resolved, 0).body.paragraphs.at(0).runs;
    // "wavyHeavy" and "dblStrike" map to WavyHeavy and Double.
    EXPECT_EQ(runs[0].underline, UnderlineStyle::WavyHeavy);
    EXPECT_EQ(runs[0].strike, StrikeStyle::Double);
    EXPECT_EQ(runs[0].caps, TextCaps::Small);
    EXPECT_EQ(runs[0].spacing, -150);
    // An unset baseline resolves to 0.
    EXPECT_EQ(runs[0].baseline, 0);
    EXPECT_EQ(runs[0].highlight, kAccent3);
    EXPECT_EQ(runs[0].underline_color, kAccent1);
    EXPECT_EQ(runs[1].caps, TextCaps::None);
    EXPECT_EQ(runs[1].baseline, 30000);
    EXPECT_EQ(runs[1].underline_color, std::nullopt) << "uFillTx follows the text again";
}

// A link takes the theme's hyperlink colour through the colour map and a
// single underline, unless its own run properties say otherwise.
TEST(ResolveSlide, HyperlinkRuns) {
    // The sample theme's hlink colour.
    const ResolvedColor hlink = opaque(6, 6, 6);
    RunProperties linked;
    linked.hyperlink = "rId2";
    RunProperties own_colour = linked;
    own_colour.color = rgb(1, 2, 3);
    RunProperties not_underlined = linked;
    not_underlined.underline = false;
    not_underlined.underline_style = "none";
    RunProperties dotted = linked;
    dotted.underline = true;
    dotted.underline_style = "dotted";
    struct Case {
        const char* name;
        RunProperties own;
        bool remapped;
        ResolvedColor colour;
        UnderlineStyle underline;
    };
    // A link takes the hlink slot, which a slide colour map may send elsewhere, here to accent1,
    // and beats the list style's grey; only the run's own colour wins over it. The underline is
    // single unless the run sets its own.
    const Case cases[] = {
        {"theme link colour over the list style's", linked, false, hlink, UnderlineStyle::Single},
        {"through the colour map", linked, true, kAccent1, UnderlineStyle::Single},
        {"own colour", own_colour, false, opaque(1, 2, 3), UnderlineStyle::Single},
        {"own u=none", not_underlined, false, hlink, UnderlineStyle::None},
        {"own underline style", dotted, false, hlink, UnderlineStyle::Dotted},
        {"no link", RunProperties{}, false, opaque(9, 9, 9), UnderlineStyle::None},
    };
    for (const Case& c : cases) {
        Deck deck;
        ListStyle style;
        RunProperties grey;
        grey.color = rgb(9, 9, 9);
        style.levels[0] = level_with(grey);
        if (c.remapped) {
            ColorMap map;
            map.hlink = "accent1";
            deck.slide.color_map_override = map;
        }
        // Every case shares a list style with grey text, so "no link" shows what a plain run gets.
        deck.slide.shapes = {text_shape(std::nullopt, std::nullopt, body_of({paragraph(0, {run("x", c.own)})}, style))};
        const ResolvedSlide resolved = deck.resolve();
        const ResolvedRun& text = first_run(shape_as<ResolvedTextShape>(resolved, 0).body);
        EXPECT_EQ(text.color, c.colour) << c.name;
        EXPECT_EQ(text.underline, c.underline) << c.name;
    }
}

// The second paragraph's own properties set follow-the-text markers, a point bullet size, a zero
// tab interval and an empty tab list over the list style level.
TEST(ResolveSlide, ParagraphLookTabsAndMark) {
    ParagraphProperties level;
    level.bullet_color = scheme("accent2");
    level.bullet_size = BulletSizePercent{50000};
    level.bullet_font = std::string("+mj-lt");
    level.margin_right = 12700;
    level.default_tab_size = 457200;
    // Two stops, the second without an alignment, and the truncated flag.
    level.tab_stops = TabStops{{{914400, "dec"}, {457200, std::nullopt}}, true};
    level.default_run = sized(20);
    ParagraphProperties follow;
    follow.bullet_color = FollowText{};
    follow.bullet_size = BulletSizePoints{1400};
    follow.bullet_font = FollowText{};
    // A zero default tab size.
    follow.default_tab_size = 0;
    follow.tab_stops = TabStops{};

    Deck deck;
    ListStyle style;
    style.levels[0] = level;
    Paragraph inherits = paragraph(0, {run("a")});
    // An endParaRPr of 30 points, which only the end mark uses.
    inherits.end_properties = sized(30);
    Paragraph own = paragraph(0, {});
    own.properties = follow;
    deck.slide.shapes = {text_shape(std::nullopt, std::nullopt, body_of({inherits, own}, style))};
    const ResolvedSlide resolved = deck.resolve();
    const ResolvedBody& body = shape_as<ResolvedTextShape>(resolved, 0).body;

    const ResolvedParagraph& first = body.paragraphs.at(0);
    EXPECT_EQ(first.bullet_color, kAccent2);
    // A percentage bullet size leaves the point size empty, and the second paragraph shows the
    // reverse.
    EXPECT_EQ(first.bullet_size, 50000);
    EXPECT_EQ(first.bullet_size_points, std::nullopt);
    EXPECT_EQ(first.bullet_font, "Major Serif") << "theme fonts resolve for bullets too";
    EXPECT_EQ(first.margin_right, 12700);
    EXPECT_EQ(first.default_tab_size, 457200);
    ASSERT_EQ(first.tab_stops.size(), 2U);
    EXPECT_EQ(first.tab_stops[0].position, 914400);
    EXPECT_EQ(first.tab_stops[0].align, TabAlign::Decimal);
    EXPECT_EQ(first.tab_stops[1].align, TabAlign::Left);
    // The truncated flag carries through from the tab list.
    EXPECT_TRUE(first.tab_stops_truncated);
    EXPECT_EQ(first.end_mark.size_pt, 30.0F) << "endParaRPr";
    EXPECT_TRUE(first.end_mark.text.empty());

    const ResolvedParagraph& second = body.paragraphs.at(1);
    EXPECT_EQ(second.bullet_color, std::nullopt) << "buClrTx follows the text again";
    EXPECT_EQ(second.bullet_font, std::nullopt);
    EXPECT_EQ(second.bullet_size, std::nullopt);
    EXPECT_EQ(second.bullet_size_points, 1400);
    EXPECT_TRUE(second.tab_stops.empty()) << "an empty tabLst replaces the inherited one";
    EXPECT_FALSE(second.tab_stops_truncated);
    EXPECT_EQ(second.default_tab_size, 914400) << "no zero interval";
    EXPECT_EQ(second.end_mark.size_pt, 20.0F) << "the inherited size without endParaRPr";
}

// Builds a .rels part whose ids run rId1, rId2 and so on in entry order, each type appended to the
// standard relationship-type prefix.
std::string relationships(const std::vector<std::pair<std::string, std::string>>& targets) {
    std::string out = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    int id = 1;
    for (const auto& [type, target] : targets) {
        out += "<Relationship Id=\"rId" + std::to_string(id++) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
               "\" Target=\"" + target + "\"/>";
    }
    return out + "</Relationships>";
}

// The same rules hold for a model read from XML: names link the parts, and
// the parsed styles, colour map and theme feed the resolution.
TEST(ResolveSlide, LoadedDeck) {
    constexpr const char* kNs = R"(xmlns:a="urn:a" xmlns:p="urn:p" xmlns:r="urn:r")";
    std::map<std::string, std::string> parts;
    // presentation.xml lists one slide through rId1, and each part's .rels leads to the next:
    // slide to layout, layout to master, master to theme.
    parts["ppt/presentation.xml"] = std::string("<p:presentation ") + kNs +
                                    R"(><p:sldIdLst><p:sldId id="256" r:id="rId1"/></p:sldIdLst></p:presentation>)";
    parts["ppt/_rels/presentation.xml.rels"] = relationships({{"slide", "slides/slide1.xml"}});
    parts["ppt/slides/slide1.xml"] = std::string("<p:sld ") + kNs + R"(><p:cSld><p:spTree>
        <p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="ctrTitle"/></p:nvPr></p:nvSpPr>
          <p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>Hello</a:t></a:r></a:p></p:txBody></p:sp>
        </p:spTree></p:cSld></p:sld>)";
    parts["ppt/slides/_rels/slide1.xml.rels"] = relationships({{"slideLayout", "../slideLayouts/slideLayout1.xml"}});
    parts["ppt/slideLayouts/slideLayout1.xml"] = std::string("<p:sldLayout ") + kNs + R"(><p:cSld><p:spTree>
        <p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>
          <p:spPr><a:xfrm><a:off x="100" y="200"/><a:ext cx="300" cy="400"/></a:xfrm></p:spPr>
          <p:txBody><a:bodyPr anchor="ctr"/><a:p/></p:txBody></p:sp>
        </p:spTree></p:cSld></p:sldLayout>)";
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] =
        relationships({{"slideMaster", "../slideMasters/slideMaster1.xml"}});
    // The master paints its background with bg2, which its clrMap sends to accent1; its title
    // style is centred, size 4400, coloured tx1 and set in "+mj-lt".
    parts["ppt/slideMasters/slideMaster1.xml"] = std::string("<p:sldMaster ") + kNs + R"(><p:cSld>
        <p:bg><p:bgPr><a:solidFill><a:schemeClr val="bg2"/></a:solidFill></p:bgPr></p:bg><p:spTree/></p:cSld>
        <p:clrMap bg1="lt1" tx1="dk1" bg2="accent1" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3"
          accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>
        <p:txStyles><p:titleStyle><a:lvl1pPr algn="ctr"><a:defRPr sz="4400"><a:solidFill><a:schemeClr val="tx1"/>
          </a:solidFill><a:latin typeface="+mj-lt"/></a:defRPr></a:lvl1pPr></p:titleStyle></p:txStyles></p:sldMaster>)";
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = relationships({{"theme", "../theme/theme1.xml"}});
    // The theme defines only dk1, accent1 and the two latin faces these checks read.
    parts["ppt/theme/theme1.xml"] = R"(<a:theme xmlns:a="urn:a"><a:themeElements><a:clrScheme name="x">
        <a:dk1><a:srgbClr val="112233"/></a:dk1><a:accent1><a:srgbClr val="445566"/></a:accent1></a:clrScheme>
        <a:fontScheme name="x"><a:majorFont><a:latin typeface="Major Serif"/></a:majorFont>
          <a:minorFont><a:latin typeface="Minor Sans"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";

    // load_presentation returns either the model or an error whose display text goes into the
    // failure message.
    auto loaded = load_presentation(testing::make_package(parts));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
    // share_model splits the model, and the render context and slide list are read back separately
    // for resolve_slide.
    const SharedPresentation shared = share_model(std::move(*loaded));
    const ResolvedSlide resolved = resolve_slide(shared.render_context->get(), shared.slide_data->slides[0], 0);

    ASSERT_EQ(resolved.shapes.size(), 1U);
    const ResolvedTextShape& title = shape_as<ResolvedTextShape>(resolved, 0);
    // The ctrTitle has no frame of its own and takes the layout title's.
    EXPECT_EQ(title.transform.frame, (Rect{100, 200, 300, 400}));
    EXPECT_EQ(title.body.anchor, TextAnchor::Middle);
    ASSERT_EQ(title.body.paragraphs.size(), 1U);
    EXPECT_EQ(title.body.paragraphs[0].align, TextAlign::Center);
    const ResolvedRun& hello = first_run(title.body);
    EXPECT_EQ(hello.text, "Hello");
    // The size of 4400 arrives as 44 points.
    EXPECT_EQ(hello.size_pt, 44.0F);
    EXPECT_EQ(hello.latin, "Major Serif");
    // tx1 goes through the master's map to dk1, 0x112233.
    EXPECT_EQ(hello.color, opaque(0x11, 0x22, 0x33));
    // bg2 goes through the map to accent1, 0x445566.
    EXPECT_EQ(std::get<SolidBackground>(resolved.background).color, opaque(0x44, 0x55, 0x66));
}

}  // namespace
}  // namespace deckforge
