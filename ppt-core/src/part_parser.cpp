#include "part_parser.hpp"

namespace deckforge {

ParsedPart parse_part(std::string_view /*part_xml*/, std::optional<std::string_view> /*rels_xml*/,
                      const MediaLengths& /*media*/) {
    // The shape tree, background, colour maps and text styles are not read
    // yet; every part comes out empty.
    return {};
}

}  // namespace deckforge
