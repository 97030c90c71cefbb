// The 8 x 8 cells of the preset patterns (pattFill prst).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace deckforge::render {

// Row 0 is the top row; bit 7 of a row is its leftmost pixel; set pixels
// take the foreground colour. Nothing for a name that is not a preset.
std::optional<std::array<std::uint8_t, 8>> pattern_cell(std::string_view preset);

}  // namespace deckforge::render
