// Text detection: runs the detection model on a whole image and turns its
// probability map into rotated text-line boxes in reading order.
#pragma once

#include <span>
#include <vector>

#include "paddle/det_box.hpp"
#include "paddle/error.hpp"
#include "paddle/plan.hpp"
#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

// The boxes of one image in reading order: lines top to bottom, boxes on a
// line left to right. An image without text gives an empty list. Fails
// (Unsupported) when the plan cannot be built or run or its output is not a
// probability map.
PaddleResult<std::vector<DetBox>> detect_text(PlanSource& plans, const RgbImage& image);

// The post-processing of a probability map of map.width x map.height
// values (row-major; values missing at the end of the span read as 0) for
// an image of size `image` that was resized to `input` for the model:
// binarisation, dilation, connected components, minimum-area rectangles,
// scoring, expansion, scaling to image pixels and the reading-order sort.
// Allocates a byte per map pixel.
std::vector<DetBox> boxes_from_map(std::span<const float> probabilities, Extent map, Extent image,
                                   Extent input);

}  // namespace deckforge::paddle
