#include "text_body.hpp"

namespace deckforge {

ListStyle parse_list_style(XmlReader& reader) {
    // Level properties are not read yet: consume the element, keep nothing.
    reader.skip_element();
    return {};
}

}  // namespace deckforge
