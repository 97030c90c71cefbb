// Bidirectional text: the embedding levels of a paragraph's characters and
// the visual order of a line's pieces.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace deckforge::typeset::flow {

// The level of every character (odd: right to left) in a paragraph whose
// base direction is right to left when `rtl`, left to right otherwise.
// Explicit embeddings nest no deeper than the algorithm's limit.
std::vector<std::uint8_t> embedding_levels(std::span<const char32_t> text, bool rtl);

// The order to draw items of the given levels in, left to right: every
// sequence at or above a level is reversed, from the highest level down to
// the lowest odd one. `order` is overwritten.
void visual_order(std::span<const std::uint8_t> levels, std::vector<std::uint32_t>& order);

}  // namespace deckforge::typeset::flow
