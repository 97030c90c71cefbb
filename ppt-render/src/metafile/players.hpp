// The two record players: each reads its format's records into the painter
// and says which device rectangle the picture's box shows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "metafile/findings.hpp"
#include "metafile/gdi_objects.hpp"
#include "pdf-typeset/context.hpp"
#include "render_state.hpp"

namespace deckforge::render::metafile {

struct Played {
    Items items;  // device units
    // The device rectangle the picture's box shows; nothing when the file
    // does not say, and the area drawn on stands in.
    std::optional<Box> frame;
    std::optional<Box> covered;
};

// Both expect bytes the sniffing recognised; anything after that may be
// damaged and is read within bounds.
Played play_emf(std::span<const std::uint8_t> bytes, typeset::DocumentContext& document, Findings& findings);
Played play_wmf(std::span<const std::uint8_t> bytes, typeset::DocumentContext& document, Findings& findings);

// Objects an EMF or WMF file can name: both formats count them in 16 bits.
inline constexpr std::size_t most_objects = 65536;

}  // namespace deckforge::render::metafile
