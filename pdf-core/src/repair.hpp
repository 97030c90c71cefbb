// Rebuilding a cross-reference from a damaged file by scanning for objects.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "pdf-core/document.hpp"

namespace deckforge::pdf {

class DecodeBudget;

struct RepairResult {
    std::map<std::uint32_t, XrefEntry> entries;  // offsets relative to the header
    Dictionary trailer;
    std::vector<Diagnostic> warnings;
    std::vector<RepairNote> notes;
    // The object streams the scan decoded, by number, for the document to
    // keep rather than decode again.
    std::map<std::uint32_t, std::shared_ptr<const ObjectStreamContents>> object_streams;
};

// Object streams are decoded within `budget`.
Result<RepairResult> repair_scan(std::string_view source, std::uint64_t header_offset, const ReaderLimits& limits,
                                 DecodeBudget& budget);

}  // namespace deckforge::pdf
