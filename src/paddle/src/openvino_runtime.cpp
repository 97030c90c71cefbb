/*
 * Loads the engine's C library at run time and keeps one engine runtime for the whole process. The
 * first successful instance() call opens the library and resolves each needed function into a
 * table. That call also creates a core and stores the library and the runtime in process-wide
 * pointers, all under one mutex; later calls return the same runtime. The library is opened from
 * the configured directory, or by its soname through the loader's search path.
 * set_openvino_library_dir takes effect only if it is called before the library is first opened.
 * engine_error_text turns a failed status into one readable line.
 */
#include "openvino_runtime.hpp"

#include "paddle/ocr_engine.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#ifndef DECKFORGE_OPENVINO_C_SONAME
#error "DECKFORGE_OPENVINO_C_SONAME must name the engine's C library (set by the build)"
#endif
#ifndef DECKFORGE_OPENVINO_VERSION
#error "DECKFORGE_OPENVINO_VERSION must give the engine version built against (set by the build)"
#endif

namespace deckforge::paddle {
namespace {

constexpr std::string_view kSoname = DECKFORGE_OPENVINO_C_SONAME;
// Every release of the library has a file name starting with this prefix.
constexpr std::string_view kLibraryPrefix = "libopenvino_c.so.";

// Guards the library directory and the runtime slot.
std::mutex runtime_mutex;
// Left empty unless set, in which case the loader searches by soname alone.
std::filesystem::path library_dir;
// Kept for the rest of the process once opened: unloading an engine whose
// worker threads may still exist is not safe.
const OpenVinoLibrary* opened_library = nullptr;
// Created once and never freed, so references handed out stay valid for the life of the process.
const OpenVinoRuntime* runtime = nullptr;

// dlerror reports only the latest loader failure, so this must be called straight after the
// failing call.
std::string loader_message() {
    const char* message = dlerror();
    return message != nullptr ? message : "unknown loader error";
}

// The build's soname when `dir` has it, else the highest-named
// libopenvino_c.so.* there: another release of the wheel carries its version
// in the name, and the C API calls used here have not changed between them.
std::filesystem::path library_in(const std::filesystem::path& dir) {
    std::filesystem::path exact = dir / kSoname;
    std::error_code error;
    // The error_code overloads keep an unreadable directory from throwing; such a directory counts
    // as lacking the exact file.
    if (std::filesystem::exists(exact, error)) return exact;
    std::string best;
    // An iteration error ends the scan and keeps whatever name was best so far; names are compared
    // as plain strings.
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.starts_with(kLibraryPrefix) && name > best) best = std::move(name);
    }
    // Without a candidate, try the exact name so that the loader's message
    // says which file was expected.
    return best.empty() ? exact : dir / best;
}

// Casts the address found into the table slot's function pointer type; when the symbol is absent,
// it records the symbol's name for the error message.
template <class Function>
bool resolve(void* handle, const char* symbol, Function& slot, std::string& missing) {
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        missing = symbol;
        return false;
    }
    slot = reinterpret_cast<Function>(address);
    return true;
}

// Fills `api`; on failure `missing` names the first absent function.
bool resolve_api(void* handle, OpenVinoApi& api, std::string& missing) {
    // The && chain stops at the first missing symbol, so `missing` names exactly that one and the
    // later slots stay null.
    return resolve(handle, "ov_core_create", api.core_create, missing) &&
           resolve(handle, "ov_core_read_model_from_memory_buffer", api.core_read_model_from_memory_buffer, missing) &&
           resolve(handle, "ov_core_compile_model", api.core_compile_model, missing) &&
           resolve(handle, "ov_model_free", api.model_free, missing) &&
           resolve(handle, "ov_model_const_input_by_index", api.model_const_input_by_index, missing) &&
           resolve(handle, "ov_model_reshape_by_port_indexes", api.model_reshape_by_port_indexes, missing) &&
           resolve(handle, "ov_port_get_element_type", api.port_get_element_type, missing) &&
           resolve(handle, "ov_output_const_port_free", api.output_const_port_free, missing) &&
           resolve(handle, "ov_partial_shape_create", api.partial_shape_create, missing) &&
           resolve(handle, "ov_partial_shape_free", api.partial_shape_free, missing) &&
           resolve(handle, "ov_compiled_model_create_infer_request", api.compiled_model_create_infer_request,
                   missing) &&
           resolve(handle, "ov_compiled_model_free", api.compiled_model_free, missing) &&
           resolve(handle, "ov_infer_request_get_input_tensor_by_index", api.infer_request_get_input_tensor_by_index,
                   missing) &&
           resolve(handle, "ov_infer_request_get_output_tensor_by_index",
                   api.infer_request_get_output_tensor_by_index, missing) &&
           resolve(handle, "ov_infer_request_infer", api.infer_request_infer, missing) &&
           resolve(handle, "ov_infer_request_free", api.infer_request_free, missing) &&
           resolve(handle, "ov_tensor_get_shape", api.tensor_get_shape, missing) &&
           resolve(handle, "ov_tensor_set_shape", api.tensor_set_shape, missing) &&
           resolve(handle, "ov_tensor_get_element_type", api.tensor_get_element_type, missing) &&
           resolve(handle, "ov_tensor_get_size", api.tensor_get_size, missing) &&
           resolve(handle, "ov_tensor_data", api.tensor_data, missing) &&
           resolve(handle, "ov_tensor_free", api.tensor_free, missing) &&
           resolve(handle, "ov_shape_free", api.shape_free, missing) &&
           resolve(handle, "ov_get_error_info", api.get_error_info, missing) &&
           resolve(handle, "ov_get_last_err_msg", api.get_last_err_msg, missing) &&
           resolve(handle, "ov_free", api.free_string, missing);
}

// The engine's exception texts run over several lines, each rethrow adding
// an "Exception from <source file>:<line>:" line; keep the lines that say
// what went wrong, joined into one.
std::string one_line(std::string_view message) {
    std::string text;
    while (!message.empty()) {
        // A final line without a newline runs to the end, because npos is clamped to the size.
        const std::size_t end = std::min(message.find('\n'), message.size());
        std::string_view line = message.substr(0, end);
        // Adding 1 skips the newline; the clamp keeps the last line from stepping past the end.
        message.remove_prefix(std::min(end + 1, message.size()));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        // For example, "Exception from src/x.cpp:10:\nbad shape\n" yields "bad shape".
        if (line.empty() || (line.starts_with("Exception from ") && line.ends_with(':'))) continue;
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

}  // namespace

// Takes the lock because instance() reads the directory under it; once the library is open, the
// directory is no longer read.
void set_openvino_library_dir(std::filesystem::path dir) {
    std::lock_guard lock(runtime_mutex);
    library_dir = std::move(dir);
}

// Moving nulls the source's handle, so only one object ever closes the library.
OpenVinoLibrary::OpenVinoLibrary(OpenVinoLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), name_(std::move(other.name_)), api_(other.api_) {}

OpenVinoLibrary::~OpenVinoLibrary() {
    // Only an object that was not moved from closes its handle.
    if (handle_ != nullptr) dlclose(handle_);
}

std::expected<OpenVinoLibrary, std::string> OpenVinoLibrary::open(const std::filesystem::path& dir) {
    // Without a directory, the bare soname lets the dynamic loader search its usual paths.
    std::string name = dir.empty() ? std::string(kSoname) : library_in(dir).string();
    // RTLD_NOW binds every symbol at open, so a broken library fails here; RTLD_LOCAL keeps its
    // symbols from resolving other loaded code.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::unexpected(
            "paddle: the OCR engine is not available: install the Python package `openvino` "
            "(pip install 'deckforge[ocr]') (" +
            loader_message() + ")");
    }
    OpenVinoApi api{};
    std::string missing;
    if (!resolve_api(handle, api, missing)) {
        // The handle is closed here because no OpenVinoLibrary owns it yet.
        dlclose(handle);
        return std::unexpected("paddle: the OCR engine library " + name + " lacks the function " + missing +
                               "; install `openvino` " DECKFORGE_OPENVINO_VERSION
                               ", the version deckforge was built with");
    }
    return OpenVinoLibrary(handle, std::move(name), api);
}

PaddleResult<const OpenVinoRuntime*> OpenVinoRuntime::instance() {
    std::lock_guard lock(runtime_mutex);
    // An existing runtime is returned without touching the library or the core again.
    if (runtime != nullptr) return runtime;
    // The library is kept even if core creation then fails, so a retry reuses it instead of
    // opening it again.
    if (opened_library == nullptr) {
        auto library = OpenVinoLibrary::open(library_dir);
        if (!library) return std::unexpected(PaddleError::unsupported(std::move(library.error())));
        opened_library = new OpenVinoLibrary(std::move(*library));
    }
    ov_core_t* core = nullptr;
    const ov_status_e status = opened_library->api().core_create(&core);
    // On failure `runtime` stays null, so the next call tries core creation again.
    if (status != OK) {
        return std::unexpected(PaddleError::unsupported("paddle: failed to start the OCR engine: " +
                                                        engine_error_text(opened_library->api(), status)));
    }
    runtime = new OpenVinoRuntime(*opened_library, core);
    return runtime;
}

std::string engine_error_text(const OpenVinoApi& api, ov_status_e status) {
    switch (status) {
        // These come from an exception inside the engine, whose text the C
        // API keeps (one slot for the whole process, never cleared).
        case GENERAL_ERROR:
        case NOT_IMPLEMENTED:
        case REQUEST_BUSY:
        case INFER_CANCELLED:
        case UNKNOW_EXCEPTION:
            // The message is copied into the one-line text and then freed through the engine's own
            // free function.
            if (const char* message = api.get_last_err_msg(); message != nullptr) {
                std::string text = one_line(message);
                api.free_string(message);
                // If the cleaned text comes out empty, the generic description of the status is
                // used instead.
                if (!text.empty()) return text;
            }
            break;
        default:
            break;
    }
    const char* info = api.get_error_info(status);
    // A status with no description is shown by its number.
    return info != nullptr ? std::string(info) : "status " + std::to_string(static_cast<int>(status));
}

}  // namespace deckforge::paddle
