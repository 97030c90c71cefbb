// The 'CFF ' table of a subset: a CID-keyed font whose CIDs are the source
// glyph ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf-edit/subset.hpp"

namespace deckforge::edit {

struct CffSubset {
    std::string cff;
    std::uint16_t glyph_count = 0;  // largest kept id + 1
};

// Nothing when the table is malformed or a kept glyph cannot be walked.
std::optional<CffSubset> subset_cff(std::string_view cff, const GlyphUse& use);

}  // namespace deckforge::edit
