/*
 * Tests font loading and face selection. load_font_file reads one face's metrics and names from
 * TTF/OTF or collection bytes, and make_used_font builds a record in ems with character-to-glyph
 * lookup. clean_postscript_name picks and sanitises a name, select_face ranks candidates, and
 * FaceDatabase registers compiled-in, added and system faces. Synthetic fonts come from MiniFont
 * and the sfnt builder helpers, edited per case so each table-reading rule is hit, while the
 * last-resort font supplies real-file values. FontFile metrics are in thousandths of an em and
 * UsedFont metrics are in ems.
 */
#include "pdf-typeset/faces.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "faces/database_access.hpp"
#include "faces/face_tables.hpp"
#include "faces/loaded_face.hpp"
#include "sfnt_builder.hpp"

namespace deckforge::typeset {
namespace {

using testing::MiniFont;

FontBytes bytes_of(std::string data) { return FontBytes::owned(std::move(data)); }

// A used-font record straight from bytes, as use_face builds it.
std::optional<UsedFont> used_font(std::string data) {
    // Returns nullopt when the character map for face 0 cannot be opened or make_used_font fails,
    // so each test can assert has_value.
    auto map = open_char_map(ft::Library::create(), bytes_of(std::move(data)), 0);
    if (map == nullptr) return std::nullopt;
    auto font = make_used_font(FaceId{}, std::move(map));
    if (!font) return std::nullopt;
    return std::move(*font);
}

// One Windows BMP subtable that maps A to glyph 1 and B to glyph 2.
MiniFont mini_with_map() {
    MiniFont f;
    f.cmaps = {{3, 1, testing::cmap_format4({{U'A', 1}, {U'B', 2}})}};
    return f;
}

// Values read from LiberationSans-Regular.ttf 2.1.5 with fontTools.
TEST(FontFile, LiberationSansRegularFacts) {
    // FontFile values are font units scaled by 1000 / units per em, here 2048, so a 1366-unit
    // advance becomes about 667.
    const auto file = load_font_file(last_resort_font(), 0);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->bytes.size(), 410712u);
    EXPECT_EQ(file->face_index, 0u);
    EXPECT_EQ(file->postscript_name, "LiberationSans");
    EXPECT_EQ(file->glyph_count, 2620);
    ASSERT_EQ(file->advance_widths.size(), 2620u);
    EXPECT_DOUBLE_EQ(file->advance_widths[36], 1366 * 1000.0 / 2048);  // 'A'
    EXPECT_DOUBLE_EQ(file->advance_widths[3], 569 * 1000.0 / 2048);    // space
    EXPECT_DOUBLE_EQ(file->ascent, 1854 * 1000.0 / 2048);
    EXPECT_DOUBLE_EQ(file->descent, -434 * 1000.0 / 2048);
    EXPECT_DOUBLE_EQ(file->cap_height, 1409 * 1000.0 / 2048);
    const std::array<double, 4> bbox{-1114 * 1000.0 / 2048, -621 * 1000.0 / 2048, 2666 * 1000.0 / 2048,
                                     2007 * 1000.0 / 2048};
    EXPECT_EQ(file->bbox, bbox);
    EXPECT_EQ(file->italic_angle, 0.0);
    EXPECT_FALSE(file->fixed_pitch);
    EXPECT_FALSE(file->embed_whole);
}

// UsedFont values are plain ems: units over 2048 with no factor of 1000, and descent is positive
// where the FontFile value is negative. advance() converts thousandths to points as width * size /
// 1000. Glyph ids at or beyond glyph_count (2620) give 0, and an unmapped character maps to glyph
// 0.
TEST(UsedFont, LiberationSansRegularMetrics) {
    const auto font = used_font(std::string(last_resort_font().view()));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->units_per_em, 2048);
    EXPECT_DOUBLE_EQ(font->ascent, 1854.0 / 2048);
    EXPECT_DOUBLE_EQ(font->descent, 434.0 / 2048);
    EXPECT_DOUBLE_EQ(font->line_gap, 67.0 / 2048);
    EXPECT_DOUBLE_EQ(font->underline_position, -67.0 / 2048);
    EXPECT_DOUBLE_EQ(font->underline_thickness, 150.0 / 2048);
    EXPECT_DOUBLE_EQ(font->strikeout_position, 530.0 / 2048);
    EXPECT_DOUBLE_EQ(font->strikeout_size, 102.0 / 2048);
    EXPECT_EQ(glyph_for(*font, U'A'), 36);
    EXPECT_EQ(glyph_for(*font, U'\u20AC'), 2088);
    EXPECT_EQ(glyph_for(*font, U'\u4E2D'), 0);
    EXPECT_EQ(glyph_for(*font, U'A'), 36);  // from the cache
    EXPECT_DOUBLE_EQ(advance(*font, 36, 12.0), 1366 * 1000.0 / 2048 * 12 / 1000);
    EXPECT_EQ(advance(*font, 2620, 12.0), 0.0);
    EXPECT_EQ(advance(*font, 0xFFFF, 12.0), 0.0);
}

// Each row edits a MiniFont and gives the expected vertical metrics in FontFile units.
struct MetricsCase {
    const char* name;
    void (*edit)(MiniFont&);
    double ascent, descent, line_gap, cap_height;  // FontFile units (1/1000 em)
};

// Ascent and descent come from hhea unless the selection flags ask for typographic values, and
// those flags are ignored below OS/2 version 4 or in a table too short to hold them. Zero hhea
// values fall back to the typographic ones and then to the win ones, but the line gap stays the
// hhea 90. A field beyond the table's end reads as 0. Cap height needs OS/2 version 2 and 90
// bytes, or else it takes the ascent. With 2000 units per em every value is halved.
TEST(FontFile, VerticalMetricRules) {
    const MetricsCase cases[] = {
        {"hhea values", [](MiniFont&) {}, 800, -200, 90, 700},
        {"USE_TYPO_METRICS", [](MiniFont& f) { f.selection = 0xC0; }, 750, -250, 100, 700},
        {"USE_TYPO_METRICS below version 4", [](MiniFont& f) { f.selection = 0xC0, f.os2 = {{3, 96}}; }, 800, -200, 90, 700},
        {"USE_TYPO_METRICS in a short table", [](MiniFont& f) { f.selection = 0xC0, f.os2 = {{4, 62}}; }, 800, -200, 90,
         800},
        {"zero hhea takes typographic", [](MiniFont& f) { f.ascender = 0, f.descender = 0; }, 750, -250, 90, 700},
        {"zero typographic takes win",
         [](MiniFont& f) { f.ascender = 0, f.descender = 0, f.typo_ascender = 0, f.typo_descender = 0; }, 950, -300, 90,
         700},
        {"win beyond a short table",
         [](MiniFont& f) { f.ascender = 0, f.descender = 0, f.typo_ascender = 0, f.typo_descender = 0, f.os2 = {{0, 74}}; },
         0, 0, 90, 0},
        {"no OS/2", [](MiniFont& f) { f.ascender = 0, f.os2.reset(); }, 0, -200, 90, 0},
        {"cap height needs version 2", [](MiniFont& f) { f.os2 = {{1, 96}}; }, 800, -200, 90, 800},
        {"cap height needs 90 bytes", [](MiniFont& f) { f.os2 = {{2, 88}}; }, 800, -200, 90, 800},
        {"units per em 2000", [](MiniFont& f) { f.units_per_em = 2000; }, 400, -100, 45, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniFont f = mini_with_map();
        c.edit(f);
        const auto file = load_font_file(bytes_of(testing::mini_font(f)), 0);
        ASSERT_TRUE(file.has_value());
        EXPECT_DOUBLE_EQ(file->ascent, c.ascent);
        EXPECT_DOUBLE_EQ(file->descent, c.descent);
        EXPECT_DOUBLE_EQ(file->cap_height, c.cap_height);
        const auto font = used_font(testing::mini_font(f));
        ASSERT_TRUE(font.has_value());
        // The used font gives the same values in ems, with the sign of descent flipped.
        EXPECT_DOUBLE_EQ(font->ascent, c.ascent / 1000);
        EXPECT_DOUBLE_EQ(font->descent, -c.descent / 1000);
        EXPECT_DOUBLE_EQ(font->line_gap, c.line_gap / 1000);
    }
}

// Without post and OS/2 tables, the underline and strikeout values fall back to fixed em fractions
// and the italic angle to 0. The second half shows that MiniFont's own tables replace those
// fallbacks.
TEST(UsedFont, DefaultsWithoutPostOrOs2) {
    MiniFont f = mini_with_map();
    f.post = false;
    f.os2.reset();
    const auto font = used_font(testing::mini_font(f));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->underline_position, -0.1);
    EXPECT_EQ(font->underline_thickness, 0.05);
    EXPECT_EQ(font->strikeout_position, 0.28);
    EXPECT_EQ(font->strikeout_size, 0.05);
    EXPECT_EQ(font->file.italic_angle, 0.0);

    const auto with_tables = used_font(testing::mini_font(mini_with_map()));
    ASSERT_TRUE(with_tables.has_value());
    EXPECT_DOUBLE_EQ(with_tables->underline_position, -0.12);
    EXPECT_DOUBLE_EQ(with_tables->underline_thickness, 0.04);
    EXPECT_DOUBLE_EQ(with_tables->strikeout_position, 0.3);
    EXPECT_DOUBLE_EQ(with_tables->strikeout_size, 0.06);
}

// With 0 units per em no scaling is done, so advances and ascent keep raw font units instead of
// being divided by zero. The used font's ascent stays finite, and the database still accepts the
// file.
TEST(UsedFont, ZeroUnitsPerEmKeepsRawAdvances) {
    MiniFont f = mini_with_map();
    f.units_per_em = 0;
    const auto font = used_font(testing::mini_font(f));
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->units_per_em, 0);
    EXPECT_EQ(font->file.advance_widths, (std::vector<double>{500, 600, 700, 800}));
    EXPECT_DOUBLE_EQ(font->file.ascent, 800);
    EXPECT_TRUE(std::isfinite(font->ascent));
    FaceDatabase database;
    EXPECT_EQ(database.add_font_file(bytes_of(testing::mini_font(f))), 1u);
}

// Name ID 6 is used when present, otherwise ID 4 before ID 1, reading only Unicode-platform and
// Windows BMP records. Between those two platforms the first record in order wins. Spaces, PDF
// delimiters, control and non-ASCII bytes are dropped, and an empty result becomes "Embedded".
TEST(FontFile, PostScriptNameCleaning) {
    using Names = std::vector<ft::NameRecord>;
    const auto rec = [](std::uint16_t platform, std::uint16_t encoding, std::uint16_t id, std::string text) {
        return ft::NameRecord{platform, encoding, 0, id, std::move(text)};
    };
    const std::pair<Names, const char*> cases[] = {
        {{rec(3, 1, 6, "Liberation Sans")}, "LiberationSans"},
        {{rec(3, 1, 6, "A(b)c/d[e]{f}<g>%h#i")}, "Abcdefghi"},
        {{rec(3, 1, 6, "Caf\xc3\xa9-Bold\t")}, "Caf-Bold"},
        {{rec(3, 1, 6, "()")}, "Embedded"},
        {{rec(3, 1, 4, "Full Name"), rec(3, 1, 1, "Family")}, "FullName"},
        {{rec(3, 1, 1, "Family")}, "Family"},
        {{rec(1, 0, 6, "MacOnly"), rec(3, 1, 4, "Windows Full")}, "WindowsFull"},
        {{rec(3, 10, 6, "Ucs4Only")}, "Embedded"},
        {{rec(0, 3, 6, "Unicode-Platform"), rec(3, 1, 6, "Later")}, "Unicode-Platform"},
        {{}, "Embedded"},
    };
    for (const auto& [names, expected] : cases) EXPECT_EQ(clean_postscript_name(names), expected);
}

// One cmap case: subtables given as platform, encoding and raw bytes, and the glyph the character
// must map to.
struct CmapCase {
    const char* name;
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::string>> subtables;
    char32_t character;
    std::uint16_t glyph;
};

// Only Windows BMP, Unicode-platform and Windows full-repertoire subtables are read, and a
// full-repertoire subtable wins over a BMP one, so A maps to 2. Macintosh Roman, Windows symbol,
// an unknown format or no subtables at all leave A at glyph 0.
TEST(UsedFont, UnicodeSubtablesOnly) {
    const std::map<char32_t, std::uint16_t> bmp{{U'A', 1}, {U'C', 0}};
    const std::map<char32_t, std::uint16_t> full{{U'A', 2}, {U'\U0001F600', 3}};
    const CmapCase cases[] = {
        {"windows BMP", {{3, 1, testing::cmap_format4(bmp)}}, U'A', 1},
        {"unicode platform", {{0, 3, testing::cmap_format4(bmp)}}, U'A', 1},
        {"mapped to glyph 0", {{3, 1, testing::cmap_format4(bmp)}}, U'C', 0},
        {"full repertoire first", {{3, 1, testing::cmap_format4(bmp)}, {3, 10, testing::cmap_format12(full)}}, U'A', 2},
        {"beyond the BMP", {{3, 1, testing::cmap_format4(bmp)}, {3, 10, testing::cmap_format12(full)}}, U'\U0001F600', 3},
        {"macintosh roman skipped", {{1, 0, testing::cmap_format0(bmp)}}, U'A', 0},
        {"windows symbol skipped", {{3, 0, testing::cmap_format4(bmp)}}, U'A', 0},
        {"unknown format skipped", {{3, 1, testing::be16(99) + std::string(30, '\x01')}}, U'A', 0},
        {"no subtables", {}, U'A', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniFont f;
        f.cmaps = c.subtables;
        const auto font = used_font(testing::mini_font(f));
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(glyph_for(*font, c.character), c.glyph);
    }
}

// Builds a face in the family "Family" with the given PostScript name, weight, style and face
// index.
FaceEntry entry(const char* postscript, std::uint16_t weight, FaceStyle style, std::uint32_t index = 0) {
    FaceEntry e;
    e.families = {"Family"};
    e.postscript_name = postscript;
    e.weight = weight;
    e.style = style;
    e.face_index = index;
    return e;
}

struct SelectCase {
    const char* name;
    std::vector<FaceEntry> faces;
    bool bold, italic;
    std::optional<std::size_t> chosen;  // position in faces
};

// Faces are ranked by style, then weight nearest the wanted one, then PostScript name compared
// bytewise, then face index. For italic, Italic beats Oblique and both beat an upright face even
// when it is bold; for upright, Normal beats Oblique. Light (300) and Medium (500) are both 100
// from 400, so the smaller name F-Light wins. With f-Medium, upper-case F sorts first.
TEST(SelectFace, StyleThenWeightThenNameThenIndex) {
    using enum FaceStyle;
    const SelectCase cases[] = {
        {"bold on a regular-only family", {entry("F-Regular", 400, Normal)}, true, false, 0},
        {"italic prefers oblique over upright bold", {entry("F-Bold", 700, Normal), entry("F-Oblique", 400, Oblique)},
         false, true, 1},
        {"italic before oblique", {entry("F-Oblique", 400, Oblique), entry("F-Italic", 400, Italic)}, false, true, 1},
        {"upright before oblique", {entry("F-Oblique", 400, Oblique), entry("F-Bold", 700, Normal)}, false, false, 1},
        {"nearest weight", {entry("F-Black", 900, Normal), entry("F-Bold", 700, Normal), entry("F-Regular", 400, Normal)},
         true, false, 1},
        {"equal distance by name", {entry("F-Light", 300, Normal), entry("F-Medium", 500, Normal)}, false, false, 0},
        {"names compare bytewise", {entry("f-Medium", 500, Normal), entry("F-Light", 300, Normal)}, false, false, 1},
        {"then face index", {entry("F", 400, Normal, 3), entry("F", 400, Normal, 1)}, false, false, 1},
        {"empty family", {}, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaceDatabase database;
        std::vector<FaceId> ids;
        for (const auto& face : c.faces) {
            FaceDatabaseAccess::append(database, face);
            // Each id is read back right after its append, because the database assigns it.
            ids.push_back(database.faces().back().id);
        }
        const auto chosen = select_face(database, ids, c.bold, c.italic);
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(*chosen, ids[*c.chosen]);
        }
    }
}

// Default and unknown ids are skipped rather than failing the call. With only invalid ids nothing
// is chosen, and looking up the default id gives null.
TEST(SelectFace, SkipsInvalidIds) {
    FaceDatabase database;
    FaceDatabaseAccess::append(database, entry("F-Regular", 400, FaceStyle::Normal));
    const FaceId ids[] = {FaceId{}, FaceId{7, 1}, database.faces()[0].id};
    EXPECT_EQ(select_face(database, ids, false, false), database.faces()[0].id);
    EXPECT_EQ(select_face(database, std::span(ids, 2), false, false), std::nullopt);
    EXPECT_EQ(database.face(FaceId{}), nullptr);
}

// Compiled-in faces register in a fixed order with ids of the form {position, 1} and an empty
// path. Faces 8 and 1 are loaded again to check the fixed-pitch flag and the -12 italic angle read
// from their files.
TEST(FaceDatabase, CompiledInFacesInOrder) {
    FaceDatabase database;
    database.register_compiled_in_faces();
    struct Expected {
        const char* family;
        const char* postscript;
        std::uint16_t weight;
        FaceStyle style;
    };
    using enum FaceStyle;
    const Expected expected[] = {
        {"Liberation Sans", "LiberationSans", 400, Normal},
        {"Liberation Sans", "LiberationSans-Italic", 400, Italic},
        {"Liberation Sans", "LiberationSans-Bold", 700, Normal},
        {"Liberation Sans", "LiberationSans-BoldItalic", 700, Italic},
        {"Liberation Serif", "LiberationSerif", 400, Normal},
        {"Liberation Serif", "LiberationSerif-Italic", 400, Italic},
        {"Liberation Serif", "LiberationSerif-Bold", 700, Normal},
        {"Liberation Serif", "LiberationSerif-BoldItalic", 700, Italic},
        {"Liberation Mono", "LiberationMono", 400, Normal},
        {"Liberation Mono", "LiberationMono-Italic", 400, Italic},
        {"Liberation Mono", "LiberationMono-Bold", 700, Normal},
        {"Liberation Mono", "LiberationMono-BoldItalic", 700, Italic},
        {"Noto Sans Math", "NotoSansMath-Regular", 400, Normal},
        {"Noto Sans Symbols2", "NotoSansSymbols2-Regular", 400, Normal},
        {"Noto Sans Symbols", "NotoSansSymbols-Regular", 400, Normal},
    };
    const auto& faces = database.faces();
    ASSERT_EQ(faces.size(), std::size(expected));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(faces[i].families.front(), expected[i].family);
        EXPECT_EQ(faces[i].postscript_name, expected[i].postscript);
        EXPECT_EQ(faces[i].weight, expected[i].weight);
        EXPECT_EQ(faces[i].style, expected[i].style);
        EXPECT_TRUE(faces[i].path.empty());
        EXPECT_EQ(faces[i].id, (FaceId{static_cast<std::uint32_t>(i), 1}));
    }
    // The last-resort copy is its own array with the same bytes.
    EXPECT_NE(last_resort_font().view().data(), faces[0].data.view().data());
    EXPECT_EQ(last_resort_font().view(), faces[0].data.view());

    const auto mono = load_font_file(faces[8].data, 0);
    ASSERT_TRUE(mono.has_value());
    EXPECT_TRUE(mono->fixed_pitch);
    const auto italic = load_font_file(faces[1].data, 0);
    ASSERT_TRUE(italic.has_value());
    EXPECT_EQ(italic->italic_angle, -12.0);
}

// A collection built from the regular and bold faces adds one entry per face, and face_index gives
// each face's position in the collection. Loading face 1 keeps the collection's full bytes but
// reads the second face's name.
TEST(FaceDatabase, CollectionAddsEveryFace) {
    const auto regular = testing::read_tables(last_resort_font().view());
    FaceDatabase compiled;
    compiled.register_compiled_in_faces();
    const auto bold = testing::read_tables(compiled.faces()[2].data.view());
    const std::string collection = testing::write_fonts({regular, bold});

    FaceDatabase database;
    EXPECT_EQ(database.add_font_file(bytes_of(collection)), 2u);
    ASSERT_EQ(database.faces().size(), 2u);
    EXPECT_EQ(database.faces()[1].face_index, 1u);
    EXPECT_EQ(database.faces()[1].postscript_name, "LiberationSans-Bold");

    const auto second = load_font_file(bytes_of(collection), 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->face_index, 1u);
    EXPECT_EQ(second->bytes.size(), collection.size());  // the collection stays whole
    EXPECT_EQ(second->postscript_name, "LiberationSans-Bold");
}

struct BadInputCase {
    const char* name;
    std::string bytes;
};

// Broken inputs must add no more faces than the database reports, and at most two, since the
// edited collection holds only two real faces. Every failed load gives the same message. Offset 12
// + 12 skips the sfnt header plus the tag, checksum and offset of the first directory entry,
// landing on its length field. Offset 8 is the collection's face-count field.
TEST(FaceDatabase, BadFontFilesAddNothing) {
    const std::string liberation(last_resort_font().view());
    std::string past_end = testing::mini_font(mini_with_map());
    // The first directory entry's length now runs far past the file.
    past_end.replace(12 + 12, 4, testing::be32(0x7FFFFF00));
    std::string huge_collection = testing::write_fonts({testing::mini_tables(mini_with_map()), testing::mini_tables(mini_with_map())});
    huge_collection.replace(8, 4, testing::be32(100000));  // claims far more faces than it holds
    const BadInputCase cases[] = {
        {"empty", ""},
        {"garbage", std::string(4096, '\x5A')},
        {"truncated", liberation.substr(0, 1000)},
        {"directory only", liberation.substr(0, 12 + 16 * 3)},
        {"table past the end", past_end},
        {"collection header claiming too many faces", huge_collection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaceDatabase database;
        const std::size_t added = database.add_font_file(bytes_of(c.bytes));
        EXPECT_EQ(added, database.faces().size());
        EXPECT_LE(added, 2u);
        // Indices 0 to 2 cover both real faces of the collection and one past them.
        for (std::uint32_t index = 0; index < 3; ++index) {
            const auto file = load_font_file(bytes_of(c.bytes), index);
            if (!file) {
                EXPECT_EQ(file.error().message(), "fontfile: not a parseable TTF/OTF or face index out of bounds");
            }
        }
    }
}

// Any index other than 0 on a single-face file fails with Unsupported, including values above 16
// bits and the largest uint32.
TEST(FontFile, FaceIndexOutOfRange) {
    const std::string expected = "fontfile: not a parseable TTF/OTF or face index out of bounds";
    for (const std::uint32_t index : {1u, 2u, 0x10000u, 0xFFFFFFFFu}) {
        const auto file = load_font_file(last_resort_font(), index);
        ASSERT_FALSE(file.has_value());
        EXPECT_EQ(file.error().kind(), pdf::ErrorKind::Unsupported);
        EXPECT_EQ(file.error().message(), expected);
    }
}

// A font with no glyphs may load or be rejected, and either outcome passes. If it loads, it must
// report zero glyphs, map A to glyph 0 and give an advance of 0.
TEST(FontFile, ZeroGlyphs) {
    MiniFont f = mini_with_map();
    f.glyphs = 0;
    f.advances.clear();
    const auto file = load_font_file(bytes_of(testing::mini_font(f)), 0);
    if (file) {
        EXPECT_EQ(file->glyph_count, 0);
        EXPECT_TRUE(file->advance_widths.empty());
    }
    if (const auto font = used_font(testing::mini_font(f))) {
        EXPECT_EQ(glyph_for(*font, U'A'), 0);
        EXPECT_EQ(advance(*font, 0, 10.0), 0.0);
    }
}

// System faces may be none at all. Each must have a path and a family, with a face index below
// 65536. The list must be strictly sorted by path and then face index, which rules out duplicates.
// face_data must then give bytes from which the first face loads.
TEST(FaceDatabase, SystemFontsFromFontconfig) {
    FaceDatabase database;
    database.load_system_fonts();
    const auto& faces = database.faces();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(faces[i].path);
        EXPECT_FALSE(faces[i].path.empty());
        EXPECT_FALSE(faces[i].families.empty());
        EXPECT_EQ(faces[i].face_index >> 16, 0u);
        if (i > 0) {
            EXPECT_LT(std::tie(faces[i - 1].path, faces[i - 1].face_index), std::tie(faces[i].path, faces[i].face_index));
        }
    }
    if (faces.empty()) GTEST_SKIP() << "no system fonts";
    const auto data = database.face_data(faces.front().id);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(load_font_file(*data, faces.front().face_index).has_value());
}

}  // namespace
}  // namespace deckforge::typeset
