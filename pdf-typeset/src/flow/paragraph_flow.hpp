// Paragraphs stacked from the origin: line heights and baselines, paragraph
// spacing, alignment, bullets and the draw items of every line.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "flow/shaped_text.hpp"
#include "pdf-typeset/flow.hpp"

namespace deckforge::typeset::flow {

struct ShapedParagraph {
    const ParagraphBlock* block = nullptr;
    ShapedText text;
    std::optional<ShapedText> bullet;
    std::vector<TabStop> tab_stops;  // the block's usable stops, by position
};

std::vector<ShapedParagraph> shape_paragraphs(DocumentContext& context, std::span<const ParagraphBlock> paragraphs);

// Lays shaped paragraphs out at a font scale. Items are appended to `items`
// when it is given; measuring passes none and allocates nothing per line.
// Stops once the height passes `height_limit`; the height returned is then
// above the limit but not the whole content's.
// With several columns, `width` is the whole width they share.
ContentSize flow_paragraphs(const std::vector<UsedFont>& fonts, std::span<const ShapedParagraph> paragraphs,
                            double width, bool wrap, double scale, std::vector<DrawItem>* items,
                            double height_limit = std::numeric_limits<double>::infinity(),
                            const Columns& columns = {});

}  // namespace deckforge::typeset::flow
