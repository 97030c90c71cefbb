/*
 * Tests the text body parsers for whole bodies, run properties, paragraph properties, list styles
 * and slide text styles on small DrawingML snippets. parse_first puts a fresh XmlReader on the
 * snippet's outer element and hands it to the parser under test, while body wraps markup in a
 * txBody with the p and a prefixes declared. Tests compare parsed fields with expected values,
 * covering which of repeated elements wins, how malformed numbers become absent values, the cap on
 * tab stops, and what survives a truncated document.
 */
#include <gtest/gtest.h>

#include <string>

#include "text_body.hpp"

namespace deckforge {
namespace {

// Parses the first element of `xml` with `parse`.
template <class Parse>
auto parse_first(const std::string& xml, Parse parse) {
    // A single next() leaves the reader on the outer element itself, which is where each parser
    // expects to start; the return type is whatever the given parser returns.
    XmlReader reader(xml);
    reader.next();
    return parse(reader);
}

TextBody body(const std::string& inner) {
    // Declares the p and a prefixes so the inner markup can use them.
    return parse_first("<p:txBody xmlns:p=\"p\" xmlns:a=\"a\">" + inner + "</p:txBody>", parse_text_body);
}

// A br is a Break run that paragraph_text shows as a newline, and its rPr is not kept. A fld is a
// Field run with its type and its own properties, sz 900 giving 9 pt. Entities in a:t are decoded,
// so the field reads <7>, and endParaRPr is stored apart, sz 1200 giving 12 pt.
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
    EXPECT_FALSE(parsed.paragraphs[0].end_properties);
    ASSERT_TRUE(parsed.paragraphs[1].end_properties);
    EXPECT_EQ(parsed.paragraphs[1].end_properties->size_pt, 12.0f);
}

// sz is in hundredths of a point, so 1800 gives 18 and 12.5 is rejected. True reads as true but
// yes as false, not absent; u other than none and strike other than noStrike set the flags, and
// the raw styles are kept.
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
    flags.underline_style = "sng";
    flags.strike = false;
    flags.strike_style = "noStrike";
    RunProperties not_underlined;
    not_underlined.underline = false;
    not_underlined.underline_style = "none";
    not_underlined.strike = true;
    not_underlined.strike_style = "dblStrike";
    // Of repeated latin elements the first non-empty typeface wins: the empty one is skipped and
    // Arial after Calibri is ignored.
    RunProperties faces;
    faces.latin = "Calibri";
    faces.ea = "+mn-ea";
    // baseline and spc keep their raw integers, highlight takes the color inside it, and uFill
    // takes its solid fill's color.
    RunProperties details;
    details.caps = "small";
    details.baseline = -25000;
    details.spacing = 300;
    details.highlight = Color{RgbColor{255, 255, 0}, {}};
    details.underline_color = Color{std::string("accent2"), {}};
    details.hyperlink = "rId4";
    // uFillTx gives a FollowText underline color, and a hlinkClick without r:id still yields an
    // empty hyperlink rather than none.
    RunProperties followed;
    followed.underline_color = FollowText{};
    followed.hyperlink = "";
    const Case cases[] = {
        {R"(<a:rPr sz="1800"/>)", sized},
        {R"(<a:rPr sz="12.5"/>)", {}},
        {R"(<a:rPr b="True" i="yes" u="sng" strike="noStrike"/>)", flags},
        {R"(<a:rPr u="none" strike="dblStrike"/>)", not_underlined},
        {R"(<a:rPr><a:latin typeface=""/><a:latin typeface="Calibri"/><a:latin typeface="Arial"/><a:ea typeface="+mn-ea"/></a:rPr>)",
         faces},
        {R"(<a:rPr cap="small" baseline="-25000" spc="300"><a:highlight><a:srgbClr val="FFFF00"/></a:highlight>)"
         R"(<a:uFill><a:solidFill><a:schemeClr val="accent2"/></a:solidFill></a:uFill>)"
         R"(<a:hlinkClick xmlns:r="r" r:id="rId4"/></a:rPr>)",
         details},
        // Malformed numbers are absent; a link without a target is still a link.
        {R"(<a:rPr baseline="30%" spc="1.5"><a:uFillTx/><a:hlinkClick action="ppaction://hlinkshowjump"/></a:rPr>)",
         followed},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_first(c.xml, parse_run_properties), c.expected) << c.xml;
}

// marL 12.5 is rejected, spcPct keeps the raw 150000, spcPts 600 becomes 6 points, and an spcAft
// holding only an unknown child gives no spacing. The bullet font is the first non-empty typeface,
// yet the bullet itself comes from the last of buChar and buNone, and defRPr follows the run
// rules, sz 2400 giving 24.
TEST(TextBody, ParagraphProperties) {
    const ParagraphProperties p = parse_first(
        R"(<a:pPr marL="12.5" indent="-342900" algn="ctr" rtl="1">)"
        R"(<a:lnSpc><a:spcPct val="150000"/></a:lnSpc><a:spcBef><a:spcPts val="600"/></a:spcBef>)"
        R"(<a:spcAft><a:bogus/></a:spcAft>)"
        R"(<a:buFont typeface=""/><a:buFont typeface="Wingdings"/><a:buSzPct val="75000"/>)"
        R"(<a:buChar char="&#8226;"/><a:buNone/><a:defRPr sz="2400"/></a:pPr>)",
        parse_paragraph_properties);
    EXPECT_EQ(p.margin_left, std::nullopt);
    EXPECT_EQ(p.indent, -342900);
    EXPECT_EQ(p.align, "ctr");
    EXPECT_EQ(p.rtl, true);
    EXPECT_EQ(p.line_spacing, Spacing{PercentSpacing{150000}});
    EXPECT_EQ(p.space_before, Spacing{PointSpacing{6.0f}});
    EXPECT_EQ(p.space_after, std::nullopt);
    EXPECT_EQ(p.bullet_font, BulletFont{"Wingdings"});
    EXPECT_EQ(p.bullet_size, BulletSize{BulletSizePercent{75000}});
    EXPECT_TRUE(std::holds_alternative<NoBullet>(p.bullet)) << "the last bullet element wins";
    EXPECT_EQ(p.default_run.size_pt, 24.0f);

    // buAutoNum keeps its scheme type and startAt; rtl stays unset unless the attribute is
    // present, and rtl 0 gives false.
    const ParagraphProperties numbered =
        parse_first(R"(<a:pPr><a:buAutoNum type="arabicPeriod" startAt="3"/></a:pPr>)", parse_paragraph_properties);
    EXPECT_EQ(numbered.bullet, Bullet{(AutoNumberBullet{"arabicPeriod", 3})});
    EXPECT_EQ(numbered.rtl, std::nullopt) << "no direction given: the list styles decide";
    EXPECT_EQ(parse_first(R"(<a:pPr rtl="0"/>)", parse_paragraph_properties).rtl, false);
}

TEST(TextBody, BulletLookAndTabs) {
    // The first of buFontTx and buFont decides the bullet font, buClr holds a color rather than
    // following the text, and buSzPts keeps the raw 1400.
    const ParagraphProperties own = parse_first(
        R"(<a:pPr marR="228600" defTabSz="457200"><a:buClr><a:srgbClr val="FF0000"/></a:buClr><a:buSzPts val="1400"/>)"
        R"(<a:buFontTx/><a:buFont typeface="Wingdings"/>)"
        R"(<a:tabLst><a:tab pos="914400" algn="r"/><a:tab pos="x"/><a:tab pos="1828800"/></a:tabLst></a:pPr>)",
        parse_paragraph_properties);
    EXPECT_EQ(own.margin_right, 228600);
    EXPECT_EQ(own.default_tab_size, 457200);
    EXPECT_EQ(own.bullet_color, FollowingColor{(Color{RgbColor{255, 0, 0}, {}})});
    EXPECT_EQ(own.bullet_size, BulletSize{BulletSizePoints{1400}});
    EXPECT_EQ(own.bullet_font, BulletFont{FollowText{}}) << "the first bullet font wins";
    // The stop with pos x is dropped, and a stop without algn has no alignment; false means no
    // stops were cut.
    const TabStops tabs{{{914400, "r"}, {1828800, std::nullopt}}, false};
    EXPECT_EQ(own.tab_stops, tabs) << "a stop without a readable position is skipped";

    const ParagraphProperties follow = parse_first(
        R"(<a:pPr><a:buSzPct val="50000"/><a:buSzTx/><a:buClrTx/></a:pPr>)", parse_paragraph_properties);
    EXPECT_EQ(follow.bullet_size, BulletSize{FollowText{}}) << "the last size element wins";
    EXPECT_EQ(follow.bullet_color, FollowingColor{FollowText{}});

    std::string many = "<a:pPr><a:tabLst>";
    // 10000 stops 12700 apart are cut to the first 64, so the last kept sits at 64 * 12700 =
    // 812800, and truncated records the loss.
    for (int i = 1; i <= 10000; ++i) many += "<a:tab pos=\"" + std::to_string(i * 12700) + "\"/>";
    many += "</a:tabLst></a:pPr>";
    const ParagraphProperties crowded = parse_first(many, parse_paragraph_properties);
    ASSERT_TRUE(crowded.tab_stops);
    EXPECT_EQ(crowded.tab_stops->stops.size(), 64u);
    EXPECT_EQ(crowded.tab_stops->stops.back().position, 64 * 12700);
    EXPECT_TRUE(crowded.tab_stops->truncated);
}

TEST(TextBody, ParagraphLevelsAndAlignment) {
    // lvl 300 and a non-numeric lvl both leave the level at 0 rather than clamping, and algn is
    // copied onto the paragraph.
    const TextBody parsed = body(R"(<a:p><a:pPr lvl="2" algn="r"/></a:p><a:p><a:pPr lvl="300"/></a:p><a:p><a:pPr lvl="x"/></a:p>)");
    ASSERT_EQ(parsed.paragraphs.size(), 3u);
    EXPECT_EQ(parsed.paragraphs[0].level, 2);
    EXPECT_EQ(parsed.paragraphs[0].align, "r");
    EXPECT_EQ(parsed.paragraphs[1].level, 0);
    EXPECT_EQ(parsed.paragraphs[2].level, 0);
}

TEST(TextBody, BodyProperties) {
    // tIns bad is absent and wrap none gives false while square gives true; of noAutofit then
    // normAutofit the later wins, keeping fontScale and lnSpcReduction raw.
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

    const BodyProperties columns =
        body(R"(<a:bodyPr rot="-5400000" numCol="16000" spcCol="91440"/>)").body_properties;
    EXPECT_EQ(columns.rotation, -5400000);
    EXPECT_EQ(columns.columns, 16000);
    EXPECT_EQ(columns.column_spacing, 91440);
    EXPECT_EQ(body(R"(<a:bodyPr numCol="99999999999"/>)").body_properties.columns, std::nullopt);
}

TEST(TextBody, ListStyles) {
    // lvl2pPr lands in levels[1], so level N is stored at index N - 1; lvl0pPr and lvl10pPr fall
    // outside 1 to 9 and are ignored, as is extLst, leaving no default level.
    const ListStyle only_second =
        parse_first(R"(<a:lstStyle><a:lvl2pPr marL="457200"/><a:lvl0pPr/><a:lvl10pPr/><a:extLst/></a:lstStyle>)",
                    parse_list_style);
    EXPECT_FALSE(only_second.default_level);
    for (std::size_t level = 0; level < 9; ++level) EXPECT_EQ(only_second.levels[level].has_value(), level == 1);
    EXPECT_EQ(only_second.levels[1]->margin_left, 457200);

    // titleStyle, bodyStyle and otherStyle fill title, body and other, with defPPr going to
    // default_level.
    const TextStyles styles = parse_first(
        R"(<p:txStyles><p:titleStyle><a:lvl1pPr algn="l"/></p:titleStyle><p:bodyStyle><a:lvl1pPr marL="1"/><a:lvl1pPr marL="2"/></p:bodyStyle>)"
        R"(<p:otherStyle><a:defPPr algn="just"/></p:otherStyle></p:txStyles>)",
        parse_text_styles);
    EXPECT_EQ(styles.title.levels[0]->align, "l");
    EXPECT_EQ(styles.body.levels[0]->margin_left, 2) << "a later level replaces the earlier one";
    EXPECT_EQ(styles.other.default_level->align, "just");

    EXPECT_TRUE(body(R"(<a:lstStyle><a:lvl1pPr/></a:lstStyle>)").list_style) << "a present level keeps the style";
}

// The second paragraph breaks off inside its text, so only the closed first paragraph is returned
// and the reader stays failed for the caller to see. The reader is built by hand because this
// txBody is never closed.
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
