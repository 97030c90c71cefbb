// Helpers for the tests that touch the environment, the file system or the
// real engine.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace deckforge::paddle::testing {

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A fresh directory, removed with its contents at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "paddle-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Changes the working directory for one scope.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;
    ~ScopedCwd() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A directory named by an environment variable, when it is set, not empty
// and exists.
inline std::optional<std::filesystem::path> directory_from(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0' || !std::filesystem::is_directory(value)) return std::nullopt;
    return std::filesystem::path(value);
}

// The directory with ppocrv5_det.onnx, ppocrv5_cls.onnx and ppocrv5_rec.onnx.
inline std::optional<std::filesystem::path> test_models_dir() { return directory_from("DECKFORGE_TEST_MODELS"); }

// The directory holding the engine's libraries (the openvino wheel's libs).
inline std::optional<std::filesystem::path> openvino_libs_dir() {
    return directory_from("DECKFORGE_TEST_OPENVINO_LIBS");
}

}  // namespace deckforge::paddle::testing

#define PADDLE_REQUIRE_TEST_MODELS(dir)                                                      \
    const auto dir##_found = ::deckforge::paddle::testing::test_models_dir();                \
    if (!dir##_found) GTEST_SKIP() << "DECKFORGE_TEST_MODELS names no directory of models"; \
    const std::filesystem::path& dir = *dir##_found
