// The inference engine, OpenVINO, reached through its C API in a library
// opened at run time. Only the declarations of the C headers are compiled
// in; every function is called through the table below, so nothing links
// against the engine and a process that never runs OCR never needs it.
#pragma once

#include <openvino/c/openvino.h>

#include <expected>
#include <filesystem>
#include <string>

#include "paddle/error.hpp"

namespace deckforge::paddle {

// The C API functions this library uses, resolved from libopenvino_c.
struct OpenVinoApi {
    decltype(&::ov_core_create) core_create;
    decltype(&::ov_core_read_model_from_memory_buffer) core_read_model_from_memory_buffer;
    decltype(&::ov_core_compile_model) core_compile_model;
    decltype(&::ov_model_free) model_free;
    decltype(&::ov_model_const_input_by_index) model_const_input_by_index;
    decltype(&::ov_model_reshape_by_port_indexes) model_reshape_by_port_indexes;
    decltype(&::ov_port_get_element_type) port_get_element_type;
    decltype(&::ov_output_const_port_free) output_const_port_free;
    decltype(&::ov_partial_shape_create) partial_shape_create;
    decltype(&::ov_partial_shape_free) partial_shape_free;
    decltype(&::ov_compiled_model_create_infer_request) compiled_model_create_infer_request;
    decltype(&::ov_compiled_model_free) compiled_model_free;
    decltype(&::ov_infer_request_get_input_tensor_by_index) infer_request_get_input_tensor_by_index;
    decltype(&::ov_infer_request_get_output_tensor_by_index) infer_request_get_output_tensor_by_index;
    decltype(&::ov_infer_request_infer) infer_request_infer;
    decltype(&::ov_infer_request_free) infer_request_free;
    decltype(&::ov_tensor_get_shape) tensor_get_shape;
    decltype(&::ov_tensor_set_shape) tensor_set_shape;
    decltype(&::ov_tensor_get_element_type) tensor_get_element_type;
    decltype(&::ov_tensor_get_size) tensor_get_size;
    decltype(&::ov_tensor_data) tensor_data;
    decltype(&::ov_tensor_free) tensor_free;
    decltype(&::ov_shape_free) shape_free;
    decltype(&::ov_get_error_info) get_error_info;
    decltype(&::ov_get_last_err_msg) get_last_err_msg;
    decltype(&::ov_free) free_string;
};

// An opened libopenvino_c with its function table. Closes the library when
// dropped, unless it was released to live for the rest of the process.
class OpenVinoLibrary {
public:
    OpenVinoLibrary(OpenVinoLibrary&& other) noexcept;
    OpenVinoLibrary& operator=(OpenVinoLibrary&&) = delete;
    ~OpenVinoLibrary();

    // From `dir` when it is not empty (the build's soname, else the
    // highest-named libopenvino_c.so.* there), else by soname through the
    // dynamic loader's search. The error text names the Python package to
    // install and carries the loader's message.
    static std::expected<OpenVinoLibrary, std::string> open(const std::filesystem::path& dir);

    const OpenVinoApi& api() const { return api_; }
    // What was handed to dlopen: a full path or the bare soname.
    const std::string& name() const { return name_; }

private:
    OpenVinoLibrary(void* handle, std::string name, const OpenVinoApi& api)
        : handle_(handle), name_(std::move(name)), api_(api) {}

    void* handle_;
    std::string name_;
    OpenVinoApi api_;
};

// The engine's message for a C API call that returned `status`.
std::string engine_error_text(const OpenVinoApi& api, ov_status_e status);

// The process's engine: the opened library and the one engine core (costly
// to create, shared by every plan). Created by the first successful
// instance() call and never destroyed, so no plan outlives it; a failure is
// not remembered. The library is opened from the directory given to
// set_openvino_library_dir, else by soname.
class OpenVinoRuntime {
public:
    static PaddleResult<const OpenVinoRuntime*> instance();

    const OpenVinoApi& api() const { return library_.api(); }
    const ov_core_t* core() const { return core_; }
    std::string error_text(ov_status_e status) const { return engine_error_text(api(), status); }

private:
    OpenVinoRuntime(const OpenVinoLibrary& library, ov_core_t* core) : library_(library), core_(core) {}

    const OpenVinoLibrary& library_;
    ov_core_t* core_;
};

}  // namespace deckforge::paddle
