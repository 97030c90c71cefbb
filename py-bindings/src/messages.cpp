#include "messages.hpp"

namespace deckforge::py {

std::string presentation_repr(std::size_t slide_count, std::int64_t cx, std::int64_t cy) {
    return "<deckforge.Presentation slide_count=" + std::to_string(slide_count) + " slide_size=(" +
           std::to_string(cx) + ", " + std::to_string(cy) + ")>";
}

std::string slide_repr(std::size_t index, std::size_t shape_count) {
    return "<deckforge.Slide index=" + std::to_string(index) + " shapes=" + std::to_string(shape_count) + ">";
}

std::string slide_index_error(std::string_view index, std::size_t slide_count) {
    return "slide index " + std::string(index) + " out of range (slide_count = " + std::to_string(slide_count) + ")";
}

}  // namespace deckforge::py
