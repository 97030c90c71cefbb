// Reading order of detected boxes: lines top to bottom, boxes on one line
// left to right, judged on their integer bounds.
#pragma once

#include <vector>

#include "paddle/det_box.hpp"

namespace deckforge::paddle {

// Whether `a` is read before `b`: by vertical centre when the centres are
// further apart than half the smaller height (at least 1), otherwise by
// left edge.
bool reads_before(const DetBox& a, const DetBox& b);

// Stable sort by reads_before: insertion sort below 21 boxes, a merge sort
// from 21 on.
void sort_reading_order(std::vector<DetBox>& boxes);

}  // namespace deckforge::paddle
