// Texts the module shows to Python: representations and error messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace deckforge::py {

std::string presentation_repr(std::size_t slide_count, std::int64_t cx, std::int64_t cy);
std::string slide_repr(std::size_t index, std::size_t shape_count);
std::string slide_index_error(std::uint64_t index, std::size_t slide_count);

}  // namespace deckforge::py
