/*
 * Tests the relationship helpers. parse_relationships builds a map from Id to type and target out
 * of a .rels part, and resolve_target turns a target into a package path under ppt/.
 * find_target_by_type combines both to pick one target by the last segment of its relationship
 * type.
 */
#include <gtest/gtest.h>

#include "relationships.hpp"

namespace deckforge {
namespace {

constexpr std::string_view kLayoutType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";

// Entries with an empty or missing Id are dropped, a repeated Id keeps the later entry, entity
// escapes in attributes are decoded, and TargetMode leaves the stored target unchanged.
TEST(Relationships, ParsesIdsTypesAndTargets) {
    const auto rels = parse_relationships(R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId2" Type="t2" Target="slides/slide2.xml"/>
  <Relationship Id="" Type="dropped" Target="x"/>
  <Relationship Type="no id" Target="y"/>
  <Relationship Id="rId1" Type="old" Target="a"/>
  <Relationship Id="rId1" Type="t1" Target="a&amp;b.xml" TargetMode="External"/>
</Relationships>)");
    ASSERT_EQ(rels.size(), 2u);
    EXPECT_EQ(rels.at("rId1").rel_type, "t1");
    EXPECT_EQ(rels.at("rId1").target, "a&b.xml");
    EXPECT_EQ(rels.at("rId2").target, "slides/slide2.xml");
}

// The third element is cut off mid-tag, so only the two complete start tags count; text that is
// not XML gives an empty map.
TEST(Relationships, MalformedPartKeepsWhatPrecedesTheError) {
    const auto rels = parse_relationships(
        R"(<Relationships><Relationship Id="rId1" Type="a" Target="x"/><Relationship Id="rId2" Type="b" Target="y"><Relationship Id="rId3")");
    EXPECT_EQ(rels.size(), 2u);
    EXPECT_TRUE(rels.contains("rId2"));
    EXPECT_TRUE(parse_relationships("garbage").empty());
}

// Relative targets resolve against ppt/ and a leading slash starts from the package root; ".."
// segments never climb above ppt/, however many there are, and an empty target gives the bare
// directory.
TEST(Relationships, TargetsResolveInsidePpt) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"../slideLayouts/slideLayout2.xml", "ppt/slideLayouts/slideLayout2.xml"},
        {"slides/slide1.xml", "ppt/slides/slide1.xml"},
        {"/ppt/slides/slide1.xml", "ppt/slides/slide1.xml"},
        {"/ppt/media/image4.png", "ppt/media/image4.png"},
        {"../../theme/theme1.xml", "ppt/theme/theme1.xml"},
        {"", "ppt/"},
    };
    for (const auto& [target, expected] : cases) EXPECT_EQ(resolve_target(target), expected) << target;
}

// Both entries have the slideLayout type; rId10 wins because ids are compared as bytes and "rId10"
// sorts before "rId2". The type match is case-sensitive.
TEST(Relationships, FindByTypeWalksIdsInByteOrder) {
    const std::string xml = std::string("<Relationships>") + "<Relationship Id=\"rId2\" Type=\"" +
                            std::string(kLayoutType) + "\" Target=\"../slideLayouts/slideLayout2.xml\"/>" +
                            "<Relationship Id=\"rId10\" Type=\"" + std::string(kLayoutType) +
                            "\" Target=\"../slideLayouts/slideLayout10.xml\"/>" + "</Relationships>";
    EXPECT_EQ(find_target_by_type(xml, "slideLayout"), "ppt/slideLayouts/slideLayout10.xml");
    EXPECT_EQ(find_target_by_type(xml, "notesSlide"), std::nullopt);
    EXPECT_EQ(find_target_by_type(xml, "slidelayout"), std::nullopt);
}

}  // namespace
}  // namespace deckforge
