// Pictures laid into shapes: a picture fill under a shape's line, and the
// area of an outline a picture is cut to.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "ppt-core/resolve.hpp"
#include "render_state.hpp"
#include "shape_outline.hpp"

namespace deckforge::render {

// A picture fill whose image is registered, or whose metafile is drawn.
struct PictureLayer {
    std::uint32_t image = 0;
    std::uint32_t pixels_wide = 0;
    std::uint32_t pixels_high = 0;
    const ResolvedPictureFill* fill = nullptr;
    // A metafile's drawing into a box, used instead of `image`; stretched,
    // never tiled.
    std::function<Items(const PlacedBox&)> drawing;
    // How the shape it fills turns: a fill that does not rotate with its
    // shape is turned back by it.
    std::int32_t rotation = 0;
    bool flip_h = false;
    bool flip_v = false;
};

// Nothing when the image is missing or cannot be decoded (reported once).
std::optional<PictureLayer> picture_layer(typeset::DocumentContext& context, RenderState& state,
                                          const ResolvedPictureFill& fill);

// The picture stretched into `box` or tiled over it.
Items picture_layer_items(const PictureLayer& layer, const PlacedBox& box, const Placement& placement);

// The same clipped to `clip`, turned back by the shape's rotation when it
// does not rotate with the shape.
typeset::DrawItem picture_layer_item(const PictureLayer& layer, const PlacedBox& box,
                                     std::vector<typeset::PathSegment> clip, const Placement& placement);

// The paths of the outline that are filled, as one clip: what a picture
// covers.
std::vector<typeset::PathSegment> filled_area(const ShapeOutline& outline);

// Copies of the image, `tile_w` by `tile_h` points, laid from (x, y) in both
// directions so that they cover `area`; nothing when that takes absurdly many.
// `flip` mirrors every other column and/or row, counted from the tile at
// (x, y), which is never mirrored.
std::optional<Items> image_tiles(std::uint32_t image, double tile_w, double tile_h, double x, double y,
                                 const PlacedBox& area, double opacity = 1.0, TileFlip flip = TileFlip::None);

}  // namespace deckforge::render
