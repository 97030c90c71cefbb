// Separable triangle-filter resize. Each output row (column) is a weighted
// sum of the source rows (columns) under a tent centred on the output
// pixel's centre; when shrinking the tent widens by the reduction factor so
// that every source pixel contributes. Weights are computed once per output
// row and column; the vertical pass runs over whole rows so it vectorises.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paddle/preprocess.hpp"
#include "rounding.hpp"

namespace deckforge::paddle {

namespace {

// The source taps of every output index along one axis: output o reads
// source indices first[o] ... with weights[begin[o] .. begin[o + 1]).
struct AxisTaps {
    std::vector<std::uint32_t> first;
    std::vector<std::size_t> begin;
    std::vector<float> weights;

    std::size_t size() const { return first.size(); }
    std::size_t count(std::size_t out) const { return begin[out + 1] - begin[out]; }
    const float* weights_of(std::size_t out) const { return weights.data() + begin[out]; }
};

std::int64_t floor_to_i64(float value) { return saturating_cast<std::int64_t>(std::floor(value)); }
std::int64_t ceil_to_i64(float value) { return saturating_cast<std::int64_t>(std::ceil(value)); }

float triangle(float x) {
    x = std::fabs(x);
    return x < 1.0F ? 1.0F - x : 0.0F;
}

AxisTaps axis_taps(std::uint32_t source, std::uint32_t target) {
    AxisTaps taps;
    taps.first.reserve(target);
    taps.begin.reserve(std::size_t{target} + 1);
    taps.begin.push_back(0);
    const float ratio = static_cast<float>(source) / static_cast<float>(target);
    // Enlarging interpolates between neighbours; shrinking widens the tent.
    const float widen = std::max(ratio, 1.0F);
    const float support = widen;
    const std::int64_t last = std::int64_t{source} - 1;
    std::vector<float> window;
    for (std::uint32_t out = 0; out < target; ++out) {
        const float centre = (static_cast<float>(out) + 0.5F) * ratio;
        const std::int64_t left = std::clamp(floor_to_i64(centre - support), std::int64_t{0}, last);
        const std::int64_t right = std::clamp(ceil_to_i64(centre + support), left + 1, last + 1);
        // The kernel is centred on pixel centres, so measure from the
        // pixel's left edge.
        const float origin = centre - 0.5F;
        window.clear();
        float sum = 0.0F;
        for (std::int64_t i = left; i < right; ++i) {
            const float weight = triangle((static_cast<float>(i) - origin) / widen);
            window.push_back(weight);
            sum += weight;
        }
        std::size_t low = 0;
        std::size_t high = window.size();
        if (sum > 0.0F && std::isfinite(sum)) {
            for (float& weight : window) weight /= sum;
            // Zero weights add nothing to a sum of non-negative samples.
            while (low < high && window[low] == 0.0F) ++low;
            while (high > low && window[high - 1] == 0.0F) --high;
        }
        if (low == high) {
            // Only reachable when f32 cannot tell neighbouring indices of a
            // huge axis apart: take the nearest source pixel.
            const std::int64_t nearest = std::clamp(floor_to_i64(origin + 0.5F), left, right - 1);
            low = static_cast<std::size_t>(nearest - left);
            high = low + 1;
            window[low] = 1.0F;
        }
        taps.first.push_back(static_cast<std::uint32_t>(left + static_cast<std::int64_t>(low)));
        taps.weights.insert(taps.weights.end(), window.begin() + static_cast<std::ptrdiff_t>(low),
                            window.begin() + static_cast<std::ptrdiff_t>(high));
        taps.begin.push_back(taps.weights.size());
    }
    return taps;
}

template <class Out>
Out store(float value);

template <>
float store<float>(float value) {
    return value;
}

template <>
std::uint8_t store<std::uint8_t>(float value) {
    return clamp_round_sample(value);
}

// Filters along y: every output row is a weighted sum of whole source rows
// of `row_length` values.
template <class In, class Out>
void filter_rows(const In* source, std::size_t row_length, const AxisTaps& taps, Out* target) {
    std::vector<float> sum(row_length);
    float* accumulator = sum.data();
    for (std::size_t out = 0; out < taps.size(); ++out) {
        const float* weights = taps.weights_of(out);
        const In* row = source + std::size_t{taps.first[out]} * row_length;
        const float first_weight = weights[0];
        for (std::size_t j = 0; j < row_length; ++j) accumulator[j] = static_cast<float>(row[j]) * first_weight;
        for (std::size_t k = 1; k < taps.count(out); ++k) {
            row += row_length;
            const float weight = weights[k];
            for (std::size_t j = 0; j < row_length; ++j) accumulator[j] += static_cast<float>(row[j]) * weight;
        }
        Out* target_row = target + out * row_length;
        for (std::size_t j = 0; j < row_length; ++j) target_row[j] = store<Out>(accumulator[j]);
    }
}

// Filters along x within each of `rows` rows of RGB pixels.
template <class In, class Out>
void filter_columns(const In* source, std::uint32_t source_width, std::uint32_t rows, const AxisTaps& taps,
                    Out* target) {
    const std::size_t source_stride = std::size_t{source_width} * 3;
    const std::size_t target_stride = taps.size() * 3;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const In* row = source + y * source_stride;
        Out* target_row = target + y * target_stride;
        for (std::size_t out = 0; out < taps.size(); ++out) {
            const float* weights = taps.weights_of(out);
            const In* pixel = row + std::size_t{taps.first[out]} * 3;
            float red = 0.0F;
            float green = 0.0F;
            float blue = 0.0F;
            for (std::size_t k = 0; k < taps.count(out); ++k, pixel += 3) {
                red += static_cast<float>(pixel[0]) * weights[k];
                green += static_cast<float>(pixel[1]) * weights[k];
                blue += static_cast<float>(pixel[2]) * weights[k];
            }
            target_row[out * 3] = store<Out>(red);
            target_row[out * 3 + 1] = store<Out>(green);
            target_row[out * 3 + 2] = store<Out>(blue);
        }
    }
}

}  // namespace

RgbImage resize_triangle(const RgbImage& image, std::uint32_t width, std::uint32_t height) {
    if (image.width == width && image.height == height) return image;
    RgbImage resized{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
    if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return resized;

    const std::uint8_t* source = image.samples.data();
    std::uint8_t* target = resized.samples.data();
    // An axis of unchanged size has a single tap of weight 1, so its pass
    // would copy: skip it.
    if (image.width == width) {
        filter_rows(source, std::size_t{width} * 3, axis_taps(image.height, height), target);
    } else if (image.height == height) {
        filter_columns(source, image.width, height, axis_taps(image.width, width), target);
    } else if (std::uint64_t{image.width} * height <= std::uint64_t{width} * image.height) {
        // Run first the pass that leaves the smaller intermediate image, so
        // that squeezing a very long line does not allocate its full length
        // at the target height.
        std::vector<float> between(std::size_t{image.width} * height * 3);
        filter_rows(source, std::size_t{image.width} * 3, axis_taps(image.height, height), between.data());
        filter_columns(between.data(), image.width, height, axis_taps(image.width, width), target);
    } else {
        std::vector<float> between(std::size_t{width} * image.height * 3);
        filter_columns(source, image.width, image.height, axis_taps(image.width, width), between.data());
        filter_rows(between.data(), std::size_t{width} * 3, axis_taps(image.height, height), target);
    }
    return resized;
}

}  // namespace deckforge::paddle
