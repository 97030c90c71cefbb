// Writing the exported PDF to the caller's path.
#pragma once

#include <string>
#include <string_view>

#include "ppt-core/core_error.hpp"

namespace deckforge::py {

// Creates or truncates the file at path and writes all of bytes. When the
// write fails after this call created the file, the file is removed again so
// that no half-written document is left behind; a file that existed before
// is left truncated, since its old content is gone either way.
CoreResult<void> write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace deckforge::py
