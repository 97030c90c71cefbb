#include "pdf-edit/subset.hpp"

namespace deckforge::edit {

std::optional<SubsetFont> subset_font(std::string_view, std::uint32_t, const GlyphUse&) { return std::nullopt; }

std::string subset_tag(const GlyphUse&) { return "BJACAS"; }

}  // namespace deckforge::edit
