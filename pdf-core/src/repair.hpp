// Rebuilding a cross-reference from a damaged file by scanning for objects.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "pdf-core/document.hpp"

namespace deckforge::pdf {

struct RepairResult {
    std::map<std::uint32_t, XrefEntry> entries;  // offsets relative to the header
    Dictionary trailer;
    std::vector<Diagnostic> warnings;
    std::vector<RepairNote> notes;
};

Result<RepairResult> repair_scan(std::string_view source, std::uint64_t header_offset, const ReaderLimits& limits);

}  // namespace deckforge::pdf
