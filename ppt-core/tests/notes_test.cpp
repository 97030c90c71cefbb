/*
 * Tests for reading speaker notes from a notes slide. extract_notes_text returns the text or
 * nullopt, extract_notes also reports whether body placeholders supplied the text, and is_blank
 * decides what counts as empty. The notes_slide and shape helpers build the minimal XML for each
 * case.
 */
#include <gtest/gtest.h>

#include "notes.hpp"

namespace deckforge {
namespace {

std::string notes_slide(std::string_view shapes) {
    return std::string(R"(<p:notes xmlns:p="urn:p" xmlns:a="urn:a"><p:cSld><p:spTree><p:nvGrpSpPr/>)") +
           std::string(shapes) + "</p:spTree></p:cSld></p:notes>";
}

std::string shape(std::string_view placeholder_type, std::string_view paragraphs) {
    // An empty type leaves out nvPr, so the shape is not a placeholder at all.
    std::string ph = placeholder_type.empty() ? "" : "<p:nvPr><p:ph type=\"" + std::string(placeholder_type) + "\"/></p:nvPr>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"n\"/>" + ph + "</p:nvSpPr><p:txBody><a:bodyPr/>" +
           std::string(paragraphs) + "</p:txBody></p:sp>";
}

TEST(Notes, ExtractionRules) {
    struct Case {
        const char* name;
        std::string xml;
        std::optional<std::string> expected;
    };
    // Traced rules: only body placeholders are read while they hold text; otherwise every
    // top-level shape is read. A paragraph holding only blanks adds no line, so the result is "one
    // two\nthree". Shapes inside a group are skipped, so the hidden body there leads to the
    // fallback. Broken XML keeps the paragraphs finished before the break.
    const Case cases[] = {
        {"body placeholder only",
         notes_slide(shape("sldImg", "") + shape("body", "<a:p><a:r><a:t>Say hello</a:t></a:r></a:p>") +
                     shape("sldNum", "<a:p><a:fld type=\"slidenum\"><a:t>3</a:t></a:fld></a:p>")),
         "Say hello"},
        {"runs, fields and breaks",
         notes_slide(shape("body",
                           "<a:p><a:r><a:t>one </a:t></a:r><a:br/><a:fld><a:t>two</a:t></a:fld></a:p>"
                           "<a:p><a:r><a:t>   </a:t></a:r></a:p><a:p><a:r><a:t>three</a:t></a:r></a:p>")),
         "one two\nthree"},
        {"empty body falls back to every shape",
         notes_slide(shape("body", "<a:p/>") + shape("sldNum", "<a:p><a:fld><a:t>7</a:t></a:fld></a:p>")),
         "7"},
        {"white space only is absent", notes_slide(shape("body", "<a:p><a:r><a:t> \t\u00A0\u3000</a:t></a:r></a:p>")),
         std::nullopt},
        {"groups and pictures are not read",
         notes_slide("<p:grpSp>" + shape("body", "<a:p><a:r><a:t>hidden</a:t></a:r></a:p>") + "</p:grpSp>" +
                     shape("", "<a:p><a:r><a:t>shown</a:t></a:r></a:p>")),
         "shown"},
        {"prefixed type attribute", notes_slide("<p:sp><p:nvSpPr><p:nvPr><p:ph p:type=\"body\"/></p:nvPr></p:nvSpPr>"
                                                "<p:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>" +
                                                shape("", "<a:p><a:r><a:t>y</a:t></a:r></a:p>")),
         "x"},
        {"no shape tree", "<p:notes/>", std::nullopt},
        {"error keeps completed paragraphs",
         "<p:notes><p:cSld><p:spTree>" + shape("body", "<a:p><a:r><a:t>kept</a:t></a:r></a:p>") +
             "<p:sp><p:txBody><a:p><a:r><a:t>lost",
         "kept"},
        {"text outside t is ignored", notes_slide(shape("body", "<a:p>stray<a:r><a:t>x</a:t></a:r></a:p>")), "x"},
    };
    // Each case names itself in the failure message.
    for (const auto& c : cases) EXPECT_EQ(extract_notes_text(c.xml), c.expected) << c.name;
}

TEST(Notes, RemembersWhetherBodyPlaceholdersGaveTheText) {
    const std::string number = shape("sldNum", "<a:p><a:fld><a:t>7</a:t></a:fld></a:p>");
    const NotesText body = extract_notes(notes_slide(shape("body", "<a:p><a:r><a:t>spoken</a:t></a:r></a:p>") + number));
    EXPECT_EQ(body.text, "spoken");
    EXPECT_TRUE(body.from_body);
    // The body is empty, so the text falls back to the slide number shape and from_body is false.
    const NotesText fallback = extract_notes(notes_slide(shape("body", "<a:p/>") + number));
    EXPECT_EQ(fallback.text, "7");
    EXPECT_FALSE(fallback.from_body);
}

TEST(Notes, Blankness) {
    EXPECT_TRUE(is_blank(""));
    // Unicode white space counts as blank, including the em space and the paragraph separator, not
    // just ASCII blanks.
    EXPECT_TRUE(is_blank(" \n\r\t\u2003\u2029"));
    EXPECT_FALSE(is_blank(" a "));
    EXPECT_FALSE(is_blank("\u200B"));  // zero-width space is not white space
}

}  // namespace
}  // namespace deckforge
