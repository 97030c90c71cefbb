// The deck side of OCR: runs the OCR library on one encoded image and turns
// its errors into CoreError.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "paddle/ocr_engine.hpp"
#include "paddle/ocr_line.hpp"
#include "ppt-core/core_error.hpp"

namespace deckforge {

using paddle::OcrLine;

// Recognises the text lines of one encoded image with `engine`, using the
// process-wide worker pool; lines in reading order. Any failure of the OCR
// library becomes the kind Ocr carrying that library's display text.
CoreResult<std::vector<OcrLine>> ocr_bytes(paddle::OcrEngine& engine, std::span<const std::uint8_t> encoded);

}  // namespace deckforge
