// Where model files are looked up and how a missing one is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "paddle/model.hpp"
#include "test_environment.hpp"

namespace deckforge::paddle {
namespace {

using testing::ScopedCwd;
using testing::ScopedEnv;
using testing::TempDir;

// The environment variable that models_dir and the loaders read.
constexpr const char* kVariable = "GLYPHFORGE_MODELS";

// Builds the exact message for a missing model. path is whatever path the loader tried, so it is a
// bare file name when the variable is empty, and file defaults to the detection model.
std::string not_found_text(const std::string& path, std::string_view file = kDetModelFile) {
    return "paddle: OCR model " + std::string(file) + " not found at " + path +
           " (No such file or directory). Set `GLYPHFORGE_MODELS` to the dir holding the PP-OCR `*.onnx` files.";
}

// Reduces a result of any plan type to an optional error, so single-plan and family loads can
// share one table and one loop.
template <class T>
std::optional<PaddleError> error_of(const PaddleResult<T>& result) {
    if (result) return std::nullopt;
    return result.error();
}

// Checks the variable's three states. A set value is used as given. An empty value gives an empty
// path. An unset variable gives an absolute fallback ending in "models".
TEST(ModelsDir, FollowsTheVariableAndFallsBackToTheBuildDirectory) {
    {
        ScopedEnv env(kVariable, "/opt/ocr/models");
        EXPECT_EQ(models_dir(), std::filesystem::path("/opt/ocr/models"));
    }
    {
        ScopedEnv env(kVariable, "");
        EXPECT_EQ(models_dir(), std::filesystem::path());
    }
    {
        ScopedEnv env(kVariable, std::nullopt);
        const std::filesystem::path fallback = models_dir();
        EXPECT_TRUE(fallback.is_absolute()) << fallback;
        EXPECT_EQ(fallback.filename(), "models");
    }
}

TEST(LoadPlan, MissingModelNamesTheFileThePathAndTheVariable) {
    TempDir dir;
    ScopedEnv env(kVariable, dir.path().string());
    // Both the single-plan loader and the family loader must report a missing file in the same
    // words.
    const std::pair<std::string_view, std::function<std::optional<PaddleError>()>> loads[] = {
        {kDetModelFile, [] { return error_of(load_plan(kDetModelFile, 64, 64)); }},
        {kRecModelFile, [] { return error_of(load_plan_family(kRecModelFile, 48)); }},
    };
    for (const auto& [file, load] : loads) {
        SCOPED_TRACE(file);
        const std::optional<PaddleError> error = load();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), PaddleErrorKind::Unsupported);
        // The expected path is the directory joined with the file name.
        const std::string expected = not_found_text((dir.path() / file).string(), file);
        EXPECT_EQ(error->text(), expected);
        // display() prefixes the text with the error's kind.
        EXPECT_EQ(error->display(), "unsupported: " + expected);
    }
}

// Neither load keeps any state between the two calls, so the second message naming the second
// directory shows the variable is read again on each load.
TEST(LoadPlan, ReadsTheVariableAtEveryLoad) {
    TempDir first;
    TempDir second;
    ScopedEnv env(kVariable, first.path().string());
    EXPECT_EQ(load_plan(kDetModelFile, 32, 32).error().text(),
              not_found_text((first.path() / "ppocrv5_det.onnx").string()));
    ::setenv(kVariable, second.path().string().c_str(), 1);
    EXPECT_EQ(load_plan(kDetModelFile, 32, 32).error().text(),
              not_found_text((second.path() / "ppocrv5_det.onnx").string()));
}

TEST(LoadPlan, EmptyVariableMeansTheWorkingDirectory) {
    TempDir dir;
    ScopedEnv env(kVariable, "");
    // With an empty variable the bare file name is resolved against the working directory, which
    // ScopedCwd points at the empty temp directory.
    ScopedCwd cwd(dir.path());
    auto missing = load_plan(kDetModelFile, 32, 32);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), not_found_text("ppocrv5_det.onnx"));

    // Once the file is there it is read (and then fails later, as it is no
    // model, or because no engine is installed).
    testing::write_file(dir.path() / "ppocrv5_det.onnx", "not a model");
    auto present = load_plan(kDetModelFile, 32, 32);
    ASSERT_FALSE(present);
    EXPECT_EQ(present.error().text().find("not found"), std::string::npos) << present.error().text();
}

TEST(LoadPlan, UnreadableModelCarriesTheSystemMessage) {
    TempDir dir;
    // A directory with the model's name makes reading it fail with the system's "Is a directory".
    // The message still says "not found at", with that reason in parentheses.
    std::filesystem::create_directory(dir.path() / "ppocrv5_cls.onnx");
    ScopedEnv env(kVariable, dir.path().string());
    // 80 x 160 is the size the engine itself asks for when it loads the classifier.
    auto plan = load_plan(kClsModelFile, 80, 160);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().text(), "paddle: OCR model ppocrv5_cls.onnx not found at " +
                                       (dir.path() / "ppocrv5_cls.onnx").string() +
                                       " (Is a directory). Set `GLYPHFORGE_MODELS` to the dir holding the PP-OCR "
                                       "`*.onnx` files.");
}

TEST(LoadPlan, UnsetVariableLooksInTheBuildDirectory) {
    ScopedEnv env(kVariable, std::nullopt);
    const std::filesystem::path expected = models_dir() / "ppocrv5_det.onnx";
    // If models sit in the fallback directory the load would not fail as not found, so the test is
    // skipped.
    if (std::filesystem::exists(expected)) GTEST_SKIP() << "models were placed in " << models_dir();
    auto plan = load_plan(kDetModelFile, 32, 32);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error().text(), not_found_text(expected.string()));
}

}  // namespace
}  // namespace deckforge::paddle
