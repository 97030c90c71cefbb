#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "file_write.hpp"

namespace deckforge::py {
namespace {

namespace fs = std::filesystem;

class FileWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("deckforge-file-write-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(FileWrite, CreatesAndTruncates) {
    const fs::path path = dir_ / "out.pdf";
    ASSERT_TRUE(write_whole_file(path.string(), std::string(1000, 'x')));
    ASSERT_TRUE(write_whole_file(path.string(), "%PDF"));
    EXPECT_EQ(read(path), "%PDF");
    ASSERT_TRUE(write_whole_file(path.string(), ""));
    EXPECT_EQ(fs::file_size(path), 0U);
}

TEST_F(FileWrite, ReportsTheSystemError) {
    const CoreResult<void> missing = write_whole_file((dir_ / "no-such-dir" / "out.pdf").string(), "x");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), ErrorKind::Io);
    EXPECT_EQ(missing.error().io_kind(), IoKind::NotFound);
    EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));

    const CoreResult<void> directory = write_whole_file(dir_.string(), "x");
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().kind(), ErrorKind::Io);
    EXPECT_EQ(directory.error().io_kind(), IoKind::Other);
    EXPECT_TRUE(fs::is_directory(dir_));
}

// A file-size limit makes the write stop midway, as a full disk would.
TEST_F(FileWrite, RemovesAFileItCreatedWhenTheWriteFails) {
    const fs::path path = dir_ / "partial.pdf";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CoreResult<void> result = write_whole_file(path.string(), std::string(100000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::Io);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileWrite, KeepsAFileThatExistedBefore) {
    // The device accepts the open but fails every write.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const CoreResult<void> result = write_whole_file("/dev/full", "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().io_kind(), IoKind::Other);
    EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
}  // namespace deckforge::py
