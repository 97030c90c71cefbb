// The facts read from a face's raw tables: the PostScript name rule, the
// family names, weight and style, and the vertical metrics. Raw table bytes
// are used where a rule depends on a table's version or length, which
// FreeType's parsed structures do not keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "faces/freetype.hpp"
#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset {

// The first name record with id 6, else 4, else 1 (platform 0, or 3 with
// encoding 0 or 1), keeping only 33-126 minus # % ( ) / < > [ ] { };
// "Embedded" when nothing is left.
std::string clean_postscript_name(const std::vector<ft::NameRecord>& records);

// Typographic family names (id 16) then legacy ones (id 1), English first,
// without repeats.
std::vector<std::string> family_names(const std::vector<ft::NameRecord>& records);

// Vertical metrics in font units, by the OS/2 and hhea rules.
struct RawMetrics {
    std::uint16_t units_per_em = 0;
    std::int32_t ascender = 0;
    std::int32_t descender = 0;
    std::int32_t line_gap = 0;
    std::int32_t cap_height = 0;  // the ascender when OS/2 has none
    std::array<std::int32_t, 4> bbox{};
    std::optional<std::pair<std::int32_t, std::int32_t>> underline;  // position, thickness
    std::optional<std::pair<std::int32_t, std::int32_t>> strikeout;  // position, size
    double italic_angle = 0.0;
    bool fixed_pitch = false;
    std::uint16_t weight = 400;
    FaceStyle style = FaceStyle::Normal;
};
RawMetrics read_metrics(const ft::Face& face);

}  // namespace deckforge::typeset
