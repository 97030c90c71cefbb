// One renderer per shape kind. Each appends draw items for one resolved
// shape under a placement and never fails: what it cannot draw becomes a
// degradation. Shapes without a frame draw nothing.
#pragma once

#include "pdf-typeset/context.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

struct PictureLayer;

// Preset geometry, fill and line. `picture` is the shape's picture fill with
// its image registered.
void render_auto_shape(RenderState& state, const ResolvedAutoShape& shape, const Placement& placement, Items& items,
                       const PictureLayer* picture = nullptr);
void render_connector(RenderState& state, const ResolvedConnector& shape, const Placement& placement, Items& items);

// The transform of an auto shape's text: its frame is the geometry's text
// rectangle placed where the shape's flips and rotation put it.
Transform text_transform(const Transform& transform, const Geometry& geometry);

// The text body of a text box or auto shape whose transform is `transform`.
// `shape_shadow` is cast by runs that have no shadow of their own.
void render_text_body(typeset::DocumentContext& context, RenderState& state, const Transform& transform,
                      const ResolvedBody& body, const Placement& placement, Items& items,
                      const std::optional<ResolvedShadow>& shape_shadow = std::nullopt);

void render_table(typeset::DocumentContext& context, RenderState& state, const ResolvedTable& table,
                  const Placement& placement, Items& items);
void render_picture(typeset::DocumentContext& context, RenderState& state, const ResolvedPicture& picture,
                    const Placement& placement, Items& items);

}  // namespace deckforge::render
