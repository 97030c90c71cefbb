// Paragraph and run properties merged down a chain of list styles.
#pragma once

#include <cstdint>
#include <vector>

#include "ppt-core/model.hpp"

namespace deckforge {

// Lowest precedence first; null entries contribute nothing.
using ListStyleChain = std::vector<const ListStyle*>;

// Every property `from` sets replaces the one in `into`; unset ones leave it.
void merge_run_properties(RunProperties& into, const RunProperties& from);
void merge_paragraph_properties(ParagraphProperties& into, const ParagraphProperties& from);

// The properties a paragraph of `level` inherits from the chain, before its
// own pPr is applied.
ParagraphProperties level_properties(const ListStyleChain& chain, std::uint8_t level);

}  // namespace deckforge
