#include <gtest/gtest.h>

#include <string>

#include "geometry_source.hpp"
#include "part_parser.hpp"
#include "ppt-core/geometry.hpp"

namespace deckforge {
namespace {

using namespace geometry;

Compiled compiled(const std::string& xml, AdjustMode mode = AdjustMode::Guides) {
    const std::string document = R"(<a:custGeom xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)" +
                                 xml + "</a:custGeom>";
    XmlReader reader(document);
    reader.next();
    return compile(read_geometry_source(reader), mode);
}

TEST(Geometry, FormulasCompileToSlotsAndConstants) {
    const Compiled c = compiled(
        R"(<a:avLst><a:gd name="adj" fmla="val 25000"/></a:avLst>)"
        R"(<a:gdLst><a:gd name="x1" fmla="*/ w adj 100000"/><a:gd name="x1" fmla="+- x1 -5 0"/></a:gdLst>)"
        R"(<a:rect l="x1" t="t" r="r" b="b"/>)"
        R"(<a:pathLst><a:path w="100" h="50" fill="darken" stroke="0"><a:moveTo><a:pt x="0" y="x1"/></a:moveTo>)"
        R"(<a:arcTo wR="10" hR="20" stAng="0" swAng="cd4"/><a:close/></a:path></a:pathLst>)");
    const CustomGeometry& g = c.geometry;
    EXPECT_EQ(g.problems, 0);
    const std::int32_t adj = builtin_count, first_x1 = builtin_count + 1, second_x1 = builtin_count + 2;
    ASSERT_EQ(g.guides.size(), 3u);
    EXPECT_EQ(g.guides[0], (Instruction{Op::Val, adj, {25000, -1}, {}, {}}));
    EXPECT_EQ(g.guides[1], (Instruction{Op::MulDiv, first_x1, {0, 0}, {0, adj}, {100000, -1}}));
    // A redefinition reads the earlier value and shadows it from then on.
    EXPECT_EQ(g.guides[2], (Instruction{Op::AddSub, second_x1, {0, first_x1}, {-5, -1}, {0, -1}}));
    EXPECT_EQ(g.text_rect->l, (Operand{0, second_x1}));
    EXPECT_EQ(g.slot_count, builtin_count + 3);
    ASSERT_EQ(g.paths.size(), 1u);
    EXPECT_EQ(g.paths[0], (PathInfo{100, 50, PathFill::Darken, false, 0, 3}));
    EXPECT_EQ(g.steps[1].command, Command::ArcTo);
    EXPECT_EQ(g.steps[1].args[3], (Operand{0, 34}));  // cd4

    // A preset's avLst are inputs with defaults, not guides.
    const Compiled preset = compiled(R"(<a:avLst><a:gd name="adj" fmla="val 25000"/></a:avLst>)", AdjustMode::Inputs);
    EXPECT_TRUE(preset.geometry.guides.empty());
    EXPECT_EQ(preset.inputs, (std::vector<std::pair<std::string, double>>{{"adj", 25000}}));
}

TEST(Geometry, BadFormulasCountAsZeroAndAreReported) {
    const struct {
        const char* name;
        const char* guides;
        std::uint8_t problems;
    } cases[] = {
        {"unknown operator", R"(<a:gd name="g" fmla="pow 2 3"/>)", UnknownOperator},
        {"missing argument", R"(<a:gd name="g" fmla="*/ w 2"/>)", UnknownOperator},
        {"empty formula", R"(<a:gd name="g" fmla=""/>)", UnknownOperator},
        {"undefined guide", R"(<a:gd name="g" fmla="+- nowhere 1 0"/>)", UndefinedGuide},
        // A guide cannot read itself or a later one: no cycle can form.
        {"self reference", R"(<a:gd name="g" fmla="+- g 1 0"/>)", UndefinedGuide},
        {"forward reference", R"(<a:gd name="p" fmla="val q"/><a:gd name="q" fmla="val 1"/>)", UndefinedGuide},
        {"numbers are fine", R"(<a:gd name="g" fmla="+/ -1.5 +2e3 7"/>)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Compiled out = compiled(std::string("<a:gdLst>") + c.guides + "</a:gdLst>");
        EXPECT_EQ(out.geometry.problems, c.problems);
    }
}

TEST(Geometry, HugeGeometriesStopAtTheLimits) {
    std::string guides = "<a:gdLst>";
    for (int i = 0; i < 100000; ++i) guides += R"(<a:gd name="g" fmla="+- g 1 0"/>)";
    guides += "</a:gdLst>";
    std::string path = "<a:pathLst><a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>";
    for (int i = 0; i < 1000000; ++i) path += R"(<a:lnTo><a:pt x="1" y="2"/></a:lnTo>)";
    path += "</a:path></a:pathLst>";
    const CustomGeometry g = compiled(guides + path).geometry;
    EXPECT_EQ(g.guides.size(), max_guides);
    EXPECT_EQ(g.steps.size(), max_steps);
    EXPECT_TRUE(g.problems & TooLarge);
}

TEST(Geometry, EveryPresetIsCompiledIn) {
    EXPECT_EQ(preset_names().size(), 187u);
    EXPECT_TRUE(std::is_sorted(preset_names().begin(), preset_names().end()));
    const Program* round_rect = preset("roundRect");
    ASSERT_NE(round_rect, nullptr);
    ASSERT_EQ(round_rect->adjust.size(), 1u);
    EXPECT_EQ(round_rect->adjust[0].name, "adj");
    EXPECT_EQ(round_rect->adjust[0].value, 16667);
    EXPECT_TRUE(round_rect->text_rect.has_value());
    EXPECT_EQ(preset("flowChartData"), nullptr);
    EXPECT_EQ(preset(""), nullptr);
}

TEST(Geometry, CustomGeometryMakesAnAutoShape) {
    const ParsedPart part = parse_part(
        R"(<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
        R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><p:cSld><p:spTree>)"
        R"(<p:sp><p:spPr><a:custGeom><a:pathLst><a:path w="10" h="10"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>)"
        R"(<a:lnTo><a:pt x="10" y="10"/></a:lnTo></a:path></a:pathLst></a:custGeom></p:spPr></p:sp>)"
        R"(</p:spTree></p:cSld></p:sld>)",
        std::nullopt, {});
    ASSERT_EQ(part.shapes.size(), 1u);
    const auto& shape = std::get<AutoShape>(part.shapes[0].value);
    ASSERT_TRUE(shape.geometry.custom);
    EXPECT_FALSE(shape.geometry.preset);
    EXPECT_EQ(shape.geometry.custom->steps.size(), 2u);
}

}  // namespace
}  // namespace deckforge
