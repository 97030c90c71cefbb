// The model files, the directory they are read from, and building runnable
// plans from them with the inference engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "paddle/error.hpp"
#include "paddle/plan.hpp"

namespace deckforge::paddle {

inline constexpr std::string_view kDetModelFile = "ppocrv5_det.onnx";
inline constexpr std::string_view kClsModelFile = "ppocrv5_cls.onnx";
inline constexpr std::string_view kRecModelFile = "ppocrv5_rec.onnx";

// Names the models directory; present but empty means the current directory.
inline constexpr std::string_view kModelsDirVariable = "GLYPHFORGE_MODELS";

// How a plan is going to be run, which decides how the engine spreads it over
// the cores.
enum class PlanUse : std::uint8_t {
    // One run at a time on the calling thread (detection): each run may use
    // every core.
    SingleCaller,
    // Many small runs at once from the thread pool (orientation and
    // recognition): one engine stream per logical CPU so that they proceed
    // side by side.
    ManyCallers,
};

// The value of GLYPHFORGE_MODELS when it is set (read anew at every call),
// else the "models" directory of the library's source tree, fixed at build
// time.
std::filesystem::path models_dir();

// Reads `file` from models_dir(), parses it as an ONNX model, fixes input 0
// to f32 [1, 3, height, width] and compiles it for the CPU. Every failure is
// Unsupported: a file that cannot be read names the file, the path tried and
// GLYPHFORGE_MODELS; a parse failure and an optimisation failure carry the
// engine's text. The engine library is opened on the first call that gets
// as far as parsing.
PaddleResult<SharedPlan> load_plan(std::string_view file, std::uint32_t height, std::uint32_t width,
                                   PlanUse use = PlanUse::SingleCaller);

// Plans of one model for a fixed input height and any width, all drawn from a
// single compiled model: compiling the model anew for every width costs tens
// of megabytes and a fraction of a second each, and recognition meets many
// widths. Immutable; plan() may be called from several threads at once.
class PlanFamily {
public:
    virtual ~PlanFamily() = default;
    // A plan for the input [1, 3, height, width]. It shares the compiled
    // model, so it stays usable after the family is dropped, and has requests
    // of its own, so plans of different widths run side by side.
    virtual PaddleResult<SharedPlan> plan(std::uint32_t width) const = 0;
};

using SharedPlanFamily = std::shared_ptr<const PlanFamily>;

// Reads and parses `file` as load_plan does, with the same messages, fixes
// input 0 to f32 [1, 3, height, any width] and compiles it once for the CPU.
// A width the model's graph cannot take fails when its plan runs, with the
// engine's text.
PaddleResult<SharedPlanFamily> load_plan_family(std::string_view file, std::uint32_t height,
                                                PlanUse use = PlanUse::ManyCallers);

}  // namespace deckforge::paddle
