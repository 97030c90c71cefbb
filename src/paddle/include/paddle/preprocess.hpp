// Image preparation shared by the OCR stages: model input sizes, resizing,
// normalisation into NCHW tensors, canvases and the cutting out of a
// detected line.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "paddle/det_box.hpp"
#include "pdf-image/raster.hpp"

namespace deckforge::paddle {

using image::RgbImage;

struct Extent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const Extent&, const Extent&) = default;
};

// Channel statistics of the detection model's training data.
inline constexpr std::array<float, 3> detection_mean{0.485F, 0.456F, 0.406F};
inline constexpr std::array<float, 3> detection_std{0.229F, 0.224F, 0.225F};
// The orientation and recognition models map samples to [-1, 1].
inline constexpr std::array<float, 3> line_mean{0.5F, 0.5F, 0.5F};
inline constexpr std::array<float, 3> line_std{0.5F, 0.5F, 0.5F};

// The detection input for an image of width x height: the shorter side
// scaled to 736, the longer one held near 2000 at most, both sides rounded
// up to multiples of 32 (between 32 and 2016).
Extent detection_input_size(std::uint32_t width, std::uint32_t height);

// Separable triangle-filter resize: linear interpolation when enlarging, a
// tent widened by the reduction factor when shrinking. Same size is a copy;
// an empty source gives a black image. The image must hold width * height
// * 3 samples.
RgbImage resize_triangle(const RgbImage& image, std::uint32_t width, std::uint32_t height);

// f32 tensor [1, 3, h, w], element (0, c, y, x) = (sample c of pixel (x, y)
// / 255 - mean[c]) / std[c]; channel 0 is red.
std::vector<float> to_nchw(const RgbImage& image, const std::array<float, 3>& mean,
                           const std::array<float, 3>& std);
// The same for a tensor `width` columns wide: the image at the left, every
// element right of it 0 (the normalised middle value, not black), columns
// beyond `width` cut off.
std::vector<float> to_nchw_padded(const RgbImage& image, std::uint32_t width, const std::array<float, 3>& mean,
                                  const std::array<float, 3>& std);

// The image at the left of a black canvas `width` pixels wide and as high
// as the image; columns beyond the canvas are cut off.
RgbImage pad_to_width(const RgbImage& image, std::uint32_t width);

// Pixel (x, y) moves to (w - 1 - x, h - 1 - y).
RgbImage rotate_180(const RgbImage& image);

// Boxes within this angle of the horizontal are cut as plain rectangles.
inline constexpr float rectangular_cut_angle = 0.05F;

// Cuts the box's line out of the image: a rectangular cut of its clipped
// bounds when |angle| <= 0.05, otherwise a bilinear warp of its quad so
// that P0 -> P1 becomes the top row. Never fails: degenerate boxes give a
// single black pixel.
RgbImage crop_box(const RgbImage& image, const DetBox& box);

}  // namespace deckforge::paddle
