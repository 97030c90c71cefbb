// Reading the cross-reference: the startxref pointer, the chain of sections
// and classic tables.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "pdf-core/document.hpp"

namespace deckforge::pdf {

struct XrefSection {
    std::map<std::uint32_t, XrefEntry> entries;
    Dictionary trailer;
    // Damage the chain survived, such as a /Prev loop.
    std::vector<Diagnostic> warnings;
};

// The offset after the last "startxref" in the file's tail.
Result<std::uint64_t> find_startxref(std::string_view source);

class DecodeBudget;

// Most entries one section may list when the caller sets no allowance.
inline constexpr std::uint64_t kAnyEntryCount = UINT64_MAX;

// A classic "xref" table and its trailer, starting at `offset`. Listing more
// than `max_entries` entries fails with LimitExceeded (Objects).
Result<XrefSection> read_classic_table(std::string_view source, std::uint64_t offset, const ReaderLimits& limits,
                                       std::uint64_t max_entries = kAnyEntryCount);

// A cross-reference stream at `offset`; its dictionary is the trailer. Its
// data is decoded within `budget`; declaring more than `max_entries` entries
// fails with LimitExceeded (Objects) before anything is decoded.
Result<XrefSection> read_xref_stream(std::string_view source, std::uint64_t offset, const ReaderLimits& limits,
                                     DecodeBudget& budget, std::uint64_t max_entries = kAnyEntryCount);

// Every section from startxref back through /Prev, merged newest first.
Result<XrefSection> read_xref_chain(std::string_view source, std::uint64_t header_offset, const ReaderLimits& limits,
                                    DecodeBudget& budget);

// `offset` + `base`, saturating.
std::uint64_t shifted(std::uint64_t offset, std::uint64_t base);

// NUL, HT, LF, FF, CR and SP.
bool is_xref_whitespace(unsigned char byte);

}  // namespace deckforge::pdf
