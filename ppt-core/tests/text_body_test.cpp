#include <gtest/gtest.h>

#include "text_body.hpp"

namespace deckforge {
namespace {

// Parses the first element of `xml` with `parse`.
template <class Parse>
auto parse_first(const std::string& xml, Parse parse) {
    XmlReader reader(xml);
    reader.next();
    return parse(reader);
}

TextBody body(const std::string& inner) {
    return parse_first("<p:txBody xmlns:p=\"p\" xmlns:a=\"a\">" + inner + "</p:txBody>", parse_text_body);
}

TEST(TextBody, ParagraphsAndRuns) {
    const TextBody parsed = body(
        "<a:bodyPr/><a:lstStyle/>"
        "<a:p/>"
        "<a:p><a:r><a:rPr lang=\"en\"/><a:t>first</a:t></a:r><a:br><a:rPr b=\"1\"/></a:br>"
        "<a:r><a:t>second</a:t></a:r><a:fld id=\"{1}\" type=\"slidenum\"><a:rPr sz=\"900\"/><a:t>&lt;7&gt;</a:t></a:fld>"
        "<a:endParaRPr sz=\"1200\"/></a:p>");
    ASSERT_EQ(parsed.paragraphs.size(), 2u);
    EXPECT_EQ(parsed.paragraphs[0].level, 0);
    EXPECT_TRUE(parsed.paragraphs[0].runs.empty());
    const auto& runs = parsed.paragraphs[1].runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(paragraph_text(parsed.paragraphs[1]), "first\nsecond<7>");
    EXPECT_EQ(runs[1].kind, RunKind::Break);
    EXPECT_EQ(runs[1].properties, std::nullopt);
    EXPECT_EQ(runs[3].kind, RunKind::Field);
    EXPECT_EQ(runs[3].field_type, "slidenum");
    ASSERT_TRUE(runs[3].properties);
    EXPECT_EQ(runs[3].properties->size_pt, 9.0f);
    EXPECT_FALSE(parsed.list_style) << "an empty lstStyle is dropped";
}

TEST(TextBody, RunProperties) {
    struct Case {
        const char* xml;
        RunProperties expected;
    };
    RunProperties sized;
    sized.size_pt = 18.0f;
    RunProperties flags;
    flags.bold = true;
    flags.italic = false;
    flags.underline = true;
    flags.strike = false;
    RunProperties not_underlined;
    not_underlined.underline = false;
    not_underlined.strike = true;
    RunProperties faces;
    faces.latin = "Calibri";
    faces.ea = "+mn-ea";
    const Case cases[] = {
        {R"(<a:rPr sz="1800"/>)", sized},
        {R"(<a:rPr sz="12.5"/>)", {}},
        {R"(<a:rPr b="True" i="yes" u="sng" strike="noStrike"/>)", flags},
        {R"(<a:rPr u="none" strike="sngStrike"/>)", not_underlined},
        {R"(<a:rPr><a:latin typeface=""/><a:latin typeface="Calibri"/><a:latin typeface="Arial"/><a:ea typeface="+mn-ea"/></a:rPr>)",
         faces},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_first(c.xml, parse_run_properties), c.expected) << c.xml;
}

TEST(TextBody, ParagraphProperties) {
    const ParagraphProperties p = parse_first(
        R"(<a:pPr marL="12.5" indent="-342900" algn="ctr">)"
        R"(<a:lnSpc><a:spcPct val="150000"/></a:lnSpc><a:spcBef><a:spcPts val="600"/></a:spcBef>)"
        R"(<a:spcAft><a:bogus/></a:spcAft>)"
        R"(<a:buFont typeface=""/><a:buFont typeface="Wingdings"/><a:buSzPct val="75000"/>)"
        R"(<a:buChar char="&#8226;"/><a:buNone/><a:defRPr sz="2400"/></a:pPr>)",
        parse_paragraph_properties);
    EXPECT_EQ(p.margin_left, std::nullopt);
    EXPECT_EQ(p.indent, -342900);
    EXPECT_EQ(p.align, "ctr");
    EXPECT_EQ(p.line_spacing, Spacing{PercentSpacing{150000}});
    EXPECT_EQ(p.space_before, Spacing{PointSpacing{6.0f}});
    EXPECT_EQ(p.space_after, std::nullopt);
    EXPECT_EQ(p.bullet_font, "Wingdings");
    EXPECT_EQ(p.bullet_size, 75000);
    EXPECT_TRUE(std::holds_alternative<NoBullet>(p.bullet)) << "the last bullet element wins";
    EXPECT_EQ(p.default_run.size_pt, 24.0f);

    const ParagraphProperties numbered =
        parse_first(R"(<a:pPr><a:buAutoNum type="arabicPeriod" startAt="3"/></a:pPr>)", parse_paragraph_properties);
    EXPECT_EQ(numbered.bullet, Bullet{(AutoNumberBullet{"arabicPeriod", 3})});
}

TEST(TextBody, ParagraphLevelsAndAlignment) {
    const TextBody parsed = body(R"(<a:p><a:pPr lvl="2" algn="r"/></a:p><a:p><a:pPr lvl="300"/></a:p><a:p><a:pPr lvl="x"/></a:p>)");
    ASSERT_EQ(parsed.paragraphs.size(), 3u);
    EXPECT_EQ(parsed.paragraphs[0].level, 2);
    EXPECT_EQ(parsed.paragraphs[0].align, "r");
    EXPECT_EQ(parsed.paragraphs[1].level, 0);
    EXPECT_EQ(parsed.paragraphs[2].level, 0);
}

TEST(TextBody, BodyProperties) {
    const TextBody parsed = body(
        R"(<a:bodyPr anchor="ctr" anchorCtr="1" lIns="91440" tIns="bad" wrap="none" vert="vert270">)"
        R"(<a:noAutofit/><a:normAutofit fontScale="62500" lnSpcReduction="20000"/></a:bodyPr>)");
    const BodyProperties& b = parsed.body_properties;
    EXPECT_EQ(b.anchor, "ctr");
    EXPECT_EQ(b.anchor_ctr, true);
    EXPECT_EQ(b.inset_left, 91440);
    EXPECT_EQ(b.inset_top, std::nullopt);
    EXPECT_EQ(b.wrap, false);
    EXPECT_EQ(b.vert, "vert270");
    EXPECT_EQ(b.autofit, Autofit{(NormAutofit{62500, 20000})});
    EXPECT_EQ(body(R"(<a:bodyPr wrap="square"><a:spAutoFit/></a:bodyPr>)").body_properties.wrap, true);
}

TEST(TextBody, ListStyles) {
    const ListStyle only_second =
        parse_first(R"(<a:lstStyle><a:lvl2pPr marL="457200"/><a:lvl0pPr/><a:lvl10pPr/><a:extLst/></a:lstStyle>)",
                    parse_list_style);
    EXPECT_FALSE(only_second.default_level);
    for (std::size_t level = 0; level < 9; ++level) EXPECT_EQ(only_second.levels[level].has_value(), level == 1);
    EXPECT_EQ(only_second.levels[1]->margin_left, 457200);

    const TextStyles styles = parse_first(
        R"(<p:txStyles><p:titleStyle><a:lvl1pPr algn="l"/></p:titleStyle><p:bodyStyle><a:lvl1pPr marL="1"/><a:lvl1pPr marL="2"/></p:bodyStyle>)"
        R"(<p:otherStyle><a:defPPr algn="just"/></p:otherStyle></p:txStyles>)",
        parse_text_styles);
    EXPECT_EQ(styles.title.levels[0]->align, "l");
    EXPECT_EQ(styles.body.levels[0]->margin_left, 2) << "a later level replaces the earlier one";
    EXPECT_EQ(styles.other.default_level->align, "just");

    EXPECT_TRUE(body(R"(<a:lstStyle><a:lvl1pPr/></a:lstStyle>)").list_style) << "a present level keeps the style";
}

TEST(TextBody, DamageKeepsCompletedParagraphs) {
    const std::string xml = R"(<p:txBody><a:p><a:r><a:t>kept</a:t></a:r></a:p><a:p><a:r><a:t>lost)";
    XmlReader reader(xml);
    reader.next();
    const TextBody parsed = parse_text_body(reader);
    ASSERT_EQ(parsed.paragraphs.size(), 1u);
    EXPECT_EQ(paragraph_text(parsed.paragraphs[0]), "kept");
    EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace deckforge
