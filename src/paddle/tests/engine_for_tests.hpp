// Starting the real engine in the tests that need it.
#pragma once

#include <string>

#include "openvino_runtime.hpp"
#include "paddle/ocr_engine.hpp"
#include "test_environment.hpp"

namespace deckforge::paddle::testing {

// Starts the engine, from DECKFORGE_TEST_OPENVINO_LIBS when that is set
// (a sanitizer's dlopen wrapper hides this executable's RUNPATH from the
// loader), else by soname. Returns why it is not available, or "".
inline std::string engine_unavailable_reason() {
#if defined(__SANITIZE_ADDRESS__)
    // The engine's threading library opens a helper with RTLD_DEEPBIND when a
    // model is compiled, and AddressSanitizer ends the process on that.
    return "the engine cannot run under AddressSanitizer";
#endif
    if (auto libs = openvino_libs_dir()) set_openvino_library_dir(*libs);
    auto runtime = OpenVinoRuntime::instance();
    return runtime ? std::string() : runtime.error().text();
}

}  // namespace deckforge::paddle::testing

#define PADDLE_REQUIRE_ENGINE()                                                                      \
    if (const std::string reason = ::deckforge::paddle::testing::engine_unavailable_reason(); \
        !reason.empty())                                                                          \
    GTEST_SKIP() << reason
