// Parsing of slide, layout and master parts into the model.
#pragma once

#include <optional>
#include <string_view>

#include "package.hpp"
#include "relationships.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

// Never fails: an XML error ends the pass and keeps what was built. Pictures
// resolve their media through `rels_xml` and `media`; without them (layouts
// and masters) their media stays unresolved.
ParsedPart parse_part(std::string_view part_xml, std::optional<std::string_view> rels_xml,
                      const MediaLengths& media);
// The same with relationships the caller has already parsed (null for none).
ParsedPart parse_part(std::string_view part_xml, const Relationships* relationships, const MediaLengths& media);

}  // namespace deckforge
