// Greedy CTC decoding of the recognition model's output.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "paddle/recognize.hpp"

namespace deckforge::paddle {

namespace {

// The first index of the largest value: a later value wins only when it is
// strictly greater, so ties and NaNs keep the earlier index.
std::size_t plain_first_max(std::span<const float> row) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < row.size(); ++k) {
        if (row[k] > row[best]) best = k;
    }
    return best;
}

// Flips the magnitude bits of negative floats so that signed integer order
// is float order; NaNs land above +inf or below -inf. Its own inverse.
std::int32_t order_key(std::int32_t bits) { return bits ^ ((bits >> 31) & 0x7FFFFFFF); }

// The same index as plain_first_max. Rows hold thousands of classes, so the
// maximum is found on integer keys, which vectorise (float max does not, for
// its NaN rules), and its first occurrence looked up afterwards.
std::size_t first_max_index(std::span<const float> row) {
    // Nothing compares greater than a leading NaN.
    if (std::isnan(row[0])) return 0;
    std::int32_t top = order_key(std::bit_cast<std::int32_t>(row[0]));
    for (const float value : row) {
        const std::int32_t key = order_key(std::bit_cast<std::int32_t>(value));
        top = key > top ? key : top;
    }
    // A NaN above +inf: the plain scan skips NaNs, so let it decide.
    if (top > order_key(std::bit_cast<std::int32_t>(std::numeric_limits<float>::infinity()))) {
        return plain_first_max(row);
    }
    // Compared as floats, so -0 and +0 tie as in the plain scan.
    const float best = std::bit_cast<float>(order_key(top));
    return static_cast<std::size_t>(std::find(row.begin(), row.end(), best) - row.begin());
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
