// Greedy CTC decoding of the recognition model's output.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "paddle/recognize.hpp"

namespace deckforge::paddle {

namespace {

// Index of the first largest value of a non-empty row. Branchy but cheap:
// the best value rarely changes along a row, so the branch predicts well.
std::size_t first_max_index(std::span<const float> row) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < row.size(); ++k) {
        if (row[k] > row[best]) best = k;
    }
    return best;
}

// The probability of a step: the best value itself, unless it exceeds 1,
// in which case the row holds logits and the softmax of the best is taken.
float step_probability(std::span<const float> row, float best) {
    if (!(best > 1.0F)) return best;
    float sum = 0.0F;
    for (const float value : row) sum += std::exp(value - best);
    return sum > 0.0F ? 1.0F / sum : best;
}

}  // namespace

RecognizedText ctc_greedy_decode(std::span<const float> scores, std::size_t steps, std::size_t classes,
                                 std::span<const std::string> dictionary) {
    RecognizedText result;
    if (classes == 0) return result;
    steps = std::min(steps, scores.size() / classes);
    constexpr std::size_t blank = 0;
    // Starting on the blank makes any first character new.
    std::size_t previous = blank;
    float probability_sum = 0.0F;
    std::uint64_t counted = 0;
    for (std::size_t t = 0; t < steps; ++t) {
        const std::span<const float> row = scores.subspan(t * classes, classes);
        const std::size_t index = first_max_index(row);
        // A repeated class is one character; a blank in between separates
        // two equal characters.
        if (index != blank && index != previous) {
            if (index < dictionary.size()) result.text += dictionary[index];
            probability_sum += step_probability(row, row[index]);
            ++counted;
        }
        previous = index;
    }
    result.confidence = counted == 0 ? 0.0F : probability_sum / static_cast<float>(counted);
    return result;
}

}  // namespace deckforge::paddle
