// The objects of shaded and patterned fills, each written once per document
// by its canonical key: stitching functions (shared by shadings of either
// kind), shadings, soft-mask states and tiling patterns.
#pragma once

#include <map>
#include <string>

#include "emit/paint.hpp"
#include "pdf-core/document.hpp"

namespace deckforge::typeset {

class PaintObjects {
public:
    explicit PaintObjects(pdf::Document& document) : document_(document) {}

    pdf::Result<pdf::Reference> shading(const ShadingRecipe& recipe);
    // An ExtGState whose soft mask draws the recipe's alpha ramp.
    pdf::Result<pdf::Reference> mask_state(const MaskRecipe& recipe);
    pdf::Result<pdf::Reference> pattern(const PatternRecipe& recipe);

private:
    pdf::Result<pdf::Reference> function(const ShadingRecipe& recipe);

    pdf::Document& document_;
    std::map<std::string, pdf::Reference> functions_;
    std::map<std::string, pdf::Reference> shadings_;
    std::map<std::string, pdf::Reference> masks_;
    std::map<std::string, pdf::Reference> patterns_;
};

}  // namespace deckforge::typeset
