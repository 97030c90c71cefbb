// The presentation loader with its test-visible statistics.
#pragma once

#include <cstddef>
#include <string_view>

#include "ppt-core/core_error.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

// How often slide parts were parsed during one load (layouts, masters and
// themes wait until a slide is drawn).
struct LoadStats {
    std::size_t slides_parsed = 0;
};

CoreResult<PresentationModel> load_presentation(std::string_view package_bytes, LoadStats* stats);

}  // namespace deckforge
