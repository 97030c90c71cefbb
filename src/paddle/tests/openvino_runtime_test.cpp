// Opening the engine library: from a directory, by soname, and the message
// when it is not there.
#include "openvino_runtime.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_environment.hpp"

namespace deckforge::paddle {
namespace {

constexpr std::string_view kUnavailable =
    "paddle: the OCR engine is not available: install the Python package `openvino` (pip install "
    "'deckforge[ocr]') (";

TEST(OpenVinoLibrary, MissingLibraryNamesThePackageAndTheLoaderError) {
    testing::TempDir empty;
    struct Case {
        const char* name;
        std::filesystem::path dir;
    };
    const Case cases[] = {
        {"directory without the library", empty.path()},
        {"directory that does not exist", empty.path() / "absent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto library = OpenVinoLibrary::open(c.dir);
        ASSERT_FALSE(library);
        EXPECT_TRUE(library.error().starts_with(kUnavailable)) << library.error();
        EXPECT_TRUE(library.error().ends_with(")")) << library.error();
        // The loader's message names the file it was asked for.
        EXPECT_NE(library.error().find((c.dir / DECKFORGE_OPENVINO_C_SONAME).string()), std::string::npos)
            << library.error();
    }
}

TEST(OpenVinoLibrary, TakesAnotherReleasesLibraryFromADirectory) {
    testing::TempDir dir;
    // Not a real library: opening it fails, but the message shows it was the
    // one chosen.
    testing::write_file(dir.path() / "libopenvino_c.so.9999", "not a library");
    auto library = OpenVinoLibrary::open(dir.path());
    ASSERT_FALSE(library);
    EXPECT_NE(library.error().find((dir.path() / "libopenvino_c.so.9999").string()), std::string::npos)
        << library.error();
}

TEST(OpenVinoLibrary, OpensTheWheelsLibraryFromItsDirectoryAndBySoname) {
    const auto libs = testing::openvino_libs_dir();
    if (!libs) GTEST_SKIP() << "DECKFORGE_TEST_OPENVINO_LIBS names no directory";

    auto from_dir = OpenVinoLibrary::open(*libs);
    ASSERT_TRUE(from_dir) << from_dir.error();
    EXPECT_EQ(from_dir->name(), (*libs / DECKFORGE_OPENVINO_C_SONAME).string());
    EXPECT_NE(from_dir->api().core_create, nullptr);
    EXPECT_NE(from_dir->api().free_string, nullptr);

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's dlopen wrapper hides this executable's RUNPATH from the loader";
#endif
    // This executable's RUNPATH holds the same directory, as the installed
    // module's holds the wheel's.
    auto by_soname = OpenVinoLibrary::open({});
    ASSERT_TRUE(by_soname) << by_soname.error();
    EXPECT_EQ(by_soname->name(), DECKFORGE_OPENVINO_C_SONAME);
    EXPECT_EQ(by_soname->api().core_create, from_dir->api().core_create);
}

}  // namespace
}  // namespace deckforge::paddle
