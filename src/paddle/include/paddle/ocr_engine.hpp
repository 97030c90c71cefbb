// The process-wide OCR engine: the recognition dictionary and the caches of
// plans, one per model input size, each keeping the plans used last; the
// recognition plans of every width share one compiled model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paddle/error.hpp"
#include "paddle/model.hpp"
#include "paddle/plan.hpp"
#include "paddle/plan_cache.hpp"

namespace deckforge::paddle {

// Builds a plan for a model file and an input size; load_plan in production.
using PlanLoader =
    std::function<PaddleResult<SharedPlan>(std::string_view file, std::uint32_t height, std::uint32_t width,
                                           PlanUse use)>;

// Builds the plan family of a model file for an input height;
// load_plan_family in production.
using PlanFamilyLoader =
    std::function<PaddleResult<SharedPlanFamily>(std::string_view file, std::uint32_t height, PlanUse use)>;

class OcrEngine final : public PlanSource {
public:
    static constexpr std::uint32_t kRecInputHeight = 48;
    static constexpr std::uint32_t kClsInputHeight = 80;
    static constexpr std::uint32_t kClsInputWidth = 160;
    // Detection plans kept at once. Each is a model compiled for one input
    // size with buffers of 100 MB or more, and a folder of mixed images meets
    // a new size with nearly every image: one plan serves a run of same-sized
    // pages, and a second would put a long run over 600 MB.
    static constexpr std::size_t kDetPlanCapacity = 1;
    // Recognition plans kept at once: drawn from the family's compiled model,
    // a plan costs only its requests' buffers to build again, but a page of
    // lines of many lengths would otherwise keep one for every width.
    static constexpr std::size_t kRecPlanCapacity = 4;

    // Builds the dictionary from the compiled-in text and starts with empty
    // caches; reads no file and cannot fail.
    OcrEngine();
    // Recognition plans come from `loader` too, one call per width.
    explicit OcrEngine(PlanLoader loader);
    OcrEngine(PlanLoader loader, PlanFamilyLoader rec_family_loader);

    // Each returns the cached plan for its size or loads one without holding
    // a lock; two callers may load the same size at once and the later
    // insert wins (the classifier slot keeps the first). The detection and
    // recognition caches keep the plans used last, up to their capacities;
    // recognition plans are drawn from one family, loaded on the first need
    // and kept like the classifier. A failed load is returned and not
    // remembered, so the next call tries again.
    PaddleResult<SharedPlan> det_plan(std::uint32_t height, std::uint32_t width) override;
    PaddleResult<SharedPlan> cls_plan() override;
    PaddleResult<SharedPlan> rec_plan(std::uint32_t width) override;
    std::span<const std::string> dictionary() const override { return dictionary_; }

    std::size_t det_plan_count() const;
    std::size_t rec_plan_count() const;
    bool has_cls_plan() const;
    bool has_rec_family() const;

private:
    PaddleResult<SharedPlanFamily> rec_family();

    PlanLoader loader_;
    PlanFamilyLoader rec_family_loader_;
    std::vector<std::string> dictionary_;

    PlanCache det_plans_{kDetPlanCapacity};

    PlanCache rec_plans_{kRecPlanCapacity};  // the height is always 48

    mutable std::mutex rec_family_mutex_;
    SharedPlanFamily rec_family_;  // set once

    mutable std::mutex cls_mutex_;
    SharedPlan cls_plan_;  // set once
};

// Where the first model load opens the inference engine library (OpenVINO's
// C API, libopenvino_c) from; it is not linked, so reading decks never needs
// it installed. `dir` is the `libs` directory of the Python package
// `openvino`. Without it the library is looked up by its soname: the
// extension module's RUNPATH, then LD_LIBRARY_PATH and the system
// directories. No effect once the library is open; an empty path restores
// the soname lookup.
void set_openvino_library_dir(std::filesystem::path dir);

}  // namespace deckforge::paddle
