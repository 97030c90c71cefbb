// The text of a geometry element (a:custGeom, or a preset's definition):
// adjust values, guides, the text rectangle and the paths, as written.
#pragma once

#include "ppt-core/geometry.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// Reads the children of the current element through its end. Past the
// limits of geometry.hpp elements are passed over and `truncated` is set.
geometry::GeometrySource read_geometry_source(XmlReader& reader);

}  // namespace deckforge
