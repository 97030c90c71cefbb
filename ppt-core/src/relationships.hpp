// Open Packaging relationships: parsing a .rels part and resolving targets.
// Targets resolve by a fixed rule relative to the ppt/ folder, which holds for
// every part we read (presentation, slides, layouts, masters, notes slides).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace deckforge {

struct Relationship {
    std::string id;
    std::string rel_type;
    std::string target;  // unresolved, as written
};

// By id, in byte order of the ids (so "rId10" sorts before "rId2").
using Relationships = std::map<std::string, Relationship, std::less<>>;

// Never fails: parsing stops silently at the first XML error and keeps what
// it read. Relationships with an empty id are dropped; a repeated id
// replaces the earlier one. TargetMode is not read.
Relationships parse_relationships(std::string_view rels_xml);

// Strips every leading "../"; an absolute target loses its '/', a relative
// one is taken inside "ppt/".
std::string resolve_target(std::string_view target);

// Resolved target of the first relationship, in id order, whose type
// contains `type_fragment`.
std::optional<std::string> find_target_by_type(std::string_view rels_xml, std::string_view type_fragment);
std::optional<std::string> find_target_by_type(const Relationships& relationships, std::string_view type_fragment);

// The part of a part name after its last '/'.
std::string_view last_segment(std::string_view part_name);

}  // namespace deckforge
