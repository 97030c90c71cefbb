// Writing a standalone sfnt file from finished tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace deckforge::edit {

struct OutputTable {
    std::uint32_t tag = 0;
    std::string_view data;  // owned by the caller until the file is written
};

// Table records sorted by tag, data 4-byte aligned with zero padding, table
// checksums, and the head table's checkSumAdjustment (zeroed first, so a
// copied head is fine).
std::string write_sfnt(std::uint32_t version, std::vector<OutputTable> tables);

// The sum of big-endian 32-bit words, the last one zero-padded.
std::uint32_t sfnt_checksum(std::string_view bytes);

}  // namespace deckforge::edit
