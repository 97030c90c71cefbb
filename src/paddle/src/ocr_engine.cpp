/*
 * Caches the compiled OCR plans behind one engine. Detection plans are keyed by input size, and
 * recognition plans are keyed by width and drawn from one shared recognition family; there is also
 * a single classifier plan. By default the plans come from the model files. An engine given only a
 * plan loader wraps that loader as a family that compiles each width separately. Single slots are
 * filled through set_once, so concurrent first callers may each load, but all of them share the
 * first value stored.
 */
#include "paddle/ocr_engine.hpp"

#include "paddle/dictionary.hpp"

#include <memory>
#include <string>
#include <utility>

namespace deckforge::paddle {

namespace {

// A family that builds each width's plan with a plan loader.
class LoaderFamily final : public PlanFamily {
public:
    // The file name is copied into a string because the view passed in need not outlive the
    // family.
    LoaderFamily(PlanLoader loader, std::string_view file, std::uint32_t height, PlanUse use)
        : loader_(std::move(loader)), file_(file), height_(height), use_(use) {}

    PaddleResult<SharedPlan> plan(std::uint32_t width) const override { return loader_(file_, height_, width, use_); }

private:
    PlanLoader loader_;
    std::string file_;
    std::uint32_t height_;
    PlanUse use_;
};

PlanFamilyLoader family_loader_of(PlanLoader loader) {
    return [loader = std::move(loader)](std::string_view file, std::uint32_t height, PlanUse use) {
        return PaddleResult<SharedPlanFamily>(std::make_shared<const LoaderFamily>(loader, file, height, use));
    };
}

}  // namespace

OcrEngine::OcrEngine() : OcrEngine(PlanLoader(&load_plan), PlanFamilyLoader(&load_plan_family)) {}

// The one plan loader serves both roles here, so recognition widths compile as separate fixed-size
// plans rather than from one dynamic model.
OcrEngine::OcrEngine(PlanLoader loader) : OcrEngine(loader, family_loader_of(loader)) {}

OcrEngine::OcrEngine(PlanLoader loader, PlanFamilyLoader rec_family_loader)
    : loader_(std::move(loader)),
      rec_family_loader_(std::move(rec_family_loader)),
      dictionary_(build_dictionary(ppocrv5_dictionary_text())) {}

namespace {

// The slot's value, else one loaded without holding the lock; when two
// callers load at once, both get the first one stored.
template <class Value, class Load>
PaddleResult<Value> set_once(std::mutex& mutex, Value& slot, Load load) {
    {
        std::lock_guard lock(mutex);
        // The lock is dropped before loading, so a slow load does not block the has_ queries,
        // which take the same mutex.
        if (slot) return slot;
    }
    PaddleResult<Value> loaded = load();
    // A failed load stores nothing, so a later call tries again.
    if (!loaded) return loaded;
    std::lock_guard lock(mutex);
    // A caller that loses the race discards its own result and returns the one already stored.
    if (!slot) slot = std::move(*loaded);
    return slot;
}

}  // namespace

PaddleResult<SharedPlan> OcrEngine::det_plan(std::uint32_t height, std::uint32_t width) {
    // Detection plans are compiled for a single caller and cached per height and width pair.
    return det_plans_.get({height, width}, [&] { return loader_(kDetModelFile, height, width, PlanUse::SingleCaller); });
}

PaddleResult<SharedPlan> OcrEngine::rec_plan(std::uint32_t width) {
    // A recognition plan is cached per width; the family is loaded once, on first need, and each
    // new width draws its own plan from it.
    return rec_plans_.get({kRecInputHeight, width}, [&]() -> PaddleResult<SharedPlan> {
        auto family = rec_family();
        if (!family) return std::unexpected(std::move(family.error()));
        return (*family)->plan(width);
    });
}

PaddleResult<SharedPlanFamily> OcrEngine::rec_family() {
    return set_once(rec_family_mutex_, rec_family_,
                    [&] { return rec_family_loader_(kRecModelFile, kRecInputHeight, PlanUse::ManyCallers); });
}

PaddleResult<SharedPlan> OcrEngine::cls_plan() {
    return set_once(cls_mutex_, cls_plan_,
                    [&] { return loader_(kClsModelFile, kClsInputHeight, kClsInputWidth, PlanUse::ManyCallers); });
}

std::size_t OcrEngine::det_plan_count() const { return det_plans_.size(); }

std::size_t OcrEngine::rec_plan_count() const { return rec_plans_.size(); }

bool OcrEngine::has_cls_plan() const {
    std::lock_guard lock(cls_mutex_);
    return cls_plan_ != nullptr;
}

bool OcrEngine::has_rec_family() const {
    std::lock_guard lock(rec_family_mutex_);
    return rec_family_ != nullptr;
}

}  // namespace deckforge::paddle
