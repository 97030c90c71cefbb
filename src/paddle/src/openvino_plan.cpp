#include "openvino_plan.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace deckforge::paddle {
namespace {

// Runs `release` when the scope ends; the engine's objects are freed through
// the function table, so a plain unique_ptr deleter does not fit.
template <class Release>
class Cleanup {
public:
    explicit Cleanup(Release release) : release_(std::move(release)) {}
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;
    ~Cleanup() { release_(); }

private:
    Release release_;
};

std::string element_type_name(ov_element_type_e type) {
    // In the order of ov_element_type_e.
    static constexpr std::array<const char*, 26> kNames = {
        "dynamic", "boolean", "bf16", "f16",  "f32", "f64", "i4",     "i8",     "i16",    "i32",    "i64",    "u1",
        "u2",      "u3",      "u4",   "u6",   "u8",  "u16", "u32",    "u64",    "nf4",    "f8e4m3", "f8e5m2", "string",
        "f4e2m1",  "f8e8m0"};
    const auto index = static_cast<std::size_t>(type);
    return index < kNames.size() ? kNames[index] : "type " + std::to_string(index);
}

// A compiled model, freed when its last holder lets go: a plan family and
// every plan drawn from it share one.
using SharedCompiledModel = std::shared_ptr<ov_compiled_model_t>;

SharedCompiledModel share_compiled_model(const OpenVinoRuntime& runtime, ov_compiled_model_t* compiled) {
    const OpenVinoApi* api = &runtime.api();  // the runtime is never destroyed
    return SharedCompiledModel(compiled, [api](ov_compiled_model_t* model) { api->compiled_model_free(model); });
}

// Whether a plan's compiled model already has the plan's input shape, or takes
// any width and is told the plan's at every run.
enum class InputShape : std::uint8_t { Compiled, SetPerRun };

// A compiled model with a pool of inference requests. A request serves one
// run at a time, so each concurrent caller takes its own from the pool (or a
// new one when all are busy) and hands it back afterwards; the pool grows to
// the highest number of simultaneous callers.
class OpenVinoPlan final : public Plan {
public:
    OpenVinoPlan(const OpenVinoRuntime& runtime, SharedCompiledModel compiled, std::uint32_t height,
                 std::uint32_t width, InputShape input_shape, ov_infer_request_t* first_request)
        : runtime_(runtime),
          compiled_(std::move(compiled)),
          dims_{1, 3, height, width},
          input_shape_(input_shape),
          idle_{first_request} {}

    OpenVinoPlan(const OpenVinoPlan&) = delete;
    OpenVinoPlan& operator=(const OpenVinoPlan&) = delete;

    // The compiled model is released after the requests, by the member.
    ~OpenVinoPlan() override {
        for (ov_infer_request_t* request : idle_) api().infer_request_free(request);
    }

    std::expected<Tensor, std::string> run(std::span<const float> input) const override {
        const std::size_t input_size = std::size_t{3} * static_cast<std::size_t>(dims_[2] * dims_[3]);
        if (input.size() != input_size) {
            return std::unexpected("the input has " + std::to_string(input.size()) + " values, the model takes " +
                                   std::to_string(input_size));
        }
        auto request = acquire();
        if (!request) return std::unexpected(std::move(request.error()));
        auto output = run_on(*request, input);
        // A request that failed is dropped rather than reused in an unknown
        // state.
        if (output) {
            std::lock_guard lock(idle_mutex_);
            idle_.push_back(*request);
        } else {
            api().infer_request_free(*request);
        }
        return output;
    }

private:
    const OpenVinoApi& api() const { return runtime_.api(); }

    std::expected<ov_infer_request_t*, std::string> acquire() const {
        {
            std::lock_guard lock(idle_mutex_);
            if (!idle_.empty()) {
                ov_infer_request_t* request = idle_.back();
                idle_.pop_back();
                return request;
            }
        }
        ov_infer_request_t* request = nullptr;
        const ov_status_e status = api().compiled_model_create_infer_request(compiled_.get(), &request);
        if (status != OK) return std::unexpected(runtime_.error_text(status));
        return request;
    }

    std::expected<Tensor, std::string> run_on(ov_infer_request_t* request, std::span<const float> input) const {
        const OpenVinoApi& api = this->api();
        ov_status_e status = OK;
        {
            // The request owns an input buffer of the plan's shape; the
            // caller's data is copied in, which keeps the caller's memory out
            // of the engine's hands.
            ov_tensor_t* tensor = nullptr;
            status = api.infer_request_get_input_tensor_by_index(request, 0, &tensor);
            if (status != OK) return std::unexpected(runtime_.error_text(status));
            Cleanup free_tensor([&] { api.tensor_free(tensor); });
            if (input_shape_ == InputShape::SetPerRun) {
                // Sizes the buffer on a request's first run, and changes
                // nothing after that: the request stays with this plan.
                // The engine's shape view takes a non-const pointer.
                std::array<std::int64_t, 4> dims = dims_;
                const ov_shape_t shape{static_cast<std::int64_t>(dims.size()), dims.data()};
                if ((status = api.tensor_set_shape(tensor, shape)) != OK) {
                    return std::unexpected(runtime_.error_text(status));
                }
            }
            std::size_t size = 0;
            void* data = nullptr;
            if ((status = api.tensor_get_size(tensor, &size)) != OK || (status = api.tensor_data(tensor, &data)) != OK) {
                return std::unexpected(runtime_.error_text(status));
            }
            if (size != input.size()) {
                return std::unexpected("the model's input holds " + std::to_string(size) + " values, not " +
                                       std::to_string(input.size()));
            }
            std::memcpy(data, input.data(), input.size_bytes());
        }
        if ((status = api.infer_request_infer(request)) != OK) return std::unexpected(runtime_.error_text(status));

        ov_tensor_t* tensor = nullptr;
        status = api.infer_request_get_output_tensor_by_index(request, 0, &tensor);
        if (status != OK) return std::unexpected(runtime_.error_text(status));
        Cleanup free_tensor([&] { api.tensor_free(tensor); });
        ov_element_type_e type = DYNAMIC;
        if ((status = api.tensor_get_element_type(tensor, &type)) != OK) {
            return std::unexpected(runtime_.error_text(status));
        }
        if (type != F32) return std::unexpected("output 0 has element type " + element_type_name(type) + ", not f32");
        ov_shape_t shape{};
        if ((status = api.tensor_get_shape(tensor, &shape)) != OK) return std::unexpected(runtime_.error_text(status));
        Cleanup free_shape([&] { api.shape_free(&shape); });
        std::size_t size = 0;
        void* data = nullptr;
        if ((status = api.tensor_get_size(tensor, &size)) != OK || (status = api.tensor_data(tensor, &data)) != OK) {
            return std::unexpected(runtime_.error_text(status));
        }
        Tensor output;
        output.shape.assign(shape.dims, shape.dims + shape.rank);
        const auto* values = static_cast<const float*>(data);
        output.data.assign(values, values + size);
        return output;
    }

    const OpenVinoRuntime& runtime_;
    SharedCompiledModel compiled_;
    std::array<std::int64_t, 4> dims_;  // [1, 3, height, width]
    InputShape input_shape_;
    mutable std::mutex idle_mutex_;
    mutable std::vector<ov_infer_request_t*> idle_;
};

// Hands out plans of every width from one compiled model whose input width
// is dynamic.
class OpenVinoPlanFamily final : public PlanFamily {
public:
    OpenVinoPlanFamily(const OpenVinoRuntime& runtime, SharedCompiledModel compiled, std::uint32_t height)
        : runtime_(runtime), compiled_(std::move(compiled)), height_(height) {}

    PaddleResult<SharedPlan> plan(std::uint32_t width) const override;

private:
    const OpenVinoRuntime& runtime_;
    SharedCompiledModel compiled_;
    std::uint32_t height_;
};

std::unexpected<PaddleError> optimize_failure(const std::string& text) {
    return std::unexpected(PaddleError::unsupported("paddle: failed to optimize model: " + text));
}

// A first request proves the plan can run and serves the first caller.
PaddleResult<ov_infer_request_t*> first_request(const OpenVinoRuntime& runtime, ov_compiled_model_t* compiled) {
    ov_infer_request_t* request = nullptr;
    const ov_status_e status = runtime.api().compiled_model_create_infer_request(compiled, &request);
    if (status != OK) return optimize_failure(runtime.error_text(status));
    return request;
}

PaddleResult<SharedPlan> OpenVinoPlanFamily::plan(std::uint32_t width) const {
    if (width == 0) return optimize_failure("the input width must be at least 1");
    auto request = first_request(runtime_, compiled_.get());
    if (!request) return std::unexpected(std::move(request.error()));
    return std::make_shared<const OpenVinoPlan>(runtime_, compiled_, height_, width, InputShape::SetPerRun, *request);
}

ov_status_e compile(const OpenVinoRuntime& runtime, const ov_model_t* model, PlanUse use,
                    ov_compiled_model_t** compiled) {
    const OpenVinoApi& api = runtime.api();
    if (use == PlanUse::SingleCaller) {
        return api.core_compile_model(runtime.core(), model, "CPU", 2, compiled, "PERFORMANCE_HINT", "LATENCY");
    }
    // One single-threaded stream per logical CPU, as many as the thread pool
    // has workers.
    const std::string streams = std::to_string(std::max(1U, std::thread::hardware_concurrency()));
    return api.core_compile_model(runtime.core(), model, "CPU", 2, compiled, "NUM_STREAMS", streams.c_str());
}

// Parses `bytes` as an ONNX model, checks that input 0 is f32, gives it the
// shape [1, 3, height, width] (`width` a fixed size or the engine's dynamic
// dimension) and compiles it.
PaddleResult<SharedCompiledModel> compile_model(const OpenVinoRuntime& runtime, std::span<const char> bytes,
                                                std::uint32_t height, ov_dimension_t width, PlanUse use) {
    const OpenVinoApi& api = runtime.api();
    auto parse_failure = [](const std::string& text) {
        return std::unexpected(PaddleError::unsupported("paddle: failed to parse ONNX model: " + text));
    };

    // The C API refuses an empty buffer as an invalid parameter; say what it
    // means instead.
    if (bytes.empty()) return parse_failure("the model file is empty");
    ov_model_t* model = nullptr;
    ov_status_e status = api.core_read_model_from_memory_buffer(runtime.core(), bytes.data(), bytes.size(), nullptr,
                                                                &model);
    if (status != OK) return parse_failure(runtime.error_text(status));
    Cleanup free_model([&] { api.model_free(model); });

    {
        ov_output_const_port_t* input = nullptr;
        if ((status = api.model_const_input_by_index(model, 0, &input)) != OK) {
            return optimize_failure(runtime.error_text(status));
        }
        Cleanup free_input([&] { api.output_const_port_free(input); });
        ov_element_type_e type = DYNAMIC;
        if ((status = api.port_get_element_type(input, &type)) != OK) {
            return optimize_failure(runtime.error_text(status));
        }
        if (type != F32) return optimize_failure("input 0 has element type " + element_type_name(type) + ", not f32");
    }
    {
        const std::array<ov_dimension_t, 4> dims = {{{1, 1}, {3, 3}, {height, height}, width}};
        ov_partial_shape_t shape{};
        if ((status = api.partial_shape_create(dims.size(), dims.data(), &shape)) != OK) {
            return optimize_failure(runtime.error_text(status));
        }
        Cleanup free_shape([&] { api.partial_shape_free(&shape); });
        const std::size_t port = 0;
        if ((status = api.model_reshape_by_port_indexes(model, &port, &shape, 1)) != OK) {
            return optimize_failure(runtime.error_text(status));
        }
    }

    ov_compiled_model_t* compiled = nullptr;
    if ((status = compile(runtime, model, use, &compiled)) != OK) return optimize_failure(runtime.error_text(status));
    return share_compiled_model(runtime, compiled);
}

}  // namespace

PaddleResult<SharedPlan> compile_onnx_plan(const OpenVinoRuntime& runtime, std::span<const char> bytes,
                                           std::uint32_t height, std::uint32_t width, PlanUse use) {
    auto compiled = compile_model(runtime, bytes, height, {width, width}, use);
    if (!compiled) return std::unexpected(std::move(compiled.error()));
    auto request = first_request(runtime, compiled->get());
    if (!request) return std::unexpected(std::move(request.error()));
    return std::make_shared<const OpenVinoPlan>(runtime, std::move(*compiled), height, width, InputShape::Compiled,
                                                *request);
}

PaddleResult<SharedPlanFamily> compile_onnx_plan_family(const OpenVinoRuntime& runtime, std::span<const char> bytes,
                                                        std::uint32_t height, PlanUse use) {
    // {-1, -1} is the engine's unbounded dynamic dimension.
    auto compiled = compile_model(runtime, bytes, height, {-1, -1}, use);
    if (!compiled) return std::unexpected(std::move(compiled.error()));
    return std::make_shared<const OpenVinoPlanFamily>(runtime, std::move(*compiled), height);
}

}  // namespace deckforge::paddle
