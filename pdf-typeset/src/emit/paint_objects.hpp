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
    // An ExtGState whose soft mask is a banded or painted stroke's ink.
    pdf::Result<pdf::Reference> stroke_mask_state(const StrokeMaskRecipe& recipe);

private:
    pdf::Result<pdf::Reference> function(const ShadingRecipe& recipe);
    // A luminosity soft mask state drawing `content` over `bbox`.
    pdf::Result<pdf::Reference> luminosity_state(const std::array<double, 4>& bbox, pdf::Dictionary resources,
                                                 std::string content);

    pdf::Document& document_;
    std::map<std::string, pdf::Reference> functions_;
    std::map<std::string, pdf::Reference> shadings_;
    std::map<std::string, pdf::Reference> masks_;
    std::map<std::string, pdf::Reference> patterns_;
    std::map<std::string, pdf::Reference> stroke_masks_;
};

}  // namespace deckforge::typeset
