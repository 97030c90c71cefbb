// One OCR call: decode an encoded image, find its text lines and recognise
// them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "paddle/error.hpp"
#include "paddle/ocr_line.hpp"
#include "paddle/plan.hpp"

namespace deckforge::workpool {
class Pool;
}

namespace deckforge::paddle {

// Decodes `encoded` (PNG, JPEG, GIF, WebP, TIFF or BMP) to RGB, detects its
// text lines on the calling thread and recognises the boxes on `pool`. The
// lines come in reading order; boxes that read as nothing are left out. The
// first failing box fails the whole call, and no partial result is given.
PaddleResult<std::vector<OcrLine>> recognize_image(PlanSource& plans, std::span<const std::uint8_t> encoded,
                                                   workpool::Pool& pool);

}  // namespace deckforge::paddle
