/*
 * Locates and compiles the OCR model files. A named ONNX file is read from the models directory,
 * which is an environment variable or else a build-time default. The shared engine runtime is then
 * started, and the file is compiled into either a fixed-size plan or a width-flexible plan family.
 * A missing file becomes an unsupported error that names the path and the variable to set, raised
 * before the engine is started.
 */
#include "paddle/model.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <expected>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "openvino_plan.hpp"
#include "openvino_runtime.hpp"

#ifndef DECKFORGE_PADDLE_DEFAULT_MODELS_DIR
#error "DECKFORGE_PADDLE_DEFAULT_MODELS_DIR must give the build-time models directory (set by the build)"
#endif

namespace deckforge::paddle {
namespace {

std::string os_message(int error) { return std::generic_category().message(error); }

// The whole file, or the operating system's message.
std::expected<std::vector<char>, std::string> read_file(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of any child process started while the file is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_message(errno));
    std::vector<char> bytes;
    struct stat status {};
    // The size from fstat only presizes the buffer; reading continues to end of file, so a file
    // that reports size zero is still read whole.
    if (::fstat(fd, &status) == 0 && status.st_size > 0) bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[1 << 16];
    while (true) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count == 0) break;
        if (count < 0) {
            // A read interrupted by a signal is retried rather than reported as a failure.
            if (errno == EINTR) continue;
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(fd);
            return std::unexpected(os_message(error));
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    ::close(fd);
    return bytes;
}

// The bytes of `file` in models_dir().
PaddleResult<std::vector<char>> read_model(std::string_view file) {
    // The file name is appended to the directory as given.
    const std::filesystem::path path = models_dir() / file;
    auto bytes = read_file(path);
    if (!bytes) {
        return std::unexpected(PaddleError::unsupported(
            "paddle: OCR model " + std::string(file) + " not found at " + path.string() + " (" + bytes.error() +
            "). Set `" + std::string(kModelsDirVariable) + "` to the dir holding the PP-OCR `*.onnx` files."));
    }
    return std::move(*bytes);
}

// Reads `file`, starts the engine (only once the file is there) and hands
// both to `compile`.
template <class Compile>
auto compiled_from(std::string_view file, Compile compile)
    -> decltype(compile(std::declval<const OpenVinoRuntime&>(), std::span<const char>())) {
    // The file is read before the engine starts, so a missing model fails without loading the
    // engine library.
    auto bytes = read_model(file);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    auto runtime = OpenVinoRuntime::instance();
    if (!runtime) return std::unexpected(std::move(runtime.error()));
    return compile(**runtime, *bytes);
}

}  // namespace

std::filesystem::path models_dir() {
    // A set environment variable always takes precedence over the build-time directory.
    if (const char* value = std::getenv(std::string(kModelsDirVariable).c_str()); value != nullptr) return value;
    return DECKFORGE_PADDLE_DEFAULT_MODELS_DIR;
}

// The lambda only adapts compile_onnx_plan to the runtime and bytes that compiled_from supplies;
// errors from either earlier step pass through unchanged.
PaddleResult<SharedPlan> load_plan(std::string_view file, std::uint32_t height, std::uint32_t width, PlanUse use) {
    return compiled_from(file, [&](const OpenVinoRuntime& runtime, std::span<const char> bytes) {
        return compile_onnx_plan(runtime, bytes, height, width, use);
    });
}

PaddleResult<SharedPlanFamily> load_plan_family(std::string_view file, std::uint32_t height, PlanUse use) {
    return compiled_from(file, [&](const OpenVinoRuntime& runtime, std::span<const char> bytes) {
        return compile_onnx_plan_family(runtime, bytes, height, use);
    });
}

}  // namespace deckforge::paddle
