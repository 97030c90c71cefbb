// A PlanSource for tests: each stage's plan returns a canned output (or
// error) and records the input it was run on and the sizes requested.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paddle/plan.hpp"

namespace deckforge::paddle::testing {

using Output = std::expected<Tensor, std::string>;

class CannedPlan final : public Plan {
public:
    CannedPlan(Output output, std::vector<float>* seen) : output_(std::move(output)), seen_(seen) {}
    std::expected<Tensor, std::string> run(std::span<const float> input) const override {
        seen_->assign(input.begin(), input.end());
        return output_;
    }

private:
    Output output_;
    std::vector<float>* seen_;
};

class FakePlans final : public PlanSource {
public:
    Output det_output = std::unexpected(std::string("no detection output"));
    Output cls_output = Tensor{{1, 2}, {1.0F, 0.0F}};
    Output rec_output = std::unexpected(std::string("no recognition output"));
    // When set, every plan lookup fails with this error.
    std::optional<PaddleError> plan_error;
    std::vector<std::string> words{"", "a", "b", "c", "d", "e", " "};

    std::vector<float> det_input;
    std::vector<float> cls_input;
    std::vector<float> rec_input;
    std::vector<std::array<std::uint32_t, 2>> det_sizes;  // (height, width)
    std::vector<std::uint32_t> rec_widths;
    int cls_requests = 0;

    PaddleResult<SharedPlan> det_plan(std::uint32_t height, std::uint32_t width) override {
        det_sizes.push_back({height, width});
        return plan(det_output, det_input);
    }
    PaddleResult<SharedPlan> cls_plan() override {
        ++cls_requests;
        return plan(cls_output, cls_input);
    }
    PaddleResult<SharedPlan> rec_plan(std::uint32_t width) override {
        rec_widths.push_back(width);
        return plan(rec_output, rec_input);
    }
    std::span<const std::string> dictionary() const override { return words; }

private:
    PaddleResult<SharedPlan> plan(const Output& output, std::vector<float>& seen) {
        if (plan_error) return std::unexpected(*plan_error);
        return std::make_shared<CannedPlan>(output, &seen);
    }
};

// A rank-2 recognition output of one-hot rows: row t puts `value` on class
// classes_per_step[t] and 0 elsewhere.
inline Tensor one_hot_rows(const std::vector<std::size_t>& classes_per_step, std::size_t classes, float value) {
    Tensor tensor{{static_cast<std::int64_t>(classes_per_step.size()), static_cast<std::int64_t>(classes)}, {}};
    tensor.data.assign(classes_per_step.size() * classes, 0.0F);
    for (std::size_t t = 0; t < classes_per_step.size(); ++t) tensor.data[t * classes + classes_per_step[t]] = value;
    return tensor;
}

}  // namespace deckforge::paddle::testing
