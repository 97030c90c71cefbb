#include "table.hpp"

namespace deckforge {

Table parse_table(XmlReader& reader) {
    reader.skip_element();
    return {};
}

}  // namespace deckforge
