// Texts the module shows to Python: representations and error messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace deckforge::py {

std::string presentation_repr(std::size_t slide_count, std::int64_t cx, std::int64_t cy);
std::string slide_repr(std::size_t index, std::size_t shape_count);
// `index` is the decimal text of the requested index, which may be negative
// or beyond any native integer.
std::string slide_index_error(std::string_view index, std::size_t slide_count);

}  // namespace deckforge::py
