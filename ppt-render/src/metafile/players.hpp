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
    Items items;
    // The items are in the target's units: the file said which device
    // rectangle the picture shows. Otherwise they are in device units and
    // the area drawn on stands in for that rectangle.
    bool mapped = false;
    std::optional<Box> covered;
};

// Both expect bytes the sniffing recognised; anything after that may be
// damaged and is read within bounds. `target` is where the frame goes.
Played play_emf(std::span<const std::uint8_t> bytes, const Box& target, typeset::DocumentContext& document,
                Findings& findings);
Played play_wmf(std::span<const std::uint8_t> bytes, const Box& target, typeset::DocumentContext& document,
                Findings& findings);

// Objects an EMF or WMF file can name: both formats count them in 16 bits.
inline constexpr std::size_t most_objects = 65536;

}  // namespace deckforge::render::metafile
