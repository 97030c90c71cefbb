// Entry points of ppt-core: reading a presentation package into the model.
#pragma once

#include <string>
#include <string_view>

#include "ppt-core/core_error.hpp"
#include "ppt-core/model.hpp"
#include "ppt-core/resolve.hpp"
#include "ppt-core/text_export.hpp"

namespace deckforge {

// Reads a whole file into memory. Failures are Io errors carrying errno.
CoreResult<std::string> read_whole_file(const std::string& path);

// Parses the bytes of a .pptx package. Fails only when the package cannot be
// opened, ppt/presentation.xml is missing or no slide at all can be read;
// every other damage makes the affected piece absent or shorter.
CoreResult<PresentationModel> load_presentation(std::string_view package_bytes);

}  // namespace deckforge
