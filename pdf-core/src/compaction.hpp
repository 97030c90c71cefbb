// Rewriting the object set of a full save: dropping unreachable objects,
// merging identical ones and renumbering.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "pdf-core/object.hpp"

namespace deckforge::pdf {

using ObjectSet = std::map<std::uint32_t, Object>;

// The references that survive into the new trailer.
struct TrailerReferences {
    Reference root;
    std::optional<Reference> info;
    std::optional<Reference> encrypt;
};

// Level 1 and above drops unreachable objects, 3 and above merges identical
// objects (4 and above streams too), 2 and above renumbers from 1.
void compact(ObjectSet& objects, TrailerReferences& trailer, std::uint8_t level, std::string_view source);

}  // namespace deckforge::pdf
