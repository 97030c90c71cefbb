// TrueType subsetting, the subset tag and face extraction, on synthetic
// faces built in code and on the system's Liberation Sans.
#include "pdf-edit/subset.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "font_builder.hpp"
#include "subset/glyph_closure.hpp"
#include "subset_helpers.hpp"

namespace deckforge::edit {
namespace {

using namespace testing;

// Glyph g's point lies at x = g truncated to a byte, so for ids below 256 each outline can be
// checked against its id.
std::vector<std::string> simple_glyphs(std::size_t count) {
    std::vector<std::string> glyphs;
    for (std::size_t g = 0; g < count; ++g) glyphs.push_back(simple_glyph(static_cast<std::uint8_t>(g)));
    return glyphs;
}

// Reads long (4-byte) loca entries; the subsets written here always use long offsets.
std::uint32_t loca_entry(std::string_view loca, std::size_t id) { return read_u32(loca, 4 * id); }

TEST(TrueTypeSubset, KeepsIdsUpToTheLargestUsedOneWithOutlinesOnlyForKeptGlyphs) {
    const std::string font = truetype_font(simple_glyphs(2000));
    // The largest used id is 37, so ids 0 to 37 (38 glyphs) remain, and only 0, 36 and 37 keep
    // outlines.
    const auto subset = subset_font(font, 0, {{36, U'A'}, {37, U'B'}});
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->format, OutlineFormat::TrueType);
    const std::string& out = subset->bytes;

    // maxp numGlyphs is at offset 4 and hhea numberOfHMetrics at 34; both must equal 38.
    EXPECT_EQ(read_u16(table_of(out, "maxp"), 4), 38);
    EXPECT_EQ(read_u16(table_of(out, "hhea"), 34), 38);
    // indexToLocFormat 1 marks the long loca this test reads.
    EXPECT_EQ(read_u16(table_of(out, "head"), 50), 1);
    const std::string loca = table_of(out, "loca");
    const std::string glyf = table_of(out, "glyf");
    // 38 glyphs need 39 loca entries, the last one closing the final glyph.
    ASSERT_EQ(loca.size(), 39u * 4);
    for (std::size_t id = 0; id < 38; ++id) {
        const std::uint32_t length = loca_entry(loca, id + 1) - loca_entry(loca, id);
        const bool kept = id == 0 || id == 36 || id == 37;
        EXPECT_EQ(length, kept ? 18u : 0u) << "glyph " << id;  // 17 bytes padded to even
        if (kept) {
            EXPECT_EQ(glyf.substr(loca_entry(loca, id), 17), simple_glyph(static_cast<std::uint8_t>(id)));
        }
    }
    const std::string hmtx = table_of(out, "hmtx");
    ASSERT_EQ(hmtx.size(), 38u * 4);
    // Glyph 37's metrics come from the source: advance 500 + 37 = 537 and bearing 37.
    EXPECT_EQ(read_u16(hmtx, 4 * 37), 537);
    EXPECT_EQ(read_u16(hmtx, 4 * 37 + 2), 37);
    EXPECT_EQ(cmap_lookup(table_of(out, "cmap"), U'A', 1), 36u);
    EXPECT_EQ(cmap_lookup(table_of(out, "cmap"), U'B', 1), 37u);
    expect_checksums(out);
}

TEST(TrueTypeSubset, WritesOnlyTheKeptTablesInTagOrder) {
    const auto subset = subset_font(truetype_font(simple_glyphs(4)), 0, {{1, U'x'}});
    ASSERT_TRUE(subset);
    // Tags sort as raw bytes, so uppercase "OS/2" precedes the lowercase tags; kern and GSUB from
    // the source are dropped.
    const std::vector<std::string> expected = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                               "hmtx", "loca", "maxp", "name", "post", "prep"};
    EXPECT_EQ(table_tags(subset->bytes), expected);
    const std::string& out = subset->bytes;
    EXPECT_EQ(read_u16(out, 4), 13);  // numTables
    // With 13 tables the largest power of two not above 13 is 8: searchRange 8 * 16 = 128,
    // entrySelector log2(8) = 3, rangeShift 13 * 16 - 128 = 80.
    EXPECT_EQ(read_u16(out, 6), 128);  // searchRange
    EXPECT_EQ(read_u16(out, 8), 3);    // entrySelector
    EXPECT_EQ(read_u16(out, 10), 80);  // rangeShift
    EXPECT_EQ(table_of(out, "fpgm"), "\xb0\x01");
    EXPECT_EQ(table_of(out, "OS/2"), std::string(96, '\x02'));
    // post 3.0 keeps the italic angle, underline and fixed pitch.
    const std::string post = table_of(out, "post");
    ASSERT_EQ(post.size(), 32u);
    // The version-2 source post becomes the 32-byte version-3 header; offset 4 is the italic angle
    // and offset 12 is isFixedPitch.
    EXPECT_EQ(read_u32(post, 0), 0x00030000u);
    EXPECT_EQ(read_u32(post, 4), 0xfff40000u);
    EXPECT_EQ(read_u32(post, 12), 1u);
    EXPECT_EQ(read_u32(post, 16), 0u);
}

TEST(TrueTypeSubset, FollowsCompositesToTheirComponents) {
    struct Case {
        const char* name;
        std::vector<std::string> glyphs;
        GlyphUse use;
        std::vector<std::uint16_t> kept;
    };
    std::vector<std::string> nested = simple_glyphs(12);
    nested[5] = composite_glyph({10, 3});
    nested[10] = composite_glyph({7});
    std::vector<std::string> self = simple_glyphs(4);
    self[2] = composite_glyph({2, 1});
    std::vector<std::string> loop = simple_glyphs(6);
    loop[1] = composite_glyph({4});
    loop[4] = composite_glyph({5, 1});
    // In the loop case 4 and 5 refer to each other, so the closure must stop on already-kept ids;
    // 9999 tests that out-of-range components are skipped.
    loop[5] = composite_glyph({4, 9999});  // a component past the glyph count is ignored
    const std::vector<Case> cases = {
        {"nested", nested, {{5, U'a'}}, {0, 3, 5, 7, 10}},
        {"self reference", self, {{2, U'a'}}, {0, 1, 2}},
        {"loop", loop, {{1, U'a'}}, {0, 1, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string font = truetype_font(c.glyphs);
        const auto face = read_sfnt_face(font, 0);
        ASSERT_TRUE(face);
        // true selects long loca, matching truetype_font's default options.
        const GlyphLocator glyphs(*face->table(make_tag("loca")), *face->table(make_tag("glyf")), true,
                                  static_cast<std::uint16_t>(c.glyphs.size()));
        const auto kept = close_glyphs(glyphs, c.use);
        ASSERT_TRUE(kept);
        std::vector<std::uint16_t> ids;
        for (std::size_t id = 0; id < kept->size(); ++id) {
            if ((*kept)[id]) ids.push_back(static_cast<std::uint16_t>(id));
        }
        EXPECT_EQ(ids, c.kept);
        const auto subset = subset_font(font, 0, c.use);
        ASSERT_TRUE(subset);
        // Like the first test, the subset keeps every id up to the largest one the closure keeps.
        EXPECT_EQ(read_u16(table_of(subset->bytes, "maxp"), 4), c.kept.back() + 1);
    }
}

TEST(TrueTypeSubset, EmptyUseKeepsNotdefAndAnEmptyMap) {
    const auto subset = subset_font(truetype_font(simple_glyphs(3)), 0, {});
    ASSERT_TRUE(subset);
    // Only .notdef remains when nothing is used.
    EXPECT_EQ(read_u16(table_of(subset->bytes, "maxp"), 4), 1);
    const std::string cmap = table_of(subset->bytes, "cmap");
    EXPECT_EQ(read_u16(cmap, 2), 1);       // only the (3,1) record
    // The subtable starts at byte 12, after the 4-byte header and one 8-byte record, and
    // segCountX2 sits 6 bytes into it: one segment, the closing one.
    EXPECT_EQ(read_u16(cmap, 12 + 6), 2);  // segCountX2: the closing segment alone
    EXPECT_EQ(subset_tag({}), "BJACAS");
}

TEST(TrueTypeSubset, ShortLocaSourceBecomesLong) {
    // The source loca stores offsets halved in 16 bits; the subset must write them as long offsets
    // and set indexToLocFormat to 1.
    const auto subset = subset_font(truetype_font(simple_glyphs(5), {.long_loca = false}), 0, {{3, U'c'}});
    ASSERT_TRUE(subset);
    const std::string loca = table_of(subset->bytes, "loca");
    ASSERT_EQ(loca.size(), 5u * 4);
    EXPECT_EQ(loca_entry(loca, 4) - loca_entry(loca, 3), 18u);
    EXPECT_EQ(read_u16(table_of(subset->bytes, "head"), 50), 1);
}

TEST(TrueTypeSubset, MetricsPastTheLongMetricsRepeatTheLastAdvance) {
    // With two long metrics only glyphs 0 and 1 carry advances (500 and 501); later glyphs keep
    // just a bearing.
    const auto subset = subset_font(truetype_font(simple_glyphs(6), {.long_metrics = 2}), 0, {{4, U'e'}});
    ASSERT_TRUE(subset);
    const std::string hmtx = table_of(subset->bytes, "hmtx");
    // Every kept id from 0 to 4 gets a full 4-byte metric, even when the source had only a bearing
    // for it.
    ASSERT_EQ(hmtx.size(), 5u * 4);
    EXPECT_EQ(read_u16(hmtx, 4 * 1), 501);
    EXPECT_EQ(read_u16(hmtx, 4 * 4), 501);      // advance of the last long metric
    EXPECT_EQ(read_u16(hmtx, 4 * 4 + 2), 4);    // bearing from the trailing array
}

TEST(TrueTypeSubset, CharacterMap) {
    struct Case {
        const char* name;
        GlyphUse use;
        std::vector<std::pair<char32_t, std::uint32_t>> lookups;
        bool format12;
    };
    // "later glyph wins": both glyphs claim 'x' and glyph 9 ends up mapped; "delta wraps" needs
    // the modulo-65536 delta shown in cmap_lookup.
    const std::vector<Case> cases = {
        {"runs and gaps", {{36, U'A'}, {37, U'B'}, {40, U'D'}, {41, U'F'}}, {{U'A', 36}, {U'B', 37}, {U'C', 0}, {U'D', 40}, {U'F', 41}}, false},
        {"later glyph wins", {{3, U'x'}, {9, U'x'}}, {{U'x', 9}}, false},
        {"delta wraps", {{1, U'\uff00'}}, {{U'\uff00', 1}, {U'\uffff', 0}}, false},
        {"astral", {{2, U'\U0001F600'}, {3, U'a'}}, {{U'a', 3}, {U'\U0001F600', 2}}, true},
        // A ligature reached through shaping has no character of its own.
        {"glyph of no character", {{5, U'f'}, {9, 0}}, {{U'f', 5}, {0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subset = subset_font(truetype_font(simple_glyphs(12)), 0, c.use);
        ASSERT_TRUE(subset);
        const std::string cmap = table_of(subset->bytes, "cmap");
        // A second record, (3,10) with format 12, appears only when some character lies above
        // U+FFFF.
        EXPECT_EQ(read_u16(cmap, 2), c.format12 ? 2 : 1);
        for (const auto& [ch, glyph] : c.lookups) {
            EXPECT_EQ(cmap_lookup(cmap, ch, c.format12 ? 10 : 1), glyph) << static_cast<std::uint32_t>(ch);
            if (ch <= 0xFFFF) {
                // Characters in the BMP must also be found through the (3,1) subtable, even when a
                // format 12 subtable exists.
                EXPECT_EQ(cmap_lookup(cmap, ch, 1), glyph);
            }
        }
    }
}

TEST(SubsetTag, HashesGlyphIdsAndCharacters) {
    // The tag depends only on the glyph and character pairs, so equal inputs always give the same
    // six letters.
    EXPECT_EQ(subset_tag({}), "BJACAS");
    EXPECT_EQ(subset_tag({{36, U'A'}, {37, U'B'}}), "VHHNAJ");
    EXPECT_EQ(subset_tag({{3, U' '}}), "OGFXGD");
    EXPECT_EQ(subset_tag({{0x1234, U'\U0001F600'}}), "UHFKLY");
}

TEST(Collection, SubsetsAndExtractsOneFaceAsAStandaloneFont) {
    std::vector<std::string> second = simple_glyphs(8);
    // In the second face glyph 6 is a composite of glyph 7, so subsetting to 6 keeps ids 0 to 7.
    second[6] = composite_glyph({7});
    const std::string ttc = collection({truetype_tables(simple_glyphs(3)), truetype_tables(second)});

    const auto subset = subset_font(ttc, 1, {{6, U'z'}});
    ASSERT_TRUE(subset);
    // The output is a standalone sfnt, not a collection.
    EXPECT_NE(subset->bytes.substr(0, 4), "ttcf");
    EXPECT_EQ(read_u16(table_of(subset->bytes, "maxp"), 4), 8);
    expect_checksums(subset->bytes);

    const auto whole = extract_face(ttc, 1);
    ASSERT_TRUE(whole);
    expect_checksums(*whole);
    const auto face = read_sfnt_face(ttc, 1);
    ASSERT_TRUE(face);
    // Extraction keeps the face's full table set.
    EXPECT_EQ(table_tags(*whole).size(), face->tables.size());
    for (const TableRecord& record : face->tables) {
        if (record.tag == make_tag("head")) continue;  // its checksum adjustment is rewritten
        const char tag[5] = {static_cast<char>(record.tag >> 24), static_cast<char>(record.tag >> 16 & 0xff),
                             static_cast<char>(record.tag >> 8 & 0xff), static_cast<char>(record.tag & 0xff), 0};
        // Apart from head, each table of the extracted font must match the collection face's table
        // byte for byte.
        EXPECT_EQ(read_sfnt_face(*whole, 0)->table(make_tag(tag)), face->table(record.tag)) << tag;
    }

    // A collection with two faces has no index 2; a single font has only index 0.
    EXPECT_FALSE(subset_font(ttc, 2, {}));
    EXPECT_FALSE(extract_face(ttc, 2));
    EXPECT_FALSE(extract_face(truetype_font(simple_glyphs(2)), 1));
    EXPECT_TRUE(extract_face(truetype_font(simple_glyphs(2)), 0));
}

// Patches big-endian bytes of a built font in place.
std::string patched(std::string font, std::size_t at, const std::string& bytes) { return font.replace(at, bytes.size(), bytes); }

// Returns the directory record's byte offset; 0 (the header) means not found, so callers must pass
// tags the font has.
std::size_t directory_record(const std::string& font, const char* tag) {
    for (std::size_t i = 0; i < read_u16(font, 4); ++i) {
        if (font.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    }
    return 0;
}

TEST(TrueTypeSubset, HostileInput) {
    const std::string font = truetype_font(simple_glyphs(6));
    const Tables tables = truetype_tables(simple_glyphs(6));
    const std::size_t glyf_record = directory_record(font, "glyf");
    const std::size_t loca_record = directory_record(font, "loca");
    // Each directory record holds the table offset at +8 and the length at +12.
    const std::uint32_t loca_at = read_u32(font, loca_record + 8);
    std::vector<std::string> bad_composite = simple_glyphs(6);
    // Header and first component take 10 + 8 bytes, so cutting at 20 leaves 2 bytes of the second
    // component header.
    bad_composite[3] = composite_glyph({1, 2}).substr(0, 20);  // the second header is cut off
    std::vector<std::string> wide = simple_glyphs(1);
    // One outline followed by 65534 empty glyphs reaches the largest glyph count the u16 numGlyphs
    // field can hold.
    wide.resize(65535);

    struct Case {
        const char* name;
        std::string font;
        std::uint32_t face;
        GlyphUse use;
        bool subsets;
    };
    // Patching loca entry 3 alters the end of kept glyph 2, while entry 5 only bounds glyphs 4 and
    // 5, which the subset drops; a source cmap of unknown format still subsets, because the output
    // map is built from the use.
    const std::vector<Case> cases = {
        {"not a font", "hello world, not a font", 0, {{1, U'a'}}, false},
        {"empty", "", 0, {}, false},
        {"table past the end", patched(font, glyf_record + 12, be32(0x7fffffff)), 0, {}, false},
        {"offset past the end", patched(font, glyf_record + 8, be32(0xfffffff0)), 0, {}, false},
        {"overlapping tables", patched(font, glyf_record + 8, be32(loca_at)), 0, {}, false},
        {"face index past a single font", font, 1, {}, false},
        {"no glyf", sfnt(with_table(tables, "glyf", "")), 0, {{1, U'a'}}, false},
        {"short head", sfnt(with_table(tables, "head", std::string(20, '\0'))), 0, {}, false},
        {"no hmtx metrics", sfnt(with_table(tables, "hmtx", "")), 0, {}, false},
        {"zero glyphs", sfnt(with_table(tables, "maxp", be32(0x00005000) + be16(0))), 0, {}, false},
        {"zero long metrics", sfnt(with_table(tables, "hhea", std::string(36, '\0'))), 0, {}, false},
        {"units per em 0", truetype_font(simple_glyphs(6), {.units_per_em = 0}), 0, {{2, U'b'}}, true},
        {"cmap of unknown formats", sfnt(with_table(tables, "cmap", be16(0) + be16(1) + be16(3) + be16(1) + be32(12) + be16(77))), 0, {{2, U'b'}}, true},
        {"loca decreasing at a kept glyph", patched(font, loca_at + 4 * 3, be32(0xffff)), 0, {{2, U'b'}}, false},
        {"loca decreasing at a dropped glyph", patched(font, loca_at + 4 * 5, be32(0)), 0, {{2, U'b'}}, true},
        {"loca shorter than the glyph count", truetype_font(simple_glyphs(6), {.glyph_count = 40}), 0, {{30, U'b'}}, false},
        {"composite header past its data", truetype_font(bad_composite), 0, {{3, U'c'}}, false},
        {"numGlyphs 65535", truetype_font(wide, {.long_metrics = 1}), 0, {{65534, U'z'}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subset = subset_font(c.font, c.face, c.use);
        EXPECT_EQ(subset.has_value(), c.subsets);
        // Checksums must hold for every subset that succeeds, hostile source or not.
        if (subset) expect_checksums(subset->bytes);
    }
    // Every truncation either subsets or says no; none reads past the end.
    for (std::size_t size = 0; size < font.size(); size += 7) subset_font(font.substr(0, size), 0, {{1, U'a'}});
}

TEST(SystemFont, LiberationSansKeepsGlyphDataUnchanged) {
    const auto font = system_font(kLiberationSans);
    if (!font) GTEST_SKIP() << "Liberation Sans is not installed";
    const auto face = read_sfnt_face(*font, 0);
    ASSERT_TRUE(face);
    GlyphUse use;
    // Every third id from 36 to 99 is used, each with character g + 29.
    for (std::uint16_t g = 36; g < 100; g += 3) use[g] = static_cast<char32_t>(g + 29);
    const auto subset = subset_font(*font, 0, use);
    ASSERT_TRUE(subset);
    expect_checksums(subset->bytes);
    // The source is read with its own loca format and glyph count.
    const GlyphLocator source(*face->table(make_tag("loca")), *face->table(make_tag("glyf")),
                              read_u16(*face->table(make_tag("head")), 50) != 0, read_u16(*face->table(make_tag("maxp")), 4));
    const std::string out = subset->bytes;
    const std::string loca = table_of(out, "loca");
    const std::string glyf = table_of(out, "glyf");
    const GlyphLocator kept(loca, glyf, true, read_u16(table_of(out, "maxp"), 4));
    for (const auto& [g, ch] : use) {
        const auto want = source.glyph(g);
        ASSERT_TRUE(want);
        // Only a prefix is compared, since the kept glyph may carry padding after the source
        // bytes.
        EXPECT_EQ(kept.glyph(g)->substr(0, want->size()), *want) << g;
    }
    // About 22 glyphs kept should bring the file below a tenth of the source size.
    EXPECT_LT(subset->bytes.size(), font->size() / 10);
    // For a single-font file, extract_face returns a font of the same size.
    EXPECT_EQ(extract_face(*font, 0)->size(), font->size());
}

}  // namespace
}  // namespace deckforge::edit
