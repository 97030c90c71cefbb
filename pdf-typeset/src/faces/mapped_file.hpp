// Read-only memory mapping of a font file: large collections are shared
// with the page cache instead of being copied for every export.
#pragma once

#include <optional>
#include <string>

#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset {

// The file's bytes, unmapped when the last FontBytes copy goes; nothing
// when the file cannot be opened, is empty or is not a regular file.
std::optional<FontBytes> map_font_file(const std::string& path);

}  // namespace deckforge::typeset
