// Subsetting a CFF table, name-keyed or CID-keyed, into a CID-keyed one.
//
// Glyph ids stay as they are: glyphs not kept become a bare endchar, and the
// charset is the identity, so a PDF can show glyph ids as CIDs. Subroutines
// that no kept glyph calls become empty entries, keeping every number (and
// so every bias) valid; an INDEX is cut after its last used subroutine, but
// never below the count that sets its bias. Font dicts that no kept glyph
// selects are left out.
//
// Checked:   the header, every INDEX and DICT, the top DICT's offsets, the
//            Private DICTs and local subroutines, the FDSelect (every glyph
//            covered, every font dict index valid), and each kept glyph's
//            program (see the charstring walker).
// Bounded:   at most kMaxFontDicts font dicts; the output grows linearly with
//            the largest kept glyph id.
#include "subset/cff_subset.hpp"

#include <algorithm>
#include <vector>

#include "subset/big_endian.hpp"
#include "subset/cff_dict.hpp"
#include "subset/cff_index.hpp"
#include "subset/charstring_walker.hpp"

namespace deckforge::edit {
namespace {

// SIDs below this name the CFF standard strings.
constexpr std::uint32_t kStandardStrings = 391;
// FDSelect stores a font dict index in one byte.
constexpr std::size_t kMaxFontDicts = 256;
constexpr std::uint8_t kFdSelectRanges = 3;
constexpr std::uint8_t kCharsetRanges = 2;
constexpr std::string_view kEmptyGlyph = "\x0e";     // endchar
// Never called, so it needs no body at all: a zero-length entry keeps the
// numbering and costs only its offset.
constexpr std::string_view kEmptySubroutine = "";

struct FontDict {
    std::vector<DictEntry> dict;  // empty for a name-keyed source
    std::vector<DictEntry> private_dict;
    std::optional<CffIndex> subrs;
    std::vector<bool> used_subrs;
    bool selected = false;  // by some kept glyph
};

struct Source {
    std::string_view table;
    std::string_view name;
    std::vector<DictEntry> top;
    std::optional<CffIndex> strings;
    std::optional<CffIndex> global_subrs;
    std::optional<CffIndex> charstrings;
    bool cid = false;
    std::vector<FontDict> fonts;
    std::vector<std::uint8_t> font_of;  // font dict per glyph
};

std::optional<std::string_view> slice(std::string_view table, std::optional<std::uint32_t> offset,
                                      std::optional<std::uint32_t> size) {
    if (!offset || !size || *offset > table.size() || *size > table.size() - *offset) return std::nullopt;
    return table.substr(*offset, *size);
}

// The Private DICT named by `owner` (a font dict, or the top DICT of a
// name-keyed font) and its local subroutines.
std::optional<FontDict> read_font_dict(std::string_view table, const std::vector<DictEntry>& owner) {
    FontDict font;
    const DictEntry* entry = find_entry(owner, cff_op::kPrivate);
    const auto offset = entry_offset(entry, 1);
    const auto bytes = slice(table, offset, entry_offset(entry, 0));
    if (!bytes) return std::nullopt;
    auto private_dict = parse_cff_dict(*bytes);
    if (!private_dict) return std::nullopt;
    font.private_dict = std::move(*private_dict);
    if (const DictEntry* subrs = find_entry(font.private_dict, cff_op::kSubrs)) {
        const auto relative = entry_offset(subrs, 0);
        if (!relative) return std::nullopt;
        font.subrs = CffIndex::read(table, std::size_t{*offset} + *relative);
        if (!font.subrs) return std::nullopt;
        font.used_subrs.assign(font.subrs->count(), false);
    }
    return font;
}

std::optional<std::vector<std::uint8_t>> read_fd_select(std::string_view table, std::optional<std::uint32_t> at,
                                                        std::uint32_t glyphs, std::size_t fonts) {
    if (!at || *at >= table.size()) return std::nullopt;
    std::vector<std::uint8_t> font_of(glyphs);
    const std::string_view data = table.substr(*at);
    const std::uint8_t format = read_u8(data, 0);
    if (format == 0) {
        if (data.size() - 1 < glyphs) return std::nullopt;
        for (std::uint32_t g = 0; g < glyphs; ++g) {
            font_of[g] = read_u8(data, 1 + g);
            if (font_of[g] >= fonts) return std::nullopt;
        }
        return font_of;
    }
    if (format != kFdSelectRanges || data.size() < 3) return std::nullopt;
    const std::uint16_t ranges = read_u16(data, 1);
    if (ranges == 0 || data.size() < 3 + 3 * std::size_t{ranges} + 2) return std::nullopt;
    if (read_u16(data, 3) != 0) return std::nullopt;
    for (std::uint16_t r = 0; r < ranges; ++r) {
        const std::size_t at_range = 3 + 3 * std::size_t{r};
        const std::uint32_t first = read_u16(data, at_range);
        const std::uint32_t next = read_u16(data, at_range + 3);
        const std::uint8_t font = read_u8(data, at_range + 2);
        if (next <= first || font >= fonts) return std::nullopt;
        std::fill(font_of.begin() + std::min(first, glyphs), font_of.begin() + std::min(next, glyphs), font);
    }
    if (read_u16(data, 3 + 3 * std::size_t{ranges}) < glyphs) return std::nullopt;
    return font_of;
}

std::optional<Source> read_source(std::string_view table) {
    Source source;
    source.table = table;
    if (table.size() < 4 || read_u8(table, 0) != 1) return std::nullopt;
    const auto names = CffIndex::read(table, read_u8(table, 2));
    if (!names || names->count() == 0) return std::nullopt;
    const auto tops = CffIndex::read(table, names->end());
    if (!tops || tops->count() == 0) return std::nullopt;
    source.strings = CffIndex::read(table, tops->end());
    if (!source.strings) return std::nullopt;
    source.global_subrs = CffIndex::read(table, source.strings->end());
    if (!source.global_subrs) return std::nullopt;
    source.name = names->item(0);
    auto top = parse_cff_dict(tops->item(0));
    if (!top) return std::nullopt;
    source.top = std::move(*top);

    if (const DictEntry* type = find_entry(source.top, cff_op::kCharstringType)) {
        if (type->count != 1 || type->value[0] != 2) return std::nullopt;
    }
    const auto charstrings_at = entry_offset(find_entry(source.top, cff_op::kCharStrings), 0);
    if (!charstrings_at) return std::nullopt;
    source.charstrings = CffIndex::read(table, *charstrings_at);
    if (!source.charstrings || source.charstrings->count() == 0) return std::nullopt;
    const std::uint32_t glyphs = source.charstrings->count();

    source.cid = find_entry(source.top, cff_op::kRos) != nullptr;
    if (!source.cid) {
        auto font = read_font_dict(table, source.top);
        if (!font) return std::nullopt;
        source.fonts.push_back(std::move(*font));
        source.font_of.assign(glyphs, 0);
        return source;
    }
    const auto fd_array_at = entry_offset(find_entry(source.top, cff_op::kFdArray), 0);
    if (!fd_array_at) return std::nullopt;
    const auto fd_array = CffIndex::read(table, *fd_array_at);
    if (!fd_array || fd_array->count() == 0 || fd_array->count() > kMaxFontDicts) return std::nullopt;
    for (std::uint32_t i = 0; i < fd_array->count(); ++i) {
        auto dict = parse_cff_dict(fd_array->item(i));
        if (!dict) return std::nullopt;
        auto font = read_font_dict(table, *dict);
        if (!font) return std::nullopt;
        font->dict = std::move(*dict);
        source.fonts.push_back(std::move(*font));
    }
    auto font_of = read_fd_select(table, entry_offset(find_entry(source.top, cff_op::kFdSelect), 0), glyphs,
                                  source.fonts.size());
    if (!font_of) return std::nullopt;
    source.font_of = std::move(*font_of);
    return source;
}

// Builds the new String INDEX while entries naming strings are copied.
class StringTable {
public:
    explicit StringTable(const CffIndex& source) : source_(source) {}

    std::uint32_t add(std::string_view text) {
        strings_.push_back(text);
        return kStandardStrings + static_cast<std::uint32_t>(strings_.size() - 1);
    }
    // Standard strings keep their SID; custom ones are copied.
    std::optional<std::uint32_t> remap(std::uint32_t sid) {
        if (sid < kStandardStrings) return sid;
        if (sid - kStandardStrings >= source_.count()) return std::nullopt;
        return add(source_.item(sid - kStandardStrings));
    }
    const std::vector<std::string_view>& strings() const { return strings_; }

private:
    const CffIndex& source_;
    std::vector<std::string_view> strings_;
};

bool names_string(std::uint16_t op) {
    using namespace cff_op;
    return op == kVersion || op == kNotice || op == kFullName || op == kFamilyName || op == kWeight ||
           op == kCopyright || op == kFontName;
}

// Copies an entry, moving a string operand to the new String INDEX.
bool copy_entry(std::string& out, const DictEntry& entry, StringTable& strings) {
    if (!names_string(entry.op)) {
        put_dict_entry(out, entry);
        return true;
    }
    const auto sid = entry_offset(&entry, 0);
    if (entry.count != 1 || !sid) return false;
    const auto moved = strings.remap(*sid);
    if (!moved) return false;
    put_dict_integer(out, static_cast<std::int32_t>(*moved));
    put_dict_operator(out, entry.op);
    return true;
}

// Top DICT entries that describe the whole font and still hold for the
// subset; offsets, encodings, names and unique ids are rebuilt or dropped.
bool kept_in_top(std::uint16_t op, bool cid_source) {
    switch (op) {
    case cff_op::kVersion:
    case cff_op::kNotice:
    case cff_op::kCopyright:
    case cff_op::kFullName:
    case cff_op::kFamilyName:
    case cff_op::kWeight:
    case 5:     // FontBBox
    case 1201:  // isFixedPitch
    case 1202:  // ItalicAngle
    case 1203:  // UnderlinePosition
    case 1204:  // UnderlineThickness
    case 1205:  // PaintType
    case 1206:  // CharstringType
    case 1208:  // StrokeWidth
    case 1231:  // CIDFontVersion
    case 1232:  // CIDFontRevision
    case 1233:  // CIDFontType
        return true;
    // A name-keyed font's matrix moves to its one font dict.
    case cff_op::kFontMatrix: return cid_source;
    default: return false;
    }
}

std::vector<std::string_view> kept_subroutines(const CffIndex& subrs, const std::vector<bool>& used) {
    const auto last = std::find(used.rbegin(), used.rend(), true);
    if (last == used.rend()) return {};
    std::size_t count = static_cast<std::size_t>(used.rend() - last);
    // Cutting below a bias threshold would change the bias and so every call.
    const std::size_t floor = subrs.count() < 1240 ? 0 : subrs.count() < 33900 ? 1240 : 33900;
    count = std::max(count, floor);
    std::vector<std::string_view> items(count, kEmptySubroutine);
    for (std::size_t i = 0; i < count; ++i) {
        if (used[i]) items[i] = subrs.item(static_cast<std::uint32_t>(i));
    }
    return items;
}

struct Offsets {
    std::uint32_t charset = 0, fd_select = 0, charstrings = 0, fd_array = 0;
};

std::string top_dict(const std::string& fixed, const Offsets& at) {
    std::string out = fixed;
    put_dict_offset(out, at.charset);
    put_dict_operator(out, cff_op::kCharset);
    put_dict_offset(out, at.fd_select);
    put_dict_operator(out, cff_op::kFdSelect);
    put_dict_offset(out, at.fd_array);
    put_dict_operator(out, cff_op::kFdArray);
    put_dict_offset(out, at.charstrings);
    put_dict_operator(out, cff_op::kCharStrings);
    return out;
}

// One font dict of the output with its Private DICT and local subroutines.
struct OutputFont {
    std::string fixed;         // FD entries before the Private entry
    std::string private_dict;  // with the Subrs entry, when there is one
    std::vector<std::string_view> subrs;
};

std::optional<OutputFont> output_font(const Source& source, const FontDict& font, StringTable& strings) {
    OutputFont out;
    if (source.cid) {
        for (const DictEntry& entry : font.dict) {
            if (entry.op != cff_op::kPrivate && !copy_entry(out.fixed, entry, strings)) return std::nullopt;
        }
    } else {
        put_dict_integer(out.fixed, static_cast<std::int32_t>(strings.add(source.name)));
        put_dict_operator(out.fixed, cff_op::kFontName);
        if (const DictEntry* matrix = find_entry(source.top, cff_op::kFontMatrix)) put_dict_entry(out.fixed, *matrix);
    }
    for (const DictEntry& entry : font.private_dict) {
        if (entry.op != cff_op::kSubrs) put_dict_entry(out.private_dict, entry);
    }
    if (font.subrs) out.subrs = kept_subroutines(*font.subrs, font.used_subrs);
    if (!out.subrs.empty()) {
        // The Subrs offset counts from the Private DICT's start: the INDEX follows it.
        put_dict_offset(out.private_dict, static_cast<std::uint32_t>(out.private_dict.size() + 6));
        put_dict_operator(out.private_dict, cff_op::kSubrs);
    }
    return out;
}

std::string font_dict(const OutputFont& font, std::uint32_t private_at) {
    std::string out = font.fixed;
    put_dict_offset(out, static_cast<std::uint32_t>(font.private_dict.size()));
    put_dict_offset(out, private_at);
    put_dict_operator(out, cff_op::kPrivate);
    return out;
}

std::string charset(std::uint16_t glyph_count) {
    std::string out;
    put_u8(out, kCharsetRanges);
    if (glyph_count > 1) {
        put_u16(out, 1);
        put_u16(out, glyph_count - 2u);
    }
    return out;
}

std::string fd_select(const std::vector<std::uint8_t>& font_of) {
    std::string ranges;
    std::uint16_t count = 0;
    for (std::size_t g = 0; g < font_of.size(); ++g) {
        if (g != 0 && font_of[g] == font_of[g - 1]) continue;
        put_u16(ranges, static_cast<std::uint32_t>(g));
        put_u8(ranges, font_of[g]);
        ++count;
    }
    std::string out;
    put_u8(out, kFdSelectRanges);
    put_u16(out, count);
    out += ranges;
    put_u16(out, static_cast<std::uint32_t>(font_of.size()));
    return out;
}

}  // namespace

std::optional<CffSubset> subset_cff(std::string_view table, const GlyphUse& use) {
    auto source = read_source(table);
    if (!source) return std::nullopt;
    const CffIndex& charstrings = *source->charstrings;
    const std::uint32_t glyphs = charstrings.count();
    std::vector<bool> kept(glyphs, false);
    kept[0] = true;
    std::uint32_t last = 0;
    for (const auto& entry : use) {
        if (entry.first >= glyphs) continue;
        kept[entry.first] = true;
        last = std::max<std::uint32_t>(last, entry.first);
    }
    const auto glyph_count = static_cast<std::uint16_t>(last + 1);

    std::vector<bool> used_global(source->global_subrs->count(), false);
    std::vector<std::uint8_t> new_font_of(glyph_count);
    for (std::uint32_t g = 0; g <= last; ++g) {
        if (!kept[g]) {
            new_font_of[g] = new_font_of[g == 0 ? 0 : g - 1];
            continue;
        }
        FontDict& font = source->fonts[source->font_of[g]];
        SubroutineUse local;
        if (font.subrs) local = {&*font.subrs, &font.used_subrs};
        if (!mark_subroutines(charstrings.item(g), {&*source->global_subrs, &used_global}, local))
            return std::nullopt;
        font.selected = true;
        new_font_of[g] = static_cast<std::uint8_t>(source->font_of[g]);
    }
    std::vector<int> renumber(source->fonts.size(), -1);
    int used_fonts = 0;
    for (std::size_t f = 0; f < source->fonts.size(); ++f) {
        if (source->fonts[f].selected) renumber[f] = used_fonts++;
    }
    for (std::uint8_t& f : new_font_of) f = static_cast<std::uint8_t>(renumber[f]);

    StringTable strings(*source->strings);
    std::string top_fixed;
    put_dict_integer(top_fixed, static_cast<std::int32_t>(strings.add("Adobe")));
    put_dict_integer(top_fixed, static_cast<std::int32_t>(strings.add("Identity")));
    put_dict_integer(top_fixed, 0);
    put_dict_operator(top_fixed, cff_op::kRos);
    for (const DictEntry& entry : source->top) {
        if (kept_in_top(entry.op, source->cid) && !copy_entry(top_fixed, entry, strings)) return std::nullopt;
    }
    put_dict_integer(top_fixed, glyph_count);
    put_dict_operator(top_fixed, cff_op::kCidCount);

    std::vector<OutputFont> fonts;
    for (const FontDict& font : source->fonts) {
        if (!font.selected) continue;
        auto out = output_font(*source, font, strings);
        if (!out) return std::nullopt;
        fonts.push_back(std::move(*out));
    }

    const std::vector<std::string_view> global = kept_subroutines(*source->global_subrs, used_global);
    std::vector<std::string_view> glyph_programs(glyph_count, kEmptyGlyph);
    for (std::uint32_t g = 0; g <= last; ++g) {
        if (kept[g]) glyph_programs[g] = charstrings.item(g);
    }
    const std::string charset_data = charset(glyph_count);
    const std::string fd_select_data = fd_select(new_font_of);
    std::vector<std::string> font_dicts;
    std::vector<std::string_view> font_dict_views;
    for (const OutputFont& font : fonts) font_dicts.push_back(font_dict(font, 0));
    for (const std::string& dict : font_dicts) font_dict_views.push_back(dict);

    const std::string_view name[] = {source->name};
    const std::string top_placeholder = top_dict(top_fixed, {});
    const std::string_view top_view[] = {top_placeholder};
    Offsets at;
    std::size_t position = 4 + cff_index_size(name) + cff_index_size(top_view) + cff_index_size(strings.strings()) +
                           cff_index_size(global);
    at.charset = static_cast<std::uint32_t>(position);
    position += charset_data.size();
    at.fd_select = static_cast<std::uint32_t>(position);
    position += fd_select_data.size();
    at.charstrings = static_cast<std::uint32_t>(position);
    position += cff_index_size(glyph_programs);
    at.fd_array = static_cast<std::uint32_t>(position);
    position += cff_index_size(font_dict_views);
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        font_dicts[f] = font_dict(fonts[f], static_cast<std::uint32_t>(position));
        position += fonts[f].private_dict.size() + (fonts[f].subrs.empty() ? 0 : cff_index_size(fonts[f].subrs));
    }
    font_dict_views.assign(font_dicts.begin(), font_dicts.end());

    CffSubset out;
    out.glyph_count = glyph_count;
    out.cff.reserve(position);
    put_u8(out.cff, 1);
    put_u8(out.cff, 0);
    put_u8(out.cff, 4);
    put_u8(out.cff, 4);
    write_cff_index(out.cff, name);
    const std::string top = top_dict(top_fixed, at);
    const std::string_view top_final[] = {top};
    write_cff_index(out.cff, top_final);
    write_cff_index(out.cff, strings.strings());
    write_cff_index(out.cff, global);
    out.cff += charset_data;
    out.cff += fd_select_data;
    write_cff_index(out.cff, glyph_programs);
    write_cff_index(out.cff, font_dict_views);
    for (const OutputFont& font : fonts) {
        out.cff += font.private_dict;
        if (!font.subrs.empty()) write_cff_index(out.cff, font.subrs);
    }
    return out;
}

}  // namespace deckforge::edit
