// CFF subsetting: name-keyed and CID-keyed sources become CID-keyed subsets
// with identity charsets, emptied glyphs and subroutines, and unchanged ids.
#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "pdf-edit/subset.hpp"
#include "subset/cff_dict.hpp"
#include "subset/cff_index.hpp"
#include "subset/cff_subset.hpp"
#include "subset_helpers.hpp"

namespace deckforge::edit {
namespace {

using namespace testing;

// These are the Type 2 endchar and return operators.
const std::string kEndChar = "\x0e";
const std::string kReturn = "\x0b";
// What a subroutine that no kept glyph calls becomes.
const std::string kEmptied;
// Encodes i - 107 as a one-byte integer (byte i + 32), followed by callsubr (0x0a) or callgsubr
// (0x1d). With fewer than 1240 subroutines the bias is 107, so the call reaches subroutine i.
std::string call_local(int i) { return std::string{static_cast<char>(i - 107 + 139)} + "\x0a"; }
std::string call_global(int i) { return std::string{static_cast<char>(i - 107 + 139)} + "\x1d"; }
// Encodes dx as a one-byte integer followed by hlineto; this works for dx from -107 to 107.
std::string line(int dx) { return std::string{static_cast<char>(dx + 139)} + "\x06"; }  // hlineto

// What a test needs from a CFF table: its INDEXes and top DICT.
struct ParsedCff {
    // Each vector holds the item bytes of one INDEX, in order. The table field keeps the whole CFF
    // so that DICT offsets can be resolved against it.
    std::vector<std::string> strings, global_subrs, charstrings, font_dicts;
    std::vector<DictEntry> top;
    std::string table;
};

std::vector<std::string> items(const CffIndex& index) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < index.count(); ++i) out.emplace_back(index.item(i));
    return out;
}

// Reads the Name, Top DICT, String and Global Subr INDEXes one after another, starting at the
// header size stored in byte 2. Only the first top DICT is used, and FDArray is read only when
// present.
std::optional<ParsedCff> parse(const std::string& table) {
    ParsedCff out;
    out.table = table;
    const auto names = CffIndex::read(table, read_u8(table, 2));
    const auto tops = CffIndex::read(table, names->end());
    const auto strings = CffIndex::read(table, tops->end());
    const auto global = CffIndex::read(table, strings->end());
    if (!global) return std::nullopt;
    out.strings = items(*strings);
    out.global_subrs = items(*global);
    out.top = *parse_cff_dict(tops->item(0));
    out.charstrings = items(*CffIndex::read(table, *entry_offset(find_entry(out.top, cff_op::kCharStrings), 0)));
    if (const auto fd_array = entry_offset(find_entry(out.top, cff_op::kFdArray), 0)) {
        out.font_dicts = items(*CffIndex::read(table, *fd_array));
    }
    return out;
}

// The local subroutines of font dict `fd`.
std::vector<std::string> local_subrs(const ParsedCff& cff, std::size_t fd) {
    const auto dict = parse_cff_dict(cff.font_dicts[fd]);
    const DictEntry* priv = find_entry(*dict, cff_op::kPrivate);
    const std::uint32_t at = *entry_offset(priv, 1);
    // Private takes its size as operand 0 and its offset as operand 1.
    const auto priv_dict = parse_cff_dict(std::string_view(cff.table).substr(at, *entry_offset(priv, 0)));
    const DictEntry* subrs = find_entry(*priv_dict, cff_op::kSubrs);
    if (subrs == nullptr) return {};
    // The Subrs offset counts from the start of the Private DICT, so it is added to at.
    return items(*CffIndex::read(cff.table, at + *entry_offset(subrs, 0)));
}

std::string fd_select(const ParsedCff& cff) {
    const std::uint32_t at = *entry_offset(find_entry(cff.top, cff_op::kFdSelect), 0);
    // A format 3 FDSelect holds a format byte, a 16-bit range count, three bytes per range (first
    // glyph, then font dict) and a 16-bit sentinel.
    return cff.table.substr(at, 3 + 3 * read_u16(cff.table, at + 1) + 2);
}

CffOptions sample(bool cid) {
    CffOptions options;
    options.cid = cid;
    // Glyph 1 calls local 0, which calls local 2. Glyph 2 calls global 1 and glyph 3 calls global
    // 0. Glyphs 0 and 4 call nothing.
    options.charstrings = {kEndChar, line(10) + call_local(0) + kEndChar, call_global(1) + kEndChar,
                           line(20) + call_global(0) + kEndChar, line(30) + kEndChar};
    options.local_subrs = {line(1) + call_local(2) + kReturn, line(2) + kReturn, line(3) + kReturn};
    options.global_subrs = {line(4) + kReturn, line(5) + kReturn};
    return options;
}

TEST(CffSubset, NameKeyedSourceBecomesCidKeyedWithIdsUnchanged) {
    const CffOptions options = sample(false);
    // Glyphs 1 and 3 plus .notdef are kept, so the subset has ids 0 to 3 and glyph 4 is gone.
    const auto subset = subset_font(cff_font(cff_table(options)), 0, {{1, U'a'}, {3, U'c'}});
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->format, OutlineFormat::Cff);
    const std::string& out = subset->bytes;
    EXPECT_EQ(read_u32(out, 0), make_tag("OTTO"));
    const std::vector<std::string> tags = {"CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "name", "post"};
    EXPECT_EQ(table_tags(out), tags);
    // maxp is version 0.5 with numGlyphs 4, and hmtx holds four 4-byte metrics.
    EXPECT_EQ(table_of(out, "maxp"), be32(0x00005000) + be16(4));
    EXPECT_EQ(table_of(out, "hmtx").size(), 4u * 4);
    expect_checksums(out);

    const auto cff = parse(table_of(out, "CFF "));
    ASSERT_TRUE(cff);
    // Dropped glyph 2 becomes a bare endchar and keeps its id.
    EXPECT_EQ(cff->charstrings, (std::vector<std::string>{kEndChar, options.charstrings[1], kEndChar, options.charstrings[3]}));
    // Glyph 1 reaches local 0 and through it local 2; glyph 3 reaches global 0.
    EXPECT_EQ(local_subrs(*cff, 0), (std::vector<std::string>{options.local_subrs[0], kEmptied, options.local_subrs[2]}));
    // Global 1 is unreached and last, so the INDEX ends after global 0. Unreached local 1 sits
    // before a used subroutine, so it is emptied instead.
    EXPECT_EQ(cff->global_subrs, (std::vector<std::string>{options.global_subrs[0]}));
    ASSERT_EQ(cff->font_dicts.size(), 1u);
    const DictEntry* ros = find_entry(cff->top, cff_op::kRos);
    ASSERT_NE(ros, nullptr);
    // String ids below 391 are standard strings, so id 391 is item 0 of the String INDEX.
    EXPECT_EQ(cff->strings[static_cast<std::size_t>(ros->value[0]) - 391], "Adobe");
    EXPECT_EQ(cff->strings[static_cast<std::size_t>(ros->value[1]) - 391], "Identity");
    // CIDCount equals the subset's glyph count.
    EXPECT_EQ(find_entry(cff->top, cff_op::kCidCount)->value[0], 4);
    EXPECT_EQ(cff->strings[static_cast<std::size_t>(find_entry(cff->top, cff_op::kFullName)->value[0]) - 391], "Test Full");
    // Identity charset: format 2, one range from CID 1 covering glyphs 1 to 3.
    const std::uint32_t charset = *entry_offset(find_entry(cff->top, cff_op::kCharset), 0);
    EXPECT_EQ(cff->table.substr(charset, 5), std::string("\x02", 1) + be16(1) + be16(2));
    // There is one range: glyphs from 0 on use font dict 0, and the sentinel is 4.
    EXPECT_EQ(fd_select(*cff), std::string("\x03", 1) + be16(1) + be16(0) + std::string(1, '\0') + be16(4));
}

TEST(CffSubset, CidKeyedSourceKeepsOnlySelectedFontDicts) {
    const CffOptions options = sample(true);
    const std::string font = cff_font(cff_table(options));

    // Glyphs 0 and 2 share a font dict, so only that dict survives.
    const auto even = subset_font(font, 0, {{2, U'b'}});
    ASSERT_TRUE(even);
    const auto one = parse(table_of(even->bytes, "CFF "));
    ASSERT_EQ(one->font_dicts.size(), 1u);
    // Glyph 2 calls only a global subroutine, so no local subroutines remain.
    EXPECT_TRUE(local_subrs(*one, 0).empty());
    // Global 0 is unreached but comes before the used global 1, so it is emptied rather than
    // dropped.
    EXPECT_EQ(one->global_subrs, (std::vector<std::string>{kEmptied, options.global_subrs[1]}));
    const auto name = parse_cff_dict(one->font_dicts[0]);
    EXPECT_EQ(one->strings[static_cast<std::size_t>(find_entry(*name, cff_op::kFontName)->value[0]) - 391], "Test-A");

    const auto both = subset_font(font, 0, {{1, U'a'}, {4, U'd'}});
    ASSERT_TRUE(both);
    const auto two = parse(table_of(both->bytes, "CFF "));
    ASSERT_EQ(two->font_dicts.size(), 2u);
    // Glyph 1 reaches local 2, so all three entries of the second dict's INDEX stay.
    EXPECT_EQ(local_subrs(*two, 1).size(), 3u);
    // Glyph 0 and 4 use the first dict, 1 the second; emptied 2 and 3 follow 1.
    EXPECT_EQ(fd_select(*two), std::string("\x03", 1) + be16(3) + be16(0) + std::string(1, '\0') + be16(1) +
                                   std::string(1, '\x01') + be16(4) + std::string(1, '\0') + be16(5));
    expect_checksums(both->bytes);
}

// Overwrites bytes in place and keeps the length.
std::string patched(std::string text, std::size_t at, const std::string& bytes) { return text.replace(at, bytes.size(), bytes); }

TEST(CffSubset, HostileInput) {
    const CffOptions options = sample(false);
    const std::string table = cff_table(options);
    CffOptions self_call = options;
    // Local 1 calls itself, and glyph 4 calls it.
    self_call.local_subrs[1] = call_local(1) + kReturn;
    self_call.charstrings[4] = call_local(1) + kEndChar;
    CffOptions deep = options;
    deep.local_subrs.clear();
    // Locals form a chain of 12, each calling the next, with the last one only returning. Glyph 4
    // enters the chain at local 0.
    for (int i = 0; i < 12; ++i) deep.local_subrs.push_back(call_local(i + 1) + kReturn);
    deep.local_subrs.back() = kReturn;
    deep.charstrings[4] = call_local(0) + kEndChar;
    // The CharStrings INDEX's last offset, pointed far past the table.
    const std::size_t charstrings_at = *entry_offset(find_entry(parse(table)->top, cff_op::kCharStrings), 0);
    // A CharStrings INDEX holds a 2-byte count, an offSize byte, then count + 1 offsets. Taking
    // offsets as 4 bytes wide, the last one starts 3 + 4 * count bytes in.
    const std::size_t last_offset = charstrings_at + 3 + 4 * options.charstrings.size();

    struct Case {
        const char* name;
        std::string cff;
        GlyphUse use;
        bool subsets;
    };
    const std::vector<Case> cases = {
        {"sample", table, {{4, U'd'}}, true},
        {"INDEX offsets past the end", patched(table, last_offset, be32(0x00ffffff)), {{4, U'd'}}, false},
        {"INDEX offsets decreasing", patched(table, last_offset, be32(0)), {{4, U'd'}}, false},
        {"wrong major version", patched(table, 0, "\x02"), {}, false},
        {"subroutine calling itself", cff_table(self_call), {{4, U'd'}}, false},
        {"subroutine calling itself, not reached", cff_table(self_call), {{1, U'a'}, {2, U'b'}}, true},
        {"nesting past the limit", cff_table(deep), {{4, U'd'}}, false},
        {"nesting past the limit in a dropped glyph", cff_table(deep), {{3, U'c'}}, true},
    };
    // Only kept glyphs and the subroutines they reach are walked. A fault in a dropped glyph or an
    // unreached subroutine therefore does not stop subsetting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto subset = subset_font(cff_font(c.cff), 0, c.use);
        EXPECT_EQ(subset.has_value(), c.subsets);
    }
    // Every prefix of the table, the empty one included, must be rejected.
    for (std::size_t size = 0; size < table.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(subset_cff(table.substr(0, size), {{1, U'a'}}));
    }
    // An OpenType face with CFF2 outlines only is not subset.
    Tables tables = truetype_tables({"", ""});
    std::erase_if(tables, [](const Table& t) { return t.tag == "glyf" || t.tag == "loca"; });
    tables.push_back({"CFF2", table});
    // With glyf and loca removed, subset_font finds neither glyf nor a 'CFF ' table and returns
    // nothing.
    EXPECT_FALSE(subset_font(sfnt(tables, make_tag("OTTO")), 0, {}));
}

TEST(SystemFont, NotoSansCjkFaceBecomesAStandaloneCidSubset) {
    const auto font = system_font(kNotoSansCjk);
    if (!font) GTEST_SKIP() << "Noto Sans CJK is not installed";
    // This uses face 2 of the collection, and the largest used id is 40000.
    const GlyphUse use = {{34, U'A'}, {1200, U'\u3042'}, {20000, U'\u4e00'}, {40000, U'\u6587'}};
    const auto subset = subset_font(*font, 2, use);
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->format, OutlineFormat::Cff);
    expect_checksums(subset->bytes);
    EXPECT_LT(subset->bytes.size(), font->size() / 20);

    const auto source_face = read_sfnt_face(*font, 2);
    const auto source = parse(std::string(*source_face->table(make_tag("CFF "))));
    const auto cff = parse(table_of(subset->bytes, "CFF "));
    ASSERT_TRUE(cff);
    // Ids are kept up to 40000, so the subset has 40001 charstrings.
    ASSERT_EQ(cff->charstrings.size(), 40001u);
    for (std::size_t g = 0; g < cff->charstrings.size(); ++g) {
        const bool kept = g == 0 || use.contains(static_cast<std::uint16_t>(g));
        // Dropped glyphs are a bare endchar, and kept glyphs are copied byte for byte.
        EXPECT_EQ(cff->charstrings[g], kept ? source->charstrings[g] : kEndChar) << g;
    }
    for (std::size_t i = 0; i < cff->global_subrs.size(); ++i) {
        // Emptied subroutines are skipped; every other subroutine must match the source.
        if (!cff->global_subrs[i].empty()) {
            EXPECT_EQ(cff->global_subrs[i], source->global_subrs[i]) << i;
        }
    }
    EXPECT_EQ(cmap_lookup(table_of(subset->bytes, "cmap"), U'\u6587', 1), 40000u);
    // numberOfHMetrics, at byte 34 of hhea, equals the glyph count.
    EXPECT_EQ(read_u16(table_of(subset->bytes, "hhea"), 34), 40001);
}

}  // namespace
}  // namespace deckforge::edit
