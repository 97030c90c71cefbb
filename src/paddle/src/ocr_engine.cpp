#include "paddle/ocr_engine.hpp"

#include "paddle/dictionary.hpp"

namespace deckforge::paddle {

OcrEngine::OcrEngine() : OcrEngine(PlanLoader(&load_plan)) {}

OcrEngine::OcrEngine(PlanLoader loader)
    : loader_(std::move(loader)), dictionary_(build_dictionary(ppocrv5_dictionary_text())) {}

namespace {

// The map lock is never held while a model is read or compiled: building
// takes long, and the workers that need other sizes must not wait for it.
// Two callers may build the same size at once; the later insert wins.
template <class Key, class Load>
PaddleResult<SharedPlan> cached_or_loaded(std::mutex& mutex, std::map<Key, SharedPlan>& plans, const Key& key,
                                          Load load) {
    {
        std::lock_guard lock(mutex);
        if (auto found = plans.find(key); found != plans.end()) return found->second;
    }
    auto plan = load();
    if (!plan) return plan;
    std::lock_guard lock(mutex);
    plans.insert_or_assign(key, *plan);
    return plan;
}

}  // namespace

PaddleResult<SharedPlan> OcrEngine::det_plan(std::uint32_t height, std::uint32_t width) {
    return cached_or_loaded(det_mutex_, det_plans_, std::pair{height, width},
                            [&] { return loader_(kDetModelFile, height, width, PlanUse::SingleCaller); });
}

PaddleResult<SharedPlan> OcrEngine::rec_plan(std::uint32_t width) {
    return cached_or_loaded(rec_mutex_, rec_plans_, width,
                            [&] { return loader_(kRecModelFile, kRecInputHeight, width, PlanUse::ManyCallers); });
}

PaddleResult<SharedPlan> OcrEngine::cls_plan() {
    {
        std::lock_guard lock(cls_mutex_);
        if (cls_plan_) return cls_plan_;
    }
    auto plan = loader_(kClsModelFile, kClsInputHeight, kClsInputWidth, PlanUse::ManyCallers);
    if (!plan) return plan;
    std::lock_guard lock(cls_mutex_);
    if (!cls_plan_) cls_plan_ = std::move(*plan);
    return cls_plan_;
}

std::size_t OcrEngine::det_plan_count() const {
    std::lock_guard lock(det_mutex_);
    return det_plans_.size();
}

std::size_t OcrEngine::rec_plan_count() const {
    std::lock_guard lock(rec_mutex_);
    return rec_plans_.size();
}

bool OcrEngine::has_cls_plan() const {
    std::lock_guard lock(cls_mutex_);
    return cls_plan_ != nullptr;
}

}  // namespace deckforge::paddle
