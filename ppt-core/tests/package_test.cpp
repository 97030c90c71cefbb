/*
 * Tests for open_package, which reads zip bytes into a map from entry name to contents, and for
 * the helpers that work on that map: rels_path, presentation_xml, part_text, media_map and
 * media_lengths. The archives are built with make_zip, which lets a test set each entry's method
 * and encryption flag, or with make_package. Some tests then patch individual bytes to produce
 * broken archives.
 */
#include <gtest/gtest.h>

#include "package.hpp"
#include "zip_writer.hpp"

namespace deckforge {
namespace {

using testing::make_package;
using testing::make_zip;
using testing::ZipEntry;

TEST(Package, ReadsStoredAndDeflatedEntriesAndSkipsDirectories) {
    // Entries ending in "/" or "\\" are directories and are left out. Method 0 stores the data,
    // and method 8 deflates it.
    const std::string archive = make_zip({
        {"ppt/", ""},
        {"ppt/media/", ""},
        {"ppt/presentation.xml", "<p/>", 0},
        {"ppt/media/image1.png", std::string(5000, 'x'), 8},
        {"dir\\", ""},
    });
    const auto package = open_package(archive);
    ASSERT_TRUE(package) << package.error().display();
    std::vector<std::string> names;
    for (const auto& [name, content] : *package) names.push_back(name);
    // Names come back in sorted order, not archive order.
    EXPECT_EQ(names, (std::vector<std::string>{"ppt/media/image1.png", "ppt/presentation.xml"}));
    EXPECT_EQ(package->at("ppt/media/image1.png"), std::string(5000, 'x'));
}

TEST(Package, EveryEntrySizeRoundTrips) {
    // Sizes around the small-buffer and allocation boundaries of strings.
    std::vector<ZipEntry> entries;
    // Each of the sizes 0 to 80 is written once stored and once deflated. The data is a fixed
    // letter pattern, so a failure can be repeated.
    for (std::size_t size = 0; size <= 80; ++size) {
        std::string data;
        for (std::size_t i = 0; i < size; ++i) data += static_cast<char>('a' + (i * 7 + size) % 26);
        entries.push_back({"stored" + std::to_string(size), data, 0});
        entries.push_back({"deflated" + std::to_string(size), data, 8});
    }
    const auto package = open_package(make_zip(entries));
    ASSERT_TRUE(package) << package.error().display();
    for (const auto& entry : entries) EXPECT_EQ(package->at(entry.name), entry.data) << entry.name;
}

TEST(Package, LaterEntryWithTheSameNameWins) {
    // With duplicate names, the later entry replaces the earlier one, and no error is raised.
    const auto package = open_package(make_zip({{"a.xml", "first"}, {"a.xml", "second"}}));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->at("a.xml"), "second");
}

TEST(Package, BrokenArchivesFailWithTheirPrefix) {
    const std::string valid = make_package({{"a.xml", "<a/>"}, {"b.xml", "<b/>"}});
    // The offset 30 + 5 skips the 30-byte fixed local header and the 5-byte name "a.xml".
    std::string bad_crc = make_zip({{"a.xml", "hello", 0}});
    bad_crc[30 + 5] = 'J';  // first byte of the stored data

    // A few bytes of deflate data declaring 768 MiB: refused before any
    // buffer of that size is allocated.
    std::string inflated_lie = make_zip({{"a.xml", "hello"}});
    // Writes the size as four little-endian bytes.
    const auto declare_size = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) inflated_lie[at + i] = static_cast<char>((0x30000000u >> (8 * i)) & 0xFF);
    };
    declare_size(22);
    // The size is patched in both the local header and the central directory record, which is
    // found by its signature, so the two copies agree.
    declare_size(inflated_lie.find("PK\x01\x02") + 24);

    struct Case {
        std::string name;
        std::string bytes;
        std::string prefix;
    };
    // Open failures start with "open archive: ", entry problems with the entry's index (the
    // encrypted one is index 1), and data problems with "read " and the entry name.
    const Case cases[] = {
        {"empty", "", "open archive: "},
        {"not a zip", "this is not an archive at all", "open archive: "},
        {"truncated", valid.substr(0, valid.size() / 2), "open archive: "},
        {"encrypted", make_zip({{"a.xml", "x"}, {"b.xml", "secret", 0, true}}), "entry 1: "},
        {"unknown method", make_zip({{"a.xml", "data", 77}}), "entry 0: "},
        {"bad checksum", bad_crc, "read a.xml: "},
        {"declared size beyond what deflate can give", inflated_lie, "read a.xml: entry is shorter"},
        {"OLE compound document", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
         "open archive: Not a zip archive: an OLE compound document"},
    };
    for (const auto& c : cases) {
        const auto package = open_package(c.bytes);
        ASSERT_FALSE(package) << c.name;
        EXPECT_EQ(package.error().kind(), ErrorKind::Zip) << c.name;
        EXPECT_TRUE(package.error().text().starts_with(c.prefix)) << c.name << ": " << package.error().text();
        // The text must go on past the prefix, so each error says more than where it happened.
        EXPECT_GT(package.error().text().size(), c.prefix.size()) << c.name;
    }
}

TEST(Package, RelationshipPartNames) {
    EXPECT_EQ(rels_path("ppt/slides/slide3.xml"), "ppt/slides/_rels/slide3.xml.rels");
    EXPECT_EQ(rels_path("ppt/presentation.xml"), "ppt/_rels/presentation.xml.rels");
    // A part at the package root gets a _rels folder at the root.
    EXPECT_EQ(rels_path("foo.xml"), "_rels/foo.xml.rels");
}

TEST(Package, PresentationPartIsMatchedExactly) {
    // Part names are matched with their case, so "PPT/" does not count.
    const auto package = open_package(make_package({{"PPT/presentation.xml", "<p/>"}}));
    ASSERT_TRUE(package);
    const auto text = presentation_xml(*package);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().display(), "zip error: missing ppt/presentation.xml");
}

TEST(Package, PartTextReplacesInvalidUtf8) {
    const auto package = open_package(make_package({{"ppt/a.xml", "<a>\xFF</a>"}}));
    ASSERT_TRUE(package);
    // The invalid byte is replaced by the UTF-8 encoding of the replacement character.
    EXPECT_EQ(part_text(*package, "ppt/a.xml")->view(), "<a>\xEF\xBF\xBD</a>");
    // A missing part gives an empty result, not an error message.
    EXPECT_FALSE(part_text(*package, "ppt/b.xml"));
}

TEST(Package, MediaMapHoldsOnlyFilesDirectlyInTheMediaFolder) {
    const auto package = open_package(make_zip({
        {"ppt/media/", ""},
        {"ppt/media/image2.png", "22"},
        {"ppt/media/image10.jpeg", "10"},
        {"ppt/media/sub/image1.png", "sub"},
        {"ppt/mediafile.png", "no"},
        {"ppt/slides/slide1.xml", "<s/>"},
    }));
    ASSERT_TRUE(package);
    const MediaMap media = media_map(*package);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : media) names.push_back(name);
    // Names sort as text, so image10 comes before image2. The subfolder file and ppt/mediafile.png
    // are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"image10.jpeg", "image2.png"}));
    EXPECT_EQ(media.at("image2.png"), "22");
    EXPECT_TRUE(package->contains("ppt/media/sub/image1.png"));
    // Lengths count bytes: "10" is 2.
    EXPECT_EQ(media_lengths(*package).at("image10.jpeg"), 2u);
}

}  // namespace
}  // namespace deckforge
