// Taking the chart and diagram data parts that slides name out of the package
// while it is open.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "package.hpp"
#include "ppt-core/graphic_parts.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

struct GraphicPartNames {
    std::set<std::string, std::less<>> charts;
    std::set<std::string, std::less<>> diagrams;
    std::set<std::string, std::less<>> drawings;
};

// Adds the parts named by the graphic frames among `shapes`, groups included.
void collect_graphic_part_names(const std::vector<Shape>& shapes, GraphicPartNames& names);

// The named parts that exist in the package, their bytes moved out of it
// (nothing else reads them) so that open neither copies nor decodes them;
// decoding and parsing wait until they are first asked for.
std::shared_ptr<const GraphicParts> take_graphic_parts(Package& package, const GraphicPartNames& names);

}  // namespace deckforge
