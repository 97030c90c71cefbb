/*
 * Turns a face's name records and its head, hhea, post and OS/2 tables into the PostScript name,
 * the family names and a RawMetrics. OS/2 is read from raw bytes, and every field read is checked
 * against the table's length, so a short or missing OS/2 leaves defaults or falls back to head,
 * hhea or FreeType's style flags. Name records arrive already decoded to UTF-8 by
 * ft::name_records.
 */
#include "faces/face_tables.hpp"

#include <algorithm>
#include <string_view>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_IDS_H

namespace deckforge::typeset {
namespace {

// OS/2 field offsets and the table lengths that hold them.
constexpr std::size_t kOs2Weight = 4;
constexpr std::size_t kOs2StrikeoutSize = 26;
constexpr std::size_t kOs2StrikeoutPosition = 28;
constexpr std::size_t kOs2Selection = 62;
constexpr std::size_t kOs2TypoAscender = 68;
constexpr std::size_t kOs2TypoDescender = 70;
constexpr std::size_t kOs2TypoLineGap = 72;
constexpr std::size_t kOs2WinAscent = 74;
constexpr std::size_t kOs2WinDescent = 76;
constexpr std::size_t kOs2CapHeight = 88;
constexpr std::size_t kOs2TypoMetricsLength = 64;  // version 4 tables carrying USE_TYPO_METRICS
// Cap height is a version 2 field at offset 88, so the table needs 90 bytes to hold it.
constexpr std::size_t kOs2CapHeightLength = 90;

constexpr std::uint16_t kSelectionItalic = 1u << 0;
constexpr std::uint16_t kSelectionUseTypoMetrics = 1u << 7;
constexpr std::uint16_t kSelectionOblique = 1u << 9;
constexpr std::uint16_t kMacStyleItalic = 1u << 1;

// Records on the Unicode platform count as English whatever their language ID. family_names uses
// this split to list English names first.
bool english(const ft::NameRecord& r) {
    return (r.platform == TT_PLATFORM_MICROSOFT && r.language == TT_MS_LANGID_ENGLISH_UNITED_STATES) ||
           (r.platform == TT_PLATFORM_MACINTOSH && r.language == TT_MAC_LANGID_ENGLISH) ||
           r.platform == TT_PLATFORM_APPLE_UNICODE;
}

// Macintosh records never supply the PostScript name, although name_records keeps Mac Roman text.
bool postscript_platform(const ft::NameRecord& r) {
    return r.platform == TT_PLATFORM_APPLE_UNICODE ||
           (r.platform == TT_PLATFORM_MICROSOFT &&
            (r.encoding == TT_MS_ID_SYMBOL_CS || r.encoding == TT_MS_ID_UNICODE_CS));
}

// Keeps printable ASCII other than the PostScript delimiters. For example, "Foo Bar(1)" becomes
// "FooBar1".
bool dropped_from_postscript(char c) {
    return c < 33 || c > 126 || std::string_view("#%()/<>[]{}").find(c) != std::string_view::npos;
}

// An OS/2 value that the table is long enough to hold; nothing otherwise.
std::optional<std::int16_t> os2_i16(const std::string& os2, std::size_t offset) { return ft::read_i16(os2, offset); }

}  // namespace

std::string clean_postscript_name(const std::vector<ft::NameRecord>& records) {
    // The first matching record for the earliest ID wins. If its text strips to nothing, the
    // result is "Embedded", and IDs 4 and 1 are not consulted.
    for (const std::uint16_t id : {6, 4, 1}) {
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const ft::NameRecord& r) { return r.name_id == id && postscript_platform(r); });
        if (it == records.end()) continue;
        std::string name = it->text;
        std::erase_if(name, dropped_from_postscript);
        return name.empty() ? "Embedded" : name;
    }
    return "Embedded";
}

std::vector<std::string> family_names(const std::vector<ft::NameRecord>& records) {
    std::vector<std::string> names;
    const auto add = [&](std::uint16_t id, bool want_english) {
        for (const auto& r : records) {
            // Each ID is scanned twice, English then the rest. A name already listed under an
            // earlier pass or ID is not added again.
            if (r.name_id != id || english(r) != want_english || r.text.empty()) continue;
            if (std::find(names.begin(), names.end(), r.text) == names.end()) names.push_back(r.text);
        }
    };
    for (const std::uint16_t id : {TT_NAME_ID_TYPOGRAPHIC_FAMILY, TT_NAME_ID_FONT_FAMILY}) {
        add(id, true);
        add(id, false);
    }
    return names;
}

RawMetrics read_metrics(const ft::Face& face) {
    RawMetrics m;
    FT_Face f = face.get();
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    const std::string os2 = face.table(TTAG_OS2);
    const bool has_os2 = !os2.empty();

    if (head != nullptr) {
        // The flag is set when Face::open had to patch a zero unitsPerEm to 1000 to open the face,
        // so 0 is reported here. read_font_file then scales by 1.0.
        m.units_per_em = face.units_per_em_was_zero() ? 0 : head->Units_Per_EM;
        m.bbox = {head->xMin, head->yMin, head->xMax, head->yMax};
    }
    // Without OS/2 both reads give 0, so use_typo is false and the hhea branch runs.
    const auto selection = ft::read_u16(os2, kOs2Selection).value_or(0);
    const auto version = ft::read_u16(os2, 0).value_or(0);
    // Typographic metrics are used only when the table is version 4 or later, at least 64 bytes
    // long, and has the USE_TYPO_METRICS bit set. Fields the table is too short to hold read as 0.
    const bool use_typo = version >= 4 && os2.size() >= kOs2TypoMetricsLength && (selection & kSelectionUseTypoMetrics);
    const auto typo_ascender = os2_i16(os2, kOs2TypoAscender);
    const auto typo_descender = os2_i16(os2, kOs2TypoDescender);
    const auto typo_line_gap = os2_i16(os2, kOs2TypoLineGap);
    if (use_typo) {
        m.ascender = typo_ascender.value_or(0);
        m.descender = typo_descender.value_or(0);
        m.line_gap = typo_line_gap.value_or(0);
    } else {
        m.ascender = hhea != nullptr ? hhea->Ascender : 0;
        m.descender = hhea != nullptr ? hhea->Descender : 0;
        m.line_gap = hhea != nullptr ? hhea->Line_Gap : 0;
        // A zero in hhea falls back to the typographic value, then the
        // Windows clipping value.
        if (m.ascender == 0) {
            m.ascender = typo_ascender.value_or(0) != 0 ? *typo_ascender : ft::read_u16(os2, kOs2WinAscent).value_or(0);
        }
        if (m.descender == 0) {
            // usWinDescent counts downward as a positive number, so it is negated: 434 becomes
            // -434.
            m.descender = typo_descender.value_or(0) != 0 ? *typo_descender
                                                          : -std::int32_t{ft::read_u16(os2, kOs2WinDescent).value_or(0)};
        }
    }
    const auto cap = os2_i16(os2, kOs2CapHeight);
    // Cap height falls back to the chosen ascender when OS/2 is older than version 2 or too short.
    m.cap_height = version >= 2 && os2.size() >= kOs2CapHeightLength && cap ? *cap : m.ascender;

    // Values are taken only when the post table actually loads from the file, not merely because
    // FreeType returned a structure.
    if (post != nullptr && face.has_table(TTAG_post)) {
        m.underline = std::pair<std::int32_t, std::int32_t>{post->underlinePosition, post->underlineThickness};
        // italicAngle is 16.16 fixed point: -786432 / 65536 gives -12.0 degrees.
        m.italic_angle = static_cast<double>(post->italicAngle) / 65536.0;
        m.fixed_pitch = post->isFixedPitch != 0;
    }
    const auto strike_size = os2_i16(os2, kOs2StrikeoutSize);
    const auto strike_position = os2_i16(os2, kOs2StrikeoutPosition);
    // Both fields must be readable (a table of at least 30 bytes). Position is stored first, then
    // size.
    if (strike_size && strike_position) m.strikeout = std::pair<std::int32_t, std::int32_t>{*strike_position, *strike_size};

    // A weight of 1200 clamps to 1000. A missing or zero weight uses FreeType's bold flag (700),
    // and otherwise the default of 400 stays.
    if (const auto weight = ft::read_u16(os2, kOs2Weight); weight && *weight != 0) {
        m.weight = std::clamp<std::uint16_t>(*weight, 1, 1000);
    } else if (f->style_flags & FT_STYLE_FLAG_BOLD) {
        m.weight = 700;
    }
    // The table must be long enough to hold fsSelection. Oblique takes precedence over italic, and
    // head's macStyle is consulted only when OS/2 cannot answer.
    if (has_os2 && os2.size() > kOs2Selection + 1) {
        m.style = (selection & kSelectionOblique) ? FaceStyle::Oblique
                  : (selection & kSelectionItalic) ? FaceStyle::Italic
                                                   : FaceStyle::Normal;
    } else if (head != nullptr && (head->Mac_Style & kMacStyleItalic)) {
        m.style = FaceStyle::Italic;
    }
    return m;
}

}  // namespace deckforge::typeset
