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

    pdf::Result<pdf::Reference> shading(const ShadingSpec& spec);
    // An ExtGState whose soft mask draws the spec's alpha ramp.
    pdf::Result<pdf::Reference> mask_state(const MaskSpec& spec);
    pdf::Result<pdf::Reference> pattern(const PatternSpec& spec);

private:
    pdf::Result<pdf::Reference> function(const ShadingSpec& spec);

    pdf::Document& document_;
    std::map<std::string, pdf::Reference> functions_;
    std::map<std::string, pdf::Reference> shadings_;
    std::map<std::string, pdf::Reference> masks_;
    std::map<std::string, pdf::Reference> patterns_;
};

}  // namespace deckforge::typeset
