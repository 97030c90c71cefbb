#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram_part.hpp"

namespace deckforge {
namespace {

std::string data_model(std::string_view points, std::string_view connections) {
    return R"(<dgm:dataModel xmlns:dgm="urn:dgm" xmlns:a="urn:a"><dgm:ptLst>)" + std::string(points) +
           "</dgm:ptLst><dgm:cxnLst>" + std::string(connections) + "</dgm:cxnLst><dgm:bg/><dgm:whole/></dgm:dataModel>";
}

// A point; `type` empty leaves the attribute out (a node), `paragraphs`
// empty leaves the text body out.
std::string pt(std::string_view id, std::string_view type, std::vector<std::string> paragraphs = {}) {
    std::string out = "<dgm:pt modelId=\"" + std::string(id) + "\"";
    if (!type.empty()) out += " type=\"" + std::string(type) + "\"";
    out += "><dgm:prSet phldrT=\"[Text]\"/><dgm:spPr/>";
    if (!paragraphs.empty()) {
        out += "<dgm:t><a:bodyPr/><a:lstStyle/>";
        for (const auto& text : paragraphs) out += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text + "</a:t></a:r></a:p>";
        out += "</dgm:t>";
    }
    return out + "</dgm:pt>";
}

std::string cxn(std::string_view source, std::string_view destination, int order, std::string_view type = "") {
    std::string out = "<dgm:cxn modelId=\"c" + std::string(source) + std::string(destination) + "\"";
    if (!type.empty()) out += " type=\"" + std::string(type) + "\"";
    return out + " srcId=\"" + std::string(source) + "\" destId=\"" + std::string(destination) + "\" srcOrd=\"" +
           std::to_string(order) + "\" destOrd=\"0\"/>";
}

using Lines = std::vector<DiagramLine>;

TEST(DiagramPart, NodesInDiagramOrder) {
    struct Case {
        const char* name;
        std::string xml;
        Lines expected;
    };
    // The list PowerPoint writes: a document point, nodes, their transitions
    // and the presentation points that lay them out.
    const std::string list_points = pt("0", "doc") + pt("A", "", {"Second"}) + pt("B", "", {"First"}) +
                                    pt("B1", "", {"Child of first"}) + pt("T1", "parTrans", {"transition"}) +
                                    pt("T2", "sibTrans") + pt("P1", "pres", {"layout text"});
    const std::string list_connections = cxn("0", "A", 1) + cxn("0", "B", 0) + cxn("B", "B1", 0) +
                                         cxn("A", "P1", 0, "presOf") + cxn("0", "P1", 2, "presParOf");
    const Case cases[] = {
        {"children by srcOrd, depth first, transitions and presentation points hidden",
         data_model(list_points, list_connections),
         {{0, "First"}, {1, "Child of first"}, {0, "Second"}}},
        {"several paragraphs of a node, blank ones dropped; assistants shown",
         data_model(pt("0", "doc") + pt("N", "node", {"one", " ", "two"}) + pt("S", "asst", {"helper"}),
                    cxn("0", "N", 0) + cxn("N", "S", 0)),
         {{0, "one"}, {0, "two"}, {1, "helper"}}},
        {"equal srcOrd keeps connection order",
         data_model(pt("0", "doc") + pt("x", "", {"x"}) + pt("y", "", {"y"}), cxn("0", "y", 0) + cxn("0", "x", 0)),
         {{0, "y"}, {0, "x"}}},
        {"points no connection reaches come last",
         data_model(pt("lonely", "", {"Orphan"}) + pt("0", "doc") + pt("n", "", {"Node"}), cxn("0", "n", 0)),
         {{0, "Node"}, {0, "Orphan"}}},
        {"a cycle shows each node once",
         data_model(pt("x", "", {"X"}) + pt("y", "", {"Y"}), cxn("x", "y", 0) + cxn("y", "x", 0)),
         {{0, "X"}, {1, "Y"}}},
        {"unknown points and self connections are ignored; the first of a modelId wins",
         data_model(pt("0", "doc") + pt("n", "", {"Kept"}) + pt("n", "", {"Duplicate"}),
                    cxn("0", "n", 0) + cxn("0", "ghost", 1) + cxn("ghost", "n", 0) + cxn("n", "n", 0)),
         {{0, "Kept"}, {0, "Duplicate"}}},
        {"truncated part keeps the points before the damage",
         R"(<dgm:dataModel><dgm:ptLst>)" + pt("a", "", {"Whole"}) + "<dgm:pt modelId=\"b\"><dgm:t><a:p><a:r><a:t>Cut",
         {{0, "Whole"}}},
        {"no data model", "<a:other/>", {}},
        {"not XML", "<<<\x01", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_diagram_data(c.xml).lines, c.expected) << c.name;
}

// A hostile chain of nodes neither recurses nor indents without bound.
TEST(DiagramPart, DeepChainIsCapped) {
    std::string points = pt("0", "doc");
    std::string connections = cxn("0", "n0", 0);
    constexpr int kDepth = 5000;
    for (int i = 0; i < kDepth; ++i) {
        points += pt("n" + std::to_string(i), "", {"L" + std::to_string(i)});
        if (i > 0) connections += cxn("n" + std::to_string(i - 1), "n" + std::to_string(i), 0);
    }
    const Diagram diagram = parse_diagram_data(data_model(points, connections));
    ASSERT_EQ(diagram.lines.size(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(diagram.lines[3], (DiagramLine{3, "L3"}));
    EXPECT_EQ(diagram.lines.back(), (DiagramLine{8, "L4999"}));
}

}  // namespace
}  // namespace deckforge
