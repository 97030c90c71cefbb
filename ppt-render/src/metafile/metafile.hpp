// Windows metafiles (EMF and WMF) drawn as vector items: what the picture
// renderer calls for media that are not raster images.
#pragma once

#include <cstdint>
#include <span>

#include "pdf-typeset/context.hpp"
#include "render_state.hpp"

namespace deckforge::render::metafile {

enum class Format : std::uint8_t { None, Emf, Wmf };

// EMF: a header record (type 1) with the " EMF" signature at byte 40. WMF:
// the placeable header's key, or a standard header (memory or disk file,
// 9-word header, version 1 or 3).
Format sniff(std::span<const std::uint8_t> bytes);
inline bool is_metafile(std::span<const std::uint8_t> bytes) { return sniff(bytes) != Format::None; }

// The picture's frame mapped onto `box` (points) and clipped to it; empty
// when the bytes draw nothing. What could not be drawn faithfully is raised
// in `state`, once per kind per export.
Items draw(std::span<const std::uint8_t> bytes, const PlacedBox& box, typeset::DocumentContext& context,
           RenderState& state);

}  // namespace deckforge::render::metafile
