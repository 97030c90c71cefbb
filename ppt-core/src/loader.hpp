// The presentation loader with its test-visible statistics.
#pragma once

#include <cstddef>
#include <string_view>

#include "ppt-core/core_error.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

// How often each kind of part was parsed during one load.
struct LoadStats {
    std::size_t slides_parsed = 0;
    std::size_t layouts_parsed = 0;
    std::size_t masters_parsed = 0;
    std::size_t themes_parsed = 0;
};

CoreResult<PresentationModel> load_presentation(std::string_view package_bytes, LoadStats* stats);

}  // namespace deckforge
