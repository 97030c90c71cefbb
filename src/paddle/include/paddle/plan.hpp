// A runnable model plan and the source of plans the OCR stages draw from.
// The stages (detect, classify, recognize) see only these interfaces, so
// they can be tested with hand-made outputs and no inference engine.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paddle/error.hpp"

namespace deckforge::paddle {

// An n-dimensional f32 array, row-major.
struct Tensor {
    std::vector<std::int64_t> shape;
    std::vector<float> data;
};

// A model compiled for one fixed input shape [1, 3, H, W]. Immutable once
// built; run() may be called from several threads at once.
class Plan {
public:
    virtual ~Plan() = default;
    // Runs the model on one f32 NCHW input of the plan's shape and returns
    // output 0. The error text is the engine's own message; callers wrap it
    // in their stage's message.
    virtual std::expected<Tensor, std::string> run(std::span<const float> input) const = 0;
};

using SharedPlan = std::shared_ptr<const Plan>;

// Where the stages get their plans and the recognition dictionary from: the
// process-wide engine in production, a fake in tests.
class PlanSource {
public:
    virtual ~PlanSource() = default;
    virtual PaddleResult<SharedPlan> det_plan(std::uint32_t height, std::uint32_t width) = 0;
    virtual PaddleResult<SharedPlan> cls_plan() = 0;
    virtual PaddleResult<SharedPlan> rec_plan(std::uint32_t width) = 0;
    // Class id -> text; entry 0 is the empty CTC blank.
    virtual std::span<const std::string> dictionary() const = 0;
};

}  // namespace deckforge::paddle
