/*
 * Tests for load_presentation, which turns a packed presentation into a model. Each test builds a
 * map of part names to XML text, packs it with testing::make_package, and checks the slides,
 * layouts, masters, themes, notes, media, slide size or error that come back. Most tests copy
 * three_slide_deck and then overwrite, add or erase parts. After loading, layouts, masters and
 * themes are still raw XML in render_sources. They are checked only after a LazyRenderContext, or
 * the one inside a SharedPresentation, has parsed them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <vector>

#include "loader.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "ppt-core/ppt_core.hpp"
#include "zip_writer.hpp"

namespace deckforge {
namespace {

using Parts = std::map<std::string, std::string>;

// Prefix of every relationship Type URI. relationship appends the short type name, so "slide"
// becomes the full slide relationship type.
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Writes the target exactly as given, so tests can use relative, parent-relative ("../") and
// package-absolute ("/ppt/...") targets.
std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelNs) + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"/>";
}

// Wraps relationship elements in the package relationships root and its namespace.
// NotesLayoutsAndMastersMayBeAbsent writes one part without this helper to get a malformed part.
std::string rels(std::string_view body) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(body) + "</Relationships>";
}

// The default size gives cx 12192000 and cy 6858000. Passing an empty string leaves the sldSz
// element out, which SlideSizeParsing uses.
std::string presentation(std::string_view slide_ids, std::string_view size = R"(<p:sldSz cx="12192000" cy="6858000"/>)") {
    return R"(<p:presentation xmlns:p="urn:p" xmlns:r="urn:r"><p:sldIdLst>)" + std::string(slide_ids) +
           "</p:sldIdLst>" + std::string(size) + "</p:presentation>";
}

// The marker only makes each slide's XML differ. The shape tree is empty, which the diagram test
// relies on to tell slide1 from the other slides.
std::string slide_xml(std::string_view marker) {
    return R"(<p:sld xmlns:p="urn:p"><p:cSld name=")" + std::string(marker) + R"("><p:spTree/></p:cSld></p:sld>)";
}

// A deck whose slide N uses layout (N % 2) + 1; both layouts share master 1
// with theme 1.
Parts three_slide_deck() {
    Parts parts;
    // The id list names rId3, rId1, rId2, so the model order must be slide3, slide1, slide2 rather
    // than the order of the parts.
    parts["ppt/presentation.xml"] = presentation(
        R"(<p:sldId id="256" r:id="rId3"/><p:sldId id="257" r:id="rId1"/><p:sldId id="258" r:id="rId2"/>)");
    // rId3 uses a package-absolute target while the others are relative to ppt/. rId9 points at a
    // master, not a slide, and must not add a slide.
    parts["ppt/_rels/presentation.xml.rels"] = rels(relationship("rId1", "slide", "slides/slide1.xml") +
                                                    relationship("rId2", "slide", "slides/slide2.xml") +
                                                    relationship("rId3", "slide", "/ppt/slides/slide3.xml") +
                                                    relationship("rId9", "slideMaster", "slideMasters/slideMaster1.xml"));
    // The layout number is n % 2 + 1: slide1 gets layout 2, slide2 gets layout 1, slide3 gets
    // layout 2.
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "slide" + std::to_string(n) + ".xml";
        parts["ppt/slides/" + name] = slide_xml(name);
        parts["ppt/slides/_rels/" + name + ".rels"] =
            rels(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout" + std::to_string(n % 2 + 1) + ".xml"));
    }
    // Both layouts point at master 1, but the master's own relationships name only layout1, so
    // layout2 is reached only through the slides.
    for (int n = 1; n <= 2; ++n) {
        const std::string name = "slideLayout" + std::to_string(n) + ".xml";
        parts["ppt/slideLayouts/" + name] = "<p:sldLayout/>";
        parts["ppt/slideLayouts/_rels/" + name + ".rels"] =
            rels(relationship("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"));
    }
    parts["ppt/slideMasters/slideMaster1.xml"] = "<p:sldMaster/>";
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
        rels(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
             relationship("rId2", "theme", "../theme/theme1.xml"));
    parts["ppt/theme/theme1.xml"] = "<a:theme/>";
    return parts;
}

CoreResult<PresentationModel> load(const Parts& parts, LoadStats* stats = nullptr) {
    return load_presentation(testing::make_package(parts), stats);
}

// A slide without a layout name shows as "-", so one vector comparison checks both the order and
// any missing names.
std::vector<std::string> layout_names(const PresentationModel& model) {
    std::vector<std::string> names;
    for (const auto& slide : model.slides) names.push_back(slide.layout_name.value_or("-"));
    return names;
}

TEST(Loader, OrdersSlidesBySlideIdListAndChainsLayoutsMastersThemes) {
    LoadStats stats;
    const auto model = load(three_slide_deck(), &stats);
    ASSERT_TRUE(model) << model.error().display();
    // slide3 is listed first; slide N uses layout (N % 2) + 1.
    EXPECT_EQ(layout_names(*model),
              (std::vector<std::string>{"slideLayout2.xml", "slideLayout2.xml", "slideLayout1.xml"}));
    // The master name is found through the slide's layout, even though no slide names a master
    // directly.
    for (const auto& slide : model->slides) EXPECT_EQ(slide.master_name, "slideMaster1.xml");
    EXPECT_EQ(model->slide_size.cx, 12192000);
    EXPECT_EQ(model->slide_size.cy, 6858000);
    // get() parses the layouts, masters and themes from the model's render_sources.
    const LazyRenderContext parsed(model->render_sources, model->default_text_style);
    const RenderContext& context = parsed.get();
    // Two layouts are parsed even though the master lists only layout1, so layouts reached from
    // slides are kept too.
    ASSERT_EQ(context.layouts.size(), 2u);
    EXPECT_EQ(context.layouts.at("slideLayout1.xml").master_name, "slideMaster1.xml");
    ASSERT_EQ(context.masters.size(), 1u);
    EXPECT_EQ(context.masters.at("slideMaster1.xml").theme_name, "theme1.xml");
    EXPECT_TRUE(context.themes.contains("theme1.xml"));
    // Counts slide parts actually parsed, one per distinct part here.
    EXPECT_EQ(stats.slides_parsed, 3u);
}

// Layouts, masters and themes are parsed on first need, once, whichever of
// several threads asks first.
TEST(Loader, RenderContextIsParsedOnceOnFirstNeed) {
    auto model = load(three_slide_deck());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->render_sources.layouts.at("slideLayout2.xml").xml, "<p:sldLayout/>");
    // share_model takes the model by move. After this, the render context is reached only through
    // shared.render_context.
    const SharedPresentation shared = share_model(std::move(*model));
    std::vector<const RenderContext*> seen(4);
    {
        std::vector<std::jthread> threads;
        // Each thread writes only its own slot. The jthreads join when the vector is destroyed at
        // the end of the block, so the checks below run after every thread has finished.
        for (auto& slot : seen) threads.emplace_back([&] { slot = &shared.render_context->get(); });
    }
    // All four threads getting the same address shows that get() handed every caller one
    // RenderContext object.
    for (const auto* context : seen) EXPECT_EQ(context, seen[0]);
    EXPECT_EQ(seen[0]->layouts.size(), 2u);
}

// The deck's table styles come from the part its presentation names, or
// from the usual part name when it names none.
TEST(Loader, TableStylesPartIsReadForDrawing) {
    const std::string styles = R"(<a:tblStyleLst xmlns:a="urn:a"><a:tblStyle styleId="{S}"/></a:tblStyleLst>)";
    struct Case {
        const char* name;
        const char* part;
        bool related;
    };
    // In the first case, the presentation relationships are replaced, so only slide1 remains. The
    // target styles/tables.xml resolves against ppt/ to the part written there. The second case
    // has no tableStyles relationship, so ppt/tableStyles.xml has to be found by its name alone.
    const Case cases[] = {
        {"named by a relationship", "ppt/styles/tables.xml", true},
        {"at the usual name", "ppt/tableStyles.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = three_slide_deck();
        parts[c.part] = styles;
        if (c.related) {
            parts["ppt/_rels/presentation.xml.rels"] =
                rels(relationship("rId1", "slide", "slides/slide1.xml") +
                     relationship("rId7", "tableStyles", "styles/tables.xml"));
        }
        const auto model = load(parts);
        ASSERT_TRUE(model) << model.error().display();
        const LazyRenderContext parsed(model->render_sources, model->default_text_style);
        // The parsed table styles are keyed by styleId.
        EXPECT_TRUE(parsed.get().table_styles.contains("{S}"));
    }
}

TEST(Loader, SkipsSlidesWhoseRelationshipOrPartIsMissing) {
    Parts parts = three_slide_deck();
    // The list holds: rId1, which works; rId404, which has no relationship; rId7, which has a
    // relationship but no part; an entry with no r:id; rId2; and rId1 again. Only the first, fifth
    // and sixth entries give slides.
    parts["ppt/presentation.xml"] = presentation(
        R"(<p:sldId r:id="rId1"/><p:sldId r:id="rId404"/><p:sldId r:id="rId7"/><p:sldId/><p:sldId r:id="rId2"/><p:sldId r:id="rId1"/>)");
    parts["ppt/_rels/presentation.xml.rels"] = rels(relationship("rId1", "slide", "slides/slide1.xml") +
                                                    relationship("rId2", "slide", "slides/slide2.xml") +
                                                    relationship("rId7", "slide", "slides/slide7.xml"));
    LoadStats stats;
    const auto model = load(parts, &stats);
    ASSERT_TRUE(model);
    // slide1 is listed twice and loads twice; rId404 and the missing slide7 are skipped.
    EXPECT_EQ(layout_names(*model),
              (std::vector<std::string>{"slideLayout2.xml", "slideLayout1.xml", "slideLayout2.xml"}));
    // ...but is parsed once, both positions sharing one record.
    EXPECT_EQ(stats.slides_parsed, 2u);
    // Positions 0 and 2 must be the same object, not two equal copies.
    EXPECT_EQ(&model->slides[0], &model->slides[2]);
}

TEST(Loader, FallsBackToNumericPartOrderWithoutPresentationRelationships) {
    Parts parts;
    // A slide is listed, but there is no presentation relationships part, so the loader has to
    // find the slides in ppt/slides itself.
    parts["ppt/presentation.xml"] = presentation(R"(<p:sldId r:id="rId1"/>)");
    // The digits after "slide" are compared as numbers, so 10 sorts after 2, "+3" counts as 3, and
    // "slideX", which has no number, comes last.
    for (const char* name : {"slide10.xml", "slide2.xml", "slide1.xml", "slideX.xml", "slide+3.xml"}) {
        parts[std::string("ppt/slides/") + name] = slide_xml(name);
        // Each layout target reuses the slide's file name, so layout_names shows the slide order.
        // The layout parts do not exist, yet their names are still recorded.
        parts[std::string("ppt/slides/_rels/") + name + ".rels"] =
            rels(relationship("rId1", "slideLayout", std::string("../slideLayouts/") + name));
    }
    const auto model = load(parts);
    ASSERT_TRUE(model);
    EXPECT_EQ(layout_names(*model), (std::vector<std::string>{"slide1.xml", "slide2.xml", "slide+3.xml",
                                                              "slide10.xml", "slideX.xml"}));
}

TEST(Loader, FailuresThatStopALoad) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The third case has a relationship but no slide part, and ppt/slides holds nothing to fall
    // back to. It fails with the same message as an empty list.
    const Case cases[] = {
        {"no presentation part", testing::make_package({{"ppt/slides/slide1.xml", "<s/>"}}),
         "zip error: missing ppt/presentation.xml"},
        {"no slides", testing::make_package({{"ppt/presentation.xml", presentation("")}}),
         "xml error: no slides could be parsed"},
        {"listed slide missing, none to scan",
         testing::make_package({{"ppt/presentation.xml", presentation(R"(<p:sldId r:id="rId1"/>)")},
                                {"ppt/_rels/presentation.xml.rels", rels(relationship("rId1", "slide", "slides/slide1.xml"))}}),
         "xml error: no slides could be parsed"},
    };
    for (const auto& c : cases) {
        const auto model = load_presentation(c.bytes);
        ASSERT_FALSE(model) << c.name;
        EXPECT_EQ(model.error().display(), c.message) << c.name;
    }
    // Zero bytes fail while the archive is opened. Only the prefix is checked, because the rest of
    // the text comes from the zip reader.
    const auto empty = load_presentation("");
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().display().starts_with("zip error: open archive: "));
}

TEST(Loader, SlideSizeParsing) {
    struct Case {
        std::string size;
        std::int64_t cx;
        std::int64_t cy;
    };
    // Traced values: "12.5" and a 20-digit overflow both give 0, "+5" gives 5, "-7" stays
    // negative, and an empty value or a lone "-" gives 0. A missing sldSz gives 0 by 0, and the
    // type attribute is ignored.
    const Case cases[] = {
        {R"(<p:sldSz cx="9144000" cy="6858000" type="screen4x3"/>)", 9144000, 6858000},
        {"", 0, 0},
        {R"(<p:sldSz cx="12.5" cy="+5"/>)", 0, 5},
        {R"(<p:sldSz cx="99999999999999999999" cy="-7"/>)", 0, -7},
        {R"(<p:sldSz cx="" cy="-"/>)", 0, 0},
    };
    for (const auto& c : cases) {
        Parts parts = three_slide_deck();
        // Only rId1 is listed, so the deck keeps just slide1 and still loads.
        parts["ppt/presentation.xml"] = presentation(R"(<p:sldId r:id="rId1"/>)", c.size);
        const auto model = load(parts);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->slide_size.cx, c.cx) << c.size;
        EXPECT_EQ(model->slide_size.cy, c.cy) << c.size;
    }
}

TEST(Loader, NotesLayoutsAndMastersMayBeAbsent) {
    Parts parts = three_slide_deck();
    // slide1: notes; slide2: layout part missing; slide3: relationships malformed after the layout.
    parts["ppt/slides/_rels/slide1.xml.rels"] =
        rels(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml") +
             relationship("rId2", "notesSlide", "../notesSlides/notesSlide1.xml"));
    parts["ppt/notesSlides/notesSlide1.xml"] =
        R"(<p:notes><p:cSld><p:spTree><p:sp><p:nvSpPr><p:nvPr><p:ph type="body"/></p:nvPr></p:nvSpPr>)"
        R"(<p:txBody><a:p><a:r><a:t>Remember</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:notes>)";
    parts["ppt/slides/_rels/slide2.xml.rels"] = rels(relationship("rId1", "slideLayout", "../slideLayouts/gone.xml"));
    // This part has no root namespace, and its last element and attribute are never closed. The
    // layout relationship read before the break still counts.
    parts["ppt/slides/_rels/slide3.xml.rels"] =
        "<Relationships>" + relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
        "<Relationship Id=\"rId2\" Type=\"" + std::string(kRelNs) + "notesSlide";
    // The theme part is removed, but the master still names it.
    parts.erase("ppt/theme/theme1.xml");
    const auto model = load(parts);
    ASSERT_TRUE(model) << model.error().display();
    ASSERT_EQ(model->slides.size(), 3u);
    // The slides come in list order (slide3, slide1, slide2), so the bindings name each slide by
    // its part.
    const auto& [s3, s1, s2] = std::tie(model->slides[0], model->slides[1], model->slides[2]);
    EXPECT_EQ(s1.notes, "Remember");
    EXPECT_EQ(s2.notes, std::nullopt);
    // The layout name comes from the relationship even though gone.xml is absent. With no layout
    // part there is no master to find.
    EXPECT_EQ(s2.layout_name, "gone.xml");
    EXPECT_EQ(s2.master_name, std::nullopt);
    EXPECT_EQ(s3.layout_name, "slideLayout1.xml");
    EXPECT_EQ(s3.notes, std::nullopt);
    const LazyRenderContext parsed(model->render_sources, model->default_text_style);
    const RenderContext& context = parsed.get();
    EXPECT_FALSE(context.layouts.contains("gone.xml"));
    // Themes are empty, but the master keeps its theme_name, so a name does not promise a parsed
    // theme.
    EXPECT_TRUE(context.themes.empty());
    EXPECT_EQ(context.masters.at("slideMaster1.xml").theme_name, "theme1.xml");
}

TEST(Loader, MediaMapMovesIntoTheModel) {
    Parts parts = three_slide_deck();
    parts["ppt/media/image1.png"] = "PNGDATA";
    // A file in a subfolder of media is left out. Keys are bare file names without "ppt/media/".
    parts["ppt/media/nested/image2.png"] = "no";
    const auto model = load(parts);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->media.size(), 1u);
    EXPECT_EQ(model->media.at("image1.png"), "PNGDATA");
}

TEST(Loader, ReadWholeFileReportsOperatingSystemErrors) {
    const auto missing = read_whole_file("/nonexistent/deck.pptx");
    ASSERT_FALSE(missing);
    // A missing path is reported as an Io error of kind NotFound, and its display text starts with
    // "io error: ".
    EXPECT_EQ(missing.error().kind(), ErrorKind::Io);
    EXPECT_EQ(missing.error().io_kind(), IoKind::NotFound);
    EXPECT_TRUE(missing.error().display().starts_with("io error: "));
    // Reading a directory fails too, with the Other kind.
    const auto directory = read_whole_file("/");
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().io_kind(), IoKind::Other);

    // A device that never ends stops at the limit instead of exhausting memory.
    const auto endless = read_whole_file("/dev/zero", 1 << 20);
    ASSERT_FALSE(endless);
    // With a limit of 1 << 20, which is 1,048,576 bytes, the overflow is reported as a zip error,
    // not an io error.
    EXPECT_EQ(endless.error().display(), "zip error: open archive: file exceeds the package size limit");
}

// A SmartArt frame draws the shapes its drawing part lays out (named by the
// data part through one of the slide's relationships), moved to the frame;
// an OLE object draws its preview picture in the frame.
TEST(Loader, DiagramDrawingAndOlePreviewResolveIntoTheirFrames) {
    Parts parts = three_slide_deck();
    constexpr std::string_view kDiagramNs = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
    // The first frame sits at (1000000, 2000000) with size 4000000 by 3000000. Its relIds name the
    // data part through rId2, while rId3 to rId5 have no relationships. The second frame is an OLE
    // object. Its Choice requires "v" and is not the branch drawn here. The Fallback picture is
    // found through rId8, and its own xfrm (11, 21, 1, 1) is not what the test expects.
    parts["ppt/slides/slide1.xml"] = std::string(R"(<p:sld xmlns:p="urn:p" xmlns:a="urn:a" xmlns:r="urn:r"><p:cSld><p:spTree>)") +
        R"(<p:graphicFrame><p:xfrm><a:off x="1000000" y="2000000"/><a:ext cx="4000000" cy="3000000"/></p:xfrm>)" +
        R"(<a:graphic><a:graphicData uri=")" + std::string(kDiagramNs) +
        R"("><dgm:relIds xmlns:dgm="urn:dgm" r:dm="rId2" r:lo="rId3" r:qs="rId4" r:cs="rId5"/></a:graphicData></a:graphic></p:graphicFrame>)" +
        R"(<p:graphicFrame><p:xfrm><a:off x="10" y="20"/><a:ext cx="300" cy="400"/></p:xfrm><a:graphic>)" +
        R"(<a:graphicData uri="http://schemas.openxmlformats.org/presentationml/2006/ole"><mc:AlternateContent xmlns:mc="urn:mc">)" +
        R"(<mc:Choice Requires="v"><p:oleObj spid="_x0000_s1"><p:embed/></p:oleObj></mc:Choice>)" +
        R"(<mc:Fallback><p:oleObj r:id="rId7"><p:embed/><p:pic><p:nvPicPr><p:cNvPr id="5" name=""/></p:nvPicPr>)" +
        R"(<p:blipFill><a:blip r:embed="rId8"/></p:blipFill><p:spPr><a:xfrm><a:off x="11" y="21"/><a:ext cx="1" cy="1"/></a:xfrm></p:spPr>)" +
        R"(</p:pic></p:oleObj></mc:Fallback></mc:AlternateContent></a:graphicData></a:graphic></p:graphicFrame>)" +
        "</p:spTree></p:cSld></p:sld>";
    // The frame never names rId6. The drawing part is reached only through the relId in the data
    // part's dataModelExt, looked up in these slide relationships.
    parts["ppt/slides/_rels/slide1.xml.rels"] =
        rels(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml") +
             relationship("rId2", "diagramData", "../diagrams/data1.xml") +
             relationship("rId6", "diagramDrawing", "../diagrams/drawing1.xml") +
             relationship("rId8", "image", "../media/image1.emf"));
    parts["ppt/diagrams/data1.xml"] =
        R"(<dgm:dataModel xmlns:dgm="urn:dgm"><dgm:ptLst/><dgm:extLst><a:ext xmlns:a="urn:a" uri="x">)"
        R"(<dsp:dataModelExt xmlns:dsp="urn:dsp" relId="rId6" minVer="x"/></a:ext></dgm:extLst></dgm:dataModel>)";
    // The shape is drawn at (100, 200), 1000 by 500, and its text box at (150, 250), 900 by 400.
    // Both are relative to the frame.
    parts["ppt/diagrams/drawing1.xml"] =
        R"(<dsp:drawing xmlns:dsp="urn:dsp" xmlns:a="urn:a"><dsp:spTree><dsp:nvGrpSpPr/><dsp:grpSpPr/>)"
        R"(<dsp:sp modelId="{1}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/></dsp:nvSpPr>)"
        R"(<dsp:spPr><a:xfrm><a:off x="100" y="200"/><a:ext cx="1000" cy="500"/></a:xfrm><a:prstGeom prst="rect"/>)"
        R"(<a:solidFill><a:srgbClr val="4472C4"/></a:solidFill></dsp:spPr>)"
        R"(<dsp:txBody><a:bodyPr/><a:p><a:r><a:t>Plan</a:t></a:r></a:p></dsp:txBody>)"
        R"(<dsp:txXfrm><a:off x="150" y="250"/><a:ext cx="900" cy="400"/></dsp:txXfrm></dsp:sp></dsp:spTree></dsp:drawing>)";
    // The bytes are not an image. The test checks only that the preview refers to this media name.
    parts["ppt/media/image1.emf"] = "not really a picture";
    auto model = load(parts);
    ASSERT_TRUE(model) << model.error().display();
    const SharedPresentation shared = share_model(std::move(*model));
    // Slides 3 and 1 both use layout2, but slide3's tree is empty, so this picks slide1.
    const auto& slide = *std::find_if(shared.slide_data->slides.begin(), shared.slide_data->slides.end(),
                                      [](const auto& s) { return s.layout_name == "slideLayout2.xml" && !s.shapes.empty(); });
    const ResolvedSlide resolved = resolve_slide(shared.render_context->get(), slide, 0);
    // There is one resolved shape per graphic frame, in tree order.
    ASSERT_EQ(resolved.shapes.size(), 2u);

    const auto* group = std::get_if<ResolvedGroup>(&resolved.shapes[0].value);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children.size(), 1u);
    const auto* node = std::get_if<ResolvedAutoShape>(&group->children[0].value);
    ASSERT_NE(node, nullptr);
    // The offset is added to the frame: 1000000 + 100 = 1000100 and 2000000 + 200 = 2000200. The
    // size stays 1000 by 500, so the shapes are moved into the frame but not scaled to its 4000000
    // by 3000000 size.
    EXPECT_EQ(node->transform.frame, (Rect{1000100, 2000200, 1000, 500}));
    ASSERT_TRUE(node->text_transform);
    // The text box is moved by the same frame offset: 1000000 + 150 = 1000150 and 2000000 + 250 =
    // 2000250.
    EXPECT_EQ(node->text_transform->frame, (Rect{1000150, 2000250, 900, 400}));
    ASSERT_TRUE(node->body);

    const auto* preview = std::get_if<ResolvedPicture>(&resolved.shapes[1].value);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->media_name, "image1.emf");
    // The preview takes the graphic frame's position and size, not the 1 by 1 box in the picture's
    // own spPr.
    EXPECT_EQ(preview->transform.frame, (Rect{10, 20, 300, 400}));
}

}  // namespace
}  // namespace deckforge
