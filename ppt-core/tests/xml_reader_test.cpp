/*
 * Tests XmlReader, a pull parser. Each next() call returns one event, and name(), local_name(),
 * text() and attribute() describe that current event. The trace helper turns a whole event stream
 * into a string. The tests pin text merging, normalisation, attribute lookup, subtree skipping, a
 * nesting limit of 256 and a sticky Error event. Readers can be dropped midway, nested and reused
 * without affecting one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml_reader.hpp"

namespace deckforge {
namespace {

using Event = XmlReader::Event;

// Renders the event stream compactly: <name> <name/> </name> "text" !error.
std::string trace(std::string_view xml) {
    // Renders each event until EndOfDocument or Error, so an error shows as "!error" after the
    // events that preceded it.
    XmlReader reader(xml);
    std::string out;
    for (;;) {
        switch (reader.next()) {
        case Event::StartElement: out += "<" + std::string(reader.name()) + ">"; break;
        case Event::EmptyElement: out += "<" + std::string(reader.name()) + "/>"; break;
        case Event::EndElement: out += "</" + std::string(reader.name()) + ">"; break;
        case Event::Text: out += "\"" + std::string(reader.text()) + "\""; break;
        case Event::EndOfDocument: return out;
        case Event::Error: return out + "!error";
        }
    }
}

TEST(XmlReader, EventsInDocumentOrder) {
    // The declaration and the comment produce no events. Entity text and CDATA merge into one Text
    // event, "x & y<z>". Whitespace-only text is still reported, and <d></d> gives start and end
    // events, not EmptyElement.
    EXPECT_EQ(trace("<?xml version=\"1.0\"?><!-- c --><p:a xmlns:p=\"urn:p\"><p:b/>x &amp; y<![CDATA[<z>]]><c> </c><d></d></p:a>"),
              "<p:a><p:b/>\"x & y<z>\"<c>\" \"</c><d></d></p:a>");
}

TEST(XmlReader, MalformedInputEndsWithAnErrorAfterWhatCameBefore) {
    // Events already read are reported before the error. A missing close tag is detected only at
    // end of input, and empty input is an error straight away.
    EXPECT_EQ(trace("<a><b></a>"), "<a><b>!error");
    EXPECT_EQ(trace("<a><b/>"), "<a><b/>!error");
    EXPECT_EQ(trace(""), "!error");
    EXPECT_EQ(trace("not xml"), "!error");
}

// Text read before the error is still delivered, as with "before ". Duplicate attributes, '<' in a
// value, unquoted values, a second root, trailing text, unterminated comments or CDATA, the
// character references &#0; and &#x110000;, and any DOCTYPE each end the stream in Error.
TEST(XmlReader, WellFormednessErrorsKeepWhatCameBefore) {
    const struct {
        const char* xml;
        const char* events;
    } cases[] = {
        {"<a><b>x</c></a>", "<a><b>\"x\"!error"},
        {"<a>before &bogus; after</a>", "<a>\"before \"!error"},
        {"<a>ok\x01</a>", "<a>\"ok\"!error"},
        {"<a x=\"1\" x=\"2\"/>", "!error"},
        {"<a x=\"<\"/>", "!error"},
        {"<a x=1/>", "!error"},
        {"<a/><b/>", "<a/>!error"},
        {"<a/>tail", "<a/>!error"},
        {"<a><!-- open </a>", "<a>!error"},
        {"<a><![CDATA[open</a>", "<a>!error"},
        {"<a>&#0;</a>", "<a>!error"},
        {"<a>&#x110000;</a>", "<a>!error"},
        {"<!DOCTYPE a><a/>", "!error"},
    };
    for (const auto& c : cases) EXPECT_EQ(trace(c.xml), c.events) << c.xml;
}

// The duplicate check must not be quadratic: 300,000 attributes took
// minutes when every attribute was compared with every earlier one.
TEST(XmlReader, ElementsWithVeryManyAttributesStayLinear) {
    // A duplicate must be found whether it repeats the first attributes (x17) or the very last
    // (x299999).
    constexpr int count = 300000;
    std::string xml = "<a";
    for (int i = 0; i < count; ++i) xml += " x" + std::to_string(i) + "=\"\"";
    EXPECT_EQ(trace(xml + "/>"), "<a/>");
    // A duplicate is still found, early or late.
    EXPECT_EQ(trace(xml + " x17=\"\"/>"), "!error");
    EXPECT_EQ(trace(xml + " x299999=\"\"/>"), "!error");

    xml += "/>";
    XmlReader reader(xml);
    ASSERT_EQ(reader.next(), Event::EmptyElement);
    // The attribute exists with an empty value, which gives "" rather than nullopt.
    EXPECT_EQ(reader.attribute("x299999"), "");
}

TEST(XmlReader, LineEndsAndAttributeWhiteSpaceAreNormalised) {
    // The leading UTF-8 byte-order mark is skipped, and CRLF and lone CR become LF in both text
    // and CDATA.
    EXPECT_EQ(trace("\xEF\xBB\xBF<a>one\r\ntwo\rthree<![CDATA[\r\n]]></a>"), "<a>\"one\ntwo\nthree\n\"</a>");
    // In attribute values, a tab and a CRLF each become one space. The reference &#10; stays a
    // real newline, and single-quoted values decode &apos;.
    XmlReader reader("<a v=\"x\ty\r\nz&#10;\" w='it&apos;s'/>");
    ASSERT_EQ(reader.next(), Event::EmptyElement);
    EXPECT_EQ(reader.attribute("v"), "x y z\n");
    EXPECT_EQ(reader.attribute("w"), "it's");
}

TEST(XmlReader, CommentsAndInstructionsDoNotSplitText) {
    // Comments and processing instructions vanish without splitting the text. &#x4E2D; is written
    // as its three UTF-8 bytes.
    EXPECT_EQ(trace("<a>x<!-- c -->y<?pi z?>&#x4E2D;</a>"), "<a>\"xy\xE4\xB8\xAD\"</a>");
}

TEST(XmlReader, ErrorIsStickyAndCarriesAMessage) {
    // After Error, every further next() call returns Error again, and error_message() says why.
    XmlReader reader("<a>&undefined;</a>");
    Event event;
    while ((event = reader.next()) != Event::Error && event != Event::EndOfDocument) {
    }
    EXPECT_EQ(event, Event::Error);
    EXPECT_FALSE(reader.error_message().empty());
    EXPECT_EQ(reader.next(), Event::Error);
}

TEST(XmlReader, AttributesByQualifiedNameEntityUnescaped) {
    // attribute() takes the qualified name, prefix included, and decodes references such as &#50;
    // and &lt;. for_each_attribute visits attributes in document order, leaving out xmlns
    // declarations.
    XmlReader reader(R"(<p:sldId xmlns:p="urn:p" xmlns:r="urn:r" id="256" r:id="rId&#50;" name="a &lt; b"/>)");
    ASSERT_EQ(reader.next(), Event::EmptyElement);
    EXPECT_EQ(reader.local_name(), "sldId");
    EXPECT_EQ(reader.attribute("r:id"), "rId2");
    EXPECT_EQ(reader.attribute("id"), "256");
    EXPECT_EQ(reader.attribute("name"), "a < b");
    EXPECT_EQ(reader.attribute("missing"), std::nullopt);
    std::vector<std::string> names;
    reader.for_each_attribute([&](std::string_view name, std::string_view) { names.emplace_back(name); });
    EXPECT_EQ(names, (std::vector<std::string>{"id", "r:id", "name"}));
}

TEST(XmlReader, UndeclaredPrefixesStillParse) {
    // Prefixes with no xmlns declaration are not an error, and local_name() still drops the
    // prefix.
    XmlReader reader(R"(<p:sld r:id="x"><a:t>hi</a:t></p:sld>)");
    ASSERT_EQ(reader.next(), Event::StartElement);
    EXPECT_EQ(reader.local_name(), "sld");
    EXPECT_EQ(reader.attribute("r:id"), "x");
    EXPECT_EQ(trace(R"(<p:sld r:id="x"><a:t>hi</a:t></p:sld>)"), "<p:sld><a:t>\"hi\"</a:t></p:sld>");
}

TEST(XmlReader, SkipElementConsumesTheWholeSubtree) {
    // skip_element is called while on a StartElement. It consumes everything up to the matching
    // end tag, so the next event is the following sibling.
    XmlReader reader("<r><skip><x><y/>text</x></skip><keep/></r>");
    ASSERT_EQ(reader.next(), Event::StartElement);
    ASSERT_EQ(reader.next(), Event::StartElement);
    ASSERT_EQ(reader.local_name(), "skip");
    EXPECT_TRUE(reader.skip_element());
    ASSERT_EQ(reader.next(), Event::EmptyElement);
    EXPECT_EQ(reader.local_name(), "keep");
    EXPECT_EQ(reader.next(), Event::EndElement);
    EXPECT_EQ(reader.next(), Event::EndOfDocument);
}

TEST(XmlReader, DeepNestingStopsWithAnErrorNotACrash) {
    std::string xml;
    // Exactly 256 start elements are returned, then Error, with 256 named in the message.
    for (int i = 0; i < 100000; ++i) xml += "<g>";
    XmlReader reader(xml);
    Event event;
    int starts = 0;
    while ((event = reader.next()) == Event::StartElement) ++starts;
    EXPECT_EQ(event, Event::Error);
    EXPECT_EQ(starts, 256);
    EXPECT_NE(reader.error_message().find("256"), std::string::npos);
}

TEST(XmlReader, ExternalEntitiesAreNeverFetched) {
    // The entity is declared in a DOCTYPE. The test accepts either an empty expansion or an error,
    // as long as the expansion adds nothing.
    const std::string xml =
        "<!DOCTYPE a [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]><a>[&secret;]</a>";
    const std::string events = trace(xml);
    EXPECT_TRUE(events == "<a>\"[\"\"]\"</a>" || events.ends_with("!error")) << events;
}

TEST(XmlReader, TextAcrossChunksIsOneEvent) {
    // Text of 300,000 characters plus a trailing entity must still arrive as a single Text event.
    const std::string big(300000, 'x');
    const std::string xml = "<a><t>" + big + "&amp;</t><u/></a>";
    XmlReader reader(xml);
    ASSERT_EQ(reader.next(), Event::StartElement);
    ASSERT_EQ(reader.next(), Event::StartElement);
    ASSERT_EQ(reader.next(), Event::Text);
    EXPECT_EQ(reader.text(), big + "&");
    EXPECT_EQ(reader.next(), Event::EndElement);
    EXPECT_EQ(reader.next(), Event::EmptyElement);
    EXPECT_EQ(reader.local_name(), "u");
}

TEST(XmlReader, ManyElementsAcrossChunks) {
    // 20,000 elements, each with a numbered attribute. The numbers must come back in order, with
    // no event lost or repeated.
    std::string xml = "<r>";
    for (int i = 0; i < 20000; ++i) xml += "<e i=\"" + std::to_string(i) + "\">v</e>";
    xml += "</r>";
    XmlReader reader(xml);
    int expected = 0;
    for (Event event; (event = reader.next()) != Event::EndOfDocument;) {
        ASSERT_NE(event, Event::Error);
        if (event == Event::StartElement && reader.local_name() == "e") {
            ASSERT_EQ(reader.attribute("i"), std::to_string(expected));
            ++expected;
        }
    }
    EXPECT_EQ(expected, 20000);
}

TEST(XmlReader, ParsersAreReusableAfterErrorsAndEarlyExits) {
    // Readers are destroyed at the depth limit, after an error and partway through a document. A
    // nested reader runs while another is still active. Later parses must give the same results
    // each time.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<g>";
    {
        XmlReader stopped(deep);
        while (stopped.next() == Event::StartElement) {
        }
    }
    { XmlReader malformed("<a><b></a>"); while (malformed.next() != Event::Error) {} }
    {
        XmlReader abandoned("<a><b/><c/></a>");
        abandoned.next();
    }
    {
        // Nested readers each get their own parser.
        XmlReader outer("<outer><x/></outer>");
        ASSERT_EQ(outer.next(), Event::StartElement);
        EXPECT_EQ(trace("<inner a=\"1\">t</inner>"), "<inner>\"t\"</inner>");
        ASSERT_EQ(outer.next(), Event::EmptyElement);
        EXPECT_EQ(outer.local_name(), "x");
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trace("<p:r xmlns:p=\"u\"><q/>&amp;</p:r>"), "<p:r><q/>\"&\"</p:r>");
}

// Everything after the last colon is kept, so "a:b:c" gives "c" and a name with no colon is
// returned as is.
TEST(XmlReader, LocalNameIsAfterTheLastColon) {
    EXPECT_EQ(local_name_of("p:sldId"), "sldId");
    EXPECT_EQ(local_name_of("sldId"), "sldId");
    EXPECT_EQ(local_name_of("a:b:c"), "c");
}

}  // namespace
}  // namespace deckforge
