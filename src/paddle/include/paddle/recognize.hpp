// Text recognition: reads one cut-out line with the recognition model and
// greedy CTC decoding, and turns a detected box into at most one OcrLine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "paddle/det_box.hpp"
#include "paddle/error.hpp"
#include "paddle/ocr_line.hpp"
#include "paddle/plan.hpp"
#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

inline constexpr std::uint32_t recognizer_input_height = 48;
// Lines whose recognition input would be wider are refused rather than
// allocated: at height 48 this is already tens of thousands of characters.
inline constexpr std::uint32_t max_recognizer_width = std::uint32_t{1} << 20;

// Width of a crop of width x height scaled to height 48, at least 1; zero
// sizes count as 1.
std::uint32_t recognizer_width(std::uint32_t width, std::uint32_t height);
// The model input width for a scaled width: the next multiple of 64.
std::uint64_t padded_recognizer_width(std::uint32_t scaled_width);

struct RecognizedText {
    std::string text;
    // Mean probability of the emitted steps, in [0, 1]; 0 when none.
    float confidence = 0.0F;
};

// Greedy CTC over `steps` rows of `classes` scores (row t at t * classes):
// the best class per row, blanks (class 0) and repeats dropped. Rows whose
// best value exceeds 1 are taken as logits and go through a softmax for the
// confidence. Classes beyond the dictionary add no text but still count.
RecognizedText ctc_greedy_decode(std::span<const float> scores, std::size_t steps, std::size_t classes,
                                 std::span<const std::string> dictionary);

// Recognises one crop: scaled to height 48, padded with black to a multiple
// of 64 and run through the recognition model.
PaddleResult<RecognizedText> recognize_line(PlanSource& plans, const RgbImage& crop);

// Crop, orientation, recognition and filtering for one box: nothing when
// the text is only white space or the recognition confidence is below 0.5.
PaddleResult<std::optional<OcrLine>> recognize_box(PlanSource& plans, const RgbImage& image,
                                                   const DetBox& box);

}  // namespace deckforge::paddle
