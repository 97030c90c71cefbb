// One recognised line of text, the OCR library's result per detected box.
#pragma once

#include <array>
#include <string>

namespace deckforge::paddle {

struct OcrLine {
    // Trimmed of Unicode white space at both ends; never empty.
    std::string text;
    // x0, y0, x1, y1 in pixels of the decoded image: whole numbers with
    // 0 <= x0 <= x1 <= width and 0 <= y0 <= y1 <= height.
    std::array<double, 4> bbox{};
    // Percentage in [0, 100]: recognition confidence x detection score x 100.
    float confidence = 0.0F;
};

}  // namespace deckforge::paddle
