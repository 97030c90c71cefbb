// Entry points of ppt-core: reading a presentation package into the model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ppt-core/core_error.hpp"
#include "ppt-core/model.hpp"
#include "ppt-core/resolve.hpp"
#include "ppt-core/text_export.hpp"

namespace deckforge {

// The largest package read, as a file and inflated as a whole.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{4} << 30;

// Reads a whole file into memory. Failures are Io errors carrying errno, or
// the Zip error "open archive: file exceeds the package size limit" once
// more than `max_bytes` arrive (devices and pipes may never end).
CoreResult<std::string> read_whole_file(const std::string& path, std::uint64_t max_bytes = kMaxPackageBytes);

// Parses the bytes of a .pptx package. Fails only when the package cannot be
// opened, ppt/presentation.xml is missing or no slide at all can be read;
// every other damage makes the affected piece absent or shorter.
CoreResult<PresentationModel> load_presentation(std::string_view package_bytes);

}  // namespace deckforge
