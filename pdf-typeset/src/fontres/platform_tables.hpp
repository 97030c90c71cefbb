// The built-in substitution rows and fallback lists of each platform.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pdf-typeset/fontres.hpp"

namespace deckforge::typeset {

struct SubstitutionRow {
    std::vector<std::string> requested;   // names sharing the row
    std::vector<std::string> candidates;  // tried in order
};

// As written (not normalised).
std::vector<SubstitutionRow> substitution_rows(HostPlatform platform);
std::vector<std::string> fallback_families(HostPlatform platform);

}  // namespace deckforge::typeset
