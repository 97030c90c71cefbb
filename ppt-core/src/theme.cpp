#include "theme.hpp"

namespace deckforge {

Theme parse_theme(std::string_view /*theme_xml*/) {
    // Colour and font schemes are not read yet: the defaults stand.
    return {};
}

}  // namespace deckforge
