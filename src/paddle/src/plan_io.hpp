// Checks shared by the stages on what they hand to and get from a plan.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "paddle/error.hpp"
#include "paddle/plan.hpp"
#include "pdf-image/raster.hpp"

namespace deckforge::paddle {

// A model output must be a real n-dimensional array: no negative
// dimension and exactly as many values as its shape holds. The error text
// describes the mismatch.
std::expected<void, std::string> check_tensor(const Tensor& tensor);

// Runs the plan on one input and checks its output. A run failure is
// Unsupported with `run_failed` + the engine's text, an output that is not
// a real array Unsupported with `bad_output` + what is wrong with it.
PaddleResult<Tensor> run_plan(const Plan& plan, std::span<const float> input, std::string_view run_failed,
                              std::string_view bad_output);

// The image holds width * height * 3 samples; InvalidArgument otherwise.
PaddleResult<void> check_image(const image::RgbImage& image);

}  // namespace deckforge::paddle
