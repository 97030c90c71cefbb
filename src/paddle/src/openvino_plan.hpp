// Compiling an ONNX model into a runnable plan with the inference engine.
#pragma once

#include <cstdint>
#include <span>

#include "openvino_runtime.hpp"
#include "paddle/error.hpp"
#include "paddle/model.hpp"
#include "paddle/plan.hpp"

namespace deckforge::paddle {

// Parses `model` (the bytes of an ONNX file), fixes input 0 to f32
// [1, 3, height, width] and compiles it for the CPU. Failures:
// "paddle: failed to parse ONNX model: " or "paddle: failed to optimize
// model: " followed by the engine's text.
PaddleResult<SharedPlan> compile_onnx_plan(const OpenVinoRuntime& runtime, std::span<const char> model,
                                           std::uint32_t height, std::uint32_t width, PlanUse use);

// Parses `model` as compile_onnx_plan does, with the same failures, fixes
// input 0 to f32 [1, 3, height, any width] and compiles it once; the
// family's plans share that compiled model.
PaddleResult<SharedPlanFamily> compile_onnx_plan_family(const OpenVinoRuntime& runtime, std::span<const char> model,
                                                        std::uint32_t height, PlanUse use);

}  // namespace deckforge::paddle
