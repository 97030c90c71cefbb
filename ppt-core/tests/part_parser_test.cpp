/*
 * Exercises parse_part, which turns the XML of one slide, layout or master part into a ParsedPart:
 * a list of Shape variants plus part-level settings such as text styles, colour map, hidden state
 * and showMasterSp. Most tests pass only shape XML through parse_shapes, which wraps it in a fixed
 * slide root and shape tree. They read the results back with as<T>, so a shape of the wrong kind
 * throws and fails the test. Relationship XML and a map of media lengths can be passed along so
 * pictures resolve their media. Later tests check how malformed numbers, truncated input and deep
 * nesting are tolerated.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "part_parser.hpp"

namespace deckforge {
namespace {

// The prefix declares the p, a, r and mc namespaces and already holds the tree's own group
// properties, so everything the caller appends is read as a child shape of the tree.
constexpr const char* kOpen =
    R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><p:cSld><p:spTree>)"
    R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/></p:nvGrpSpPr><p:grpSpPr/>)";
// Closes the three elements kOpen leaves open; the truncation test builds its input without it.
constexpr const char* kClose = "</p:spTree></p:cSld></p:sld>";

// The defaults give no relationships and no media, so pictures parsed this way get no media name.
ParsedPart parse_shapes(const std::string& shapes, std::optional<std::string_view> rels = std::nullopt,
                        const MediaLengths& media = {}) {
    return parse_part(std::string(kOpen) + shapes + kClose, rels, media);
}

// std::get throws std::bad_variant_access when the shape holds another kind, which gtest reports
// as a failure of the test.
template <class T>
const T& as(const Shape& shape) {
    return std::get<T>(shape.value);
}

// A text box with a title placeholder whose idx "+4" reads as 4, a quarter-turn rotation, flipH
// "TRUE" read as true, flipV "yes" read as false, and one paragraph; several tests reuse it as a
// known-good shape.
const std::string kTextBox =
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="T"/><p:cNvSpPr txBox="1"/><p:nvPr><p:ph type="title" idx="+4"/></p:nvPr></p:nvSpPr>)"
    R"(<p:spPr><a:xfrm rot="5400000" flipH="TRUE" flipV="yes"><a:off x="10" y="20"/><a:ext cx="300" cy="400"/></a:xfrm></p:spPr>)"
    R"(<p:txBody><a:bodyPr/><a:p><a:r><a:t>Hello</a:t></a:r></a:p></p:txBody></p:sp>)";

TEST(PartParser, ShapeKinds) {
    // Eight elements go in: the text box, a rounded rectangle with one adjust guide, a rectangle
    // whose body has no paragraphs, a connector, a chart graphic frame, an empty sp, and an
    // unknown element wrapping another sp.
    const ParsedPart part = parse_shapes(
        kTextBox +
        R"(<p:sp><p:nvSpPr/><p:spPr><a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 16667"/></a:avLst></a:prstGeom></p:spPr>)"
        R"(<p:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>)"
        R"(<p:sp><p:spPr><a:prstGeom prst="rect"/></p:spPr><p:txBody><a:bodyPr/></p:txBody></p:sp>)"
        R"(<p:cxnSp><p:nvCxnSpPr><p:nvPr><p:ph type="body"/></p:nvPr></p:nvCxnSpPr><p:spPr><a:prstGeom prst="line"/></p:spPr></p:cxnSp>)"
        R"(<p:graphicFrame><p:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></p:xfrm>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rId9"/></a:graphicData></a:graphic></p:graphicFrame>)"
        R"(<p:sp/><p:unknown><p:sp/></p:unknown>)");
    // Five come out: the empty sp is dropped and the sp inside the unrecognised element is not
    // collected.
    ASSERT_EQ(part.shapes.size(), 5u);

    const auto& text = as<TextShape>(part.shapes[0]);
    ASSERT_TRUE(text.transform);
    EXPECT_EQ(text.transform->frame, (Rect{10, 20, 300, 400}));
    EXPECT_EQ(text.transform->rotation, 5400000);
    EXPECT_TRUE(text.transform->flip_h);
    EXPECT_FALSE(text.transform->flip_v);
    EXPECT_EQ(text.placeholder, (Placeholder{"title", 4}));
    EXPECT_EQ(text.text_body.paragraphs.size(), 1u);

    // With a preset geometry the sp parses as an AutoShape rather than a TextShape; the adjust
    // guide keeps its name and its formula as the raw string.
    const auto& rounded = as<AutoShape>(part.shapes[1]);
    EXPECT_EQ(rounded.geometry.preset, "roundRect");
    ASSERT_EQ(rounded.geometry.adjust.size(), 1u);
    EXPECT_EQ(rounded.geometry.adjust[0].name, "adj");
    EXPECT_EQ(rounded.geometry.adjust[0].formula, "val 16667");
    EXPECT_TRUE(rounded.text_body);

    EXPECT_FALSE(as<AutoShape>(part.shapes[2]).text_body) << "a text body without paragraphs is dropped";
    EXPECT_EQ(as<ConnectorShape>(part.shapes[3]).geometry.preset, "line");
    const auto& frame = as<GraphicFrameShape>(part.shapes[4]);
    EXPECT_EQ(frame.uri, "http://schemas.openxmlformats.org/drawingml/2006/chart");
    // A graphic frame takes its frame from p:xfrm rather than a:xfrm, and its uri from
    // graphicData.
    EXPECT_EQ(frame.transform->frame, (Rect{1, 2, 3, 4}));
}

// Each case puts one a:xfrm in an sp and checks frame and rotation; the transform itself exists in
// every case, even when no usable frame could be built from it.
TEST(PartParser, Transforms) {
    struct Case {
        const char* xfrm;
        std::optional<Rect> frame;
        std::int32_t rotation;
    };
    // Traced: a rotation that is not an integer ("1.5") or overflows 32 bits falls back to 0; a
    // missing off or ext attribute, or a non-integer size such as cy "1.5", leaves no frame, while
    // an empty cx reads as 0 and a leading "+" is accepted; off and ext may come in either order,
    // and a negative rotation is kept.
    const Case cases[] = {
        {R"(<a:xfrm><a:off x="5" y="6"/></a:xfrm>)", std::nullopt, 0},
        {R"(<a:xfrm rot="1.5"><a:off x="+5" y="-6"/><a:ext cx="" cy="7"/></a:xfrm>)", Rect{5, -6, 0, 7}, 0},
        {R"(<a:xfrm rot="99999999999"><a:off x="5"/><a:ext cx="1" cy="1"/></a:xfrm>)", std::nullopt, 0},
        {R"(<a:xfrm><a:off x="5" y="6"/><a:ext cx="1" cy="1.5"/></a:xfrm>)", std::nullopt, 0},
        {R"(<a:xfrm rot="-60000"><a:ext cx="1" cy="2"/><a:off x="3" y="4"/></a:xfrm>)", Rect{3, 4, 1, 2}, -60000},
    };
    for (const auto& c : cases) {
        const ParsedPart part = parse_shapes(std::string("<p:sp><p:spPr>") + c.xfrm + "</p:spPr></p:sp>");
        ASSERT_EQ(part.shapes.size(), 1u) << c.xfrm;
        const auto& transform = as<TextShape>(part.shapes[0]).transform;
        ASSERT_TRUE(transform) << c.xfrm;
        EXPECT_EQ(transform->frame, c.frame) << c.xfrm;
        EXPECT_EQ(transform->rotation, c.rotation) << c.xfrm;
    }
    const ParsedPart bare = parse_shapes("<p:sp><p:spPr/></p:sp>");
    EXPECT_FALSE(as<TextShape>(bare.shapes[0]).transform) << "no xfrm, no transform";
}

// rId2 resolves through its target "../media/image3.png" to the media name image3.png, whose
// length comes from the MediaLengths map; rId3 names a file the map lacks, and rId404 names no
// relationship at all.
TEST(PartParser, PicturesResolveMediaThroughRelationships) {
    const std::string rels =
        R"(<Relationships><Relationship Id="rId2" Type="http://x/image" Target="../media/image3.png"/>)"
        R"(<Relationship Id="rId3" Type="http://x/image" Target="../media/gone.png"/></Relationships>)";
    const MediaLengths media{{"image3.png", 1234}};
    const ParsedPart part = parse_shapes(
        R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="P"/><p:cNvPicPr/><p:nvPr><p:ph type="pic" idx="x"/></p:nvPr></p:nvPicPr>)"
        R"(<p:blipFill><a:blip r:embed="rId2"><a:extLst/></a:blip><a:srcRect l="1000" t="x" r="-5" b="99999999999"/>)"
        R"(<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="9" cy="9"/></a:xfrm>)"
        R"(<a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></p:spPr></p:pic>)"
        R"(<p:pic><p:blipFill><a:blip r:embed="rId3"/></p:blipFill></p:pic>)"
        R"(<p:pic><p:blipFill><a:blip r:embed="rId404"/></p:blipFill></p:pic>)",
        rels, media);
    // All three pictures are kept, whether or not their media resolves.
    ASSERT_EQ(part.shapes.size(), 3u);
    const auto& found = as<PictureShape>(part.shapes[0]);
    EXPECT_EQ(found.rel_id, "rId2");
    EXPECT_EQ(found.media_name, "image3.png");
    EXPECT_EQ(found.image_bytes_len, 1234u);
    // Crop edges are read one by one: a bad value ("x") or one too large for 32 bits becomes 0
    // without discarding the other edges, unlike a transform frame, which is dropped whole.
    EXPECT_EQ(found.crop, (std::array<std::int32_t, 4>{1000, 0, -5, 0}));
    // An empty fillRect gives four zero edges.
    EXPECT_EQ(found.fill_rect, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    // A non-numeric idx leaves the index empty but keeps the placeholder type.
    EXPECT_EQ(found.placeholder, (Placeholder{"pic", std::nullopt}));
    EXPECT_EQ(found.transform->frame, (Rect{0, 0, 9, 9}));

    const auto& missing_file = as<PictureShape>(part.shapes[1]);
    EXPECT_EQ(missing_file.media_name, "gone.png");
    // A known media name with no entry in the map reports 0 bytes.
    EXPECT_EQ(missing_file.image_bytes_len, 0u);
    const auto& missing_rel = as<PictureShape>(part.shapes[2]);
    EXPECT_EQ(missing_rel.rel_id, "rId404");
    // An unknown relationship id is kept as written but yields no media name.
    EXPECT_EQ(missing_rel.media_name, std::nullopt);

    // Without relationship XML no media name can be found at all.
    const ParsedPart no_rels = parse_shapes(R"(<p:pic><p:blipFill><a:blip r:embed="rId2"/></p:blipFill></p:pic>)");
    EXPECT_EQ(as<PictureShape>(no_rels.shapes[0]).media_name, std::nullopt);
}

// The same blip parsing serves a picture fill inside an sp's spPr, a p:pic with geometry, outline
// and style references, and a group whose fill a grpFill child points back to.
TEST(PartParser, PictureFillsCutPicturesAndGroupFills) {
    const std::string rels =
        R"(<Relationships><Relationship Id="rId2" Type="http://x/image" Target="../media/image3.png"/></Relationships>)";
    const ParsedPart part = parse_shapes(
        R"(<p:sp><p:spPr><a:prstGeom prst="ellipse"/><a:blipFill><a:blip r:embed="rId2"><a:alphaModFix amt="40000"/>)"
        R"(<a:grayscl/></a:blip><a:srcRect l="100"/><a:tile tx="12700" ty="-5" sx="50000" sy="bad" algn="ctr"/></a:blipFill></p:spPr></p:sp>)"
        R"(<p:pic><p:blipFill><a:blip r:embed="rId2"><a:biLevel thresh="25000"/></a:blip><a:stretch><a:fillRect l="5"/></a:stretch></p:blipFill>)"
        R"(<p:spPr><a:prstGeom prst="ellipse"/><a:ln w="12700"><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln></p:spPr>)"
        R"(<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="1"/><a:effectRef idx="0"/><a:fontRef idx="minor"/></p:style></p:pic>)"
        R"(<p:grpSp><p:nvGrpSpPr/><p:grpSpPr><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></p:grpSpPr>)"
        R"(<p:sp><p:spPr><a:grpFill/></p:spPr></p:sp></p:grpSp>)",
        rels);
    ASSERT_EQ(part.shapes.size(), 3u);

    const auto& filled = as<AutoShape>(part.shapes[0]);
    ASSERT_TRUE(filled.fill);
    const auto& blip = std::get<BlipFill>(*filled.fill);
    EXPECT_EQ(blip.media_name, "image3.png");
    EXPECT_EQ(blip.crop, (std::array<std::int32_t, 4>{100, 0, 0, 0}));
    EXPECT_TRUE(blip.tile);
    EXPECT_EQ(std::tuple(blip.tile_tx, blip.tile_ty, blip.tile_sx, blip.tile_sy),
              std::tuple(std::int64_t{12700}, std::int64_t{-5}, 50000, 100000));
    EXPECT_EQ(blip.alpha_mod_fix, 40000);
    // grayscl sets the grayscale flag only; the biLevel on the picture below gives a threshold
    // instead.
    EXPECT_EQ(blip.tone, (BlipTone{true, std::nullopt}));

    const auto& cut = as<PictureShape>(part.shapes[1]);
    EXPECT_EQ(cut.media_name, "image3.png");
    EXPECT_EQ(cut.fill_rect, (std::array<std::int32_t, 4>{5, 0, 0, 0}));
    EXPECT_EQ(cut.tone, (BlipTone{false, 25000}));
    EXPECT_EQ(cut.geometry.preset, "ellipse");
    ASSERT_TRUE(cut.line);
    EXPECT_EQ(cut.line->width, 12700);
    ASSERT_TRUE(cut.style_refs);
    // The line style reference comes from lnRef, whose idx 2 is kept as written.
    EXPECT_EQ(cut.style_refs->line->idx, 2u);

    const auto& group = as<GroupShape>(part.shapes[2]);
    ASSERT_TRUE(group.fill);
    EXPECT_TRUE(std::holds_alternative<SolidFill>(*group.fill));
    ASSERT_EQ(group.children.size(), 1u);
    const auto& child = as<AutoShape>(group.children[0]);
    ASSERT_TRUE(child.fill);
    // grpFill is kept as a GroupFill marker; the group's own solid fill is not copied into the
    // child at this stage.
    EXPECT_TRUE(std::holds_alternative<GroupFill>(*child.fill));
}

// The outer group reads chOff and chExt into child_frame; of the mc:AlternateContent only the
// mc:Fallback picture is kept, and the empty cxnSp is dropped like an empty sp.
TEST(PartParser, GroupsNestAndAlternateContentUsesTheFallback) {
    const ParsedPart part = parse_shapes(
        R"(<p:grpSp><p:nvGrpSpPr/><p:grpSpPr><a:xfrm><a:off x="1" y="2"/><a:ext cx="3" cy="4"/><a:chOff x="5" y="6"/><a:chExt cx="7" cy="8"/></a:xfrm><a:solidFill/></p:grpSpPr>)"
        R"(<p:grpSp><p:sp/><p:sp><p:txBody><a:p/></p:txBody></p:sp></p:grpSp></p:grpSp>)"
        R"(<mc:AlternateContent><mc:Choice Requires="am3d"><p:graphicFrame/></mc:Choice>)"
        R"(<mc:Fallback><p:pic><p:blipFill><a:blip r:embed="rId1"/></p:blipFill></p:pic></mc:Fallback></mc:AlternateContent>)"
        R"(<p:cxnSp/>)" + kTextBox);
    ASSERT_EQ(part.shapes.size(), 3u);
    const auto& outer = as<GroupShape>(part.shapes[0]);
    EXPECT_EQ(outer.transform->frame, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(outer.transform->child_frame, (Rect{5, 6, 7, 8}));
    ASSERT_EQ(outer.children.size(), 1u);
    const auto& inner = as<GroupShape>(outer.children[0]);
    ASSERT_EQ(inner.children.size(), 1u) << "the empty sp is ignored";
    // One empty paragraph is enough to keep the second sp, and it parses as a TextShape.
    EXPECT_TRUE(std::holds_alternative<TextShape>(inner.children[0].value));
    EXPECT_TRUE(std::holds_alternative<PictureShape>(part.shapes[1].value));
    EXPECT_TRUE(std::holds_alternative<TextShape>(part.shapes[2].value));
}

// The input stops inside an open group after two complete text boxes; the group, with the two
// complete text boxes inside it, is discarded, and cutting three characters earlier, inside the
// last closing tag, gives the same count.
TEST(PartParser, TruncationKeepsCompletedShapesAndDropsTheOneBeingBuilt) {
    const std::string full = std::string(kOpen) + kTextBox + kTextBox + "<p:grpSp>" + kTextBox + kTextBox;
    for (const std::size_t cut : {full.size(), full.size() - 3}) {
        const ParsedPart part = parse_part(full.substr(0, cut), std::nullopt, {});
        EXPECT_EQ(part.shapes.size(), 2u) << "cut at " << cut;
    }
}

// Ten thousand unclosed groups follow one text box; the parse has to return with the text box and
// nothing from the nesting.
TEST(PartParser, DeepNestingEndsThePassWithoutCrashing) {
    std::string shapes = kTextBox;
    for (int i = 0; i < 10000; ++i) shapes += "<p:grpSp>";
    const ParsedPart part = parse_shapes(shapes);
    ASSERT_EQ(part.shapes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<TextShape>(part.shapes[0].value));
}

// A master root goes through parse_part directly; the background, colour map and txStyles around
// the shape tree are read as well, and a part without a clrMapOvr has no override.
TEST(PartParser, PartLevelElements) {
    const std::string master =
        R"(<p:sldMaster xmlns:p="p" xmlns:a="a"><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>)"
        R"(<p:spTree>)" + kTextBox + R"(</p:spTree></p:cSld><p:clrMap bg1="dk1" tx1="lt1"/>)"
        R"(<p:txStyles><p:titleStyle><a:lvl1pPr algn="ctr"/></p:titleStyle></p:txStyles></p:sldMaster>)";
    const ParsedPart part = parse_part(master, std::nullopt, {});
    EXPECT_EQ(part.shapes.size(), 1u);
    ASSERT_TRUE(part.text_styles);
    EXPECT_EQ(part.text_styles->title.levels[0]->align, "ctr");
    EXPECT_TRUE(part.color_map);
    EXPECT_FALSE(part.color_map_override);
    EXPECT_FALSE(part.hidden);
    // With no showMasterSp attribute the optional stays empty rather than holding false.
    EXPECT_FALSE(part.show_master_shapes);
}

// Every shape kind reads hidden from its cNvPr: "1" reads as true and "0" as false.
TEST(PartParser, HiddenShapesAndSlidesAndShowMasterShapes) {
    const std::string hidden = R"( hidden="1")";
    const std::string shapes =
        R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="a")" + hidden + R"(/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>)"
        R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="b" hidden="0"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>)"
        R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="c" descr="d")" + hidden + R"(/></p:nvPicPr><p:blipFill/></p:pic>)"
        R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="5" name="e")" + hidden + R"(/></p:nvGrpSpPr><p:grpSpPr/></p:grpSp>)"
        R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="6" name="f")" + hidden + R"(/></p:nvCxnSpPr><p:spPr/></p:cxnSp>)"
        R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="7" name="g")" + hidden +
        R"(/></p:nvGraphicFramePr><a:graphic/></p:graphicFrame>)";
    const ParsedPart part = parse_shapes(shapes);
    std::vector<bool> flags;
    for (const Shape& shape : part.shapes) flags.push_back(shape.hidden);
    // The picture, group, connector and graphic frame are kept even with an empty blipFill, no
    // children or an empty graphic.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, true, true, true}));
    EXPECT_EQ(as<PictureShape>(part.shapes[2]).description, "d");

    // show="0" hides the part; showMasterSp accepts "0" and "true", and an sldLayout root is read
    // the same way as an sld root.
    const struct {
        const char* root;
        bool hidden;
        std::optional<bool> show_master_shapes;
    } roots[] = {
        {R"(<p:sld show="0" showMasterSp="0">)", true, false},
        {R"(<p:sld show="1">)", false, std::nullopt},
        {R"(<p:sldLayout showMasterSp="true">)", false, true},
        // A malformed switch keeps its default.
        {R"(<p:sld show="bogus" showMasterSp="maybe">)", false, std::nullopt},
    };
    for (const auto& c : roots) {
        const ParsedPart root = parse_part(std::string(c.root) + "<p:cSld/></p:sld>", std::nullopt, {});
        EXPECT_EQ(root.hidden, c.hidden) << c.root;
        EXPECT_EQ(root.show_master_shapes, c.show_master_shapes) << c.root;
    }
}

}  // namespace
}  // namespace deckforge
