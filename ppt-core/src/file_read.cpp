/*
 * Reads a whole file into memory under a byte limit. A small RAII wrapper owns the descriptor and
 * closes it on every return path. Failures to open, stat or read become Io errors from errno, and
 * going over the limit becomes a zip-kind error.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "ppt-core/ppt_core.hpp"

namespace deckforge {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

CoreResult<std::string> read_whole_file(const std::string& path, std::uint64_t max_bytes) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(CoreError::io_from_errno(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::unexpected(CoreError::io_from_errno(errno));
    const auto too_large = [] { return std::unexpected(CoreError::zip("open archive: file exceeds the package size limit")); };

    std::string content;
    // The size is a hint only: the file may change while we read it.
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // Only a regular file with a positive size is rejected up front; pipes and files that
        // report size 0 are still checked while reading.
        if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return too_large();
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            return std::unexpected(CoreError::io_from_errno(errno));
        }
        if (got == 0) break;
        // content.size() never exceeds max_bytes, so the subtraction cannot wrap. With a limit of
        // 100 and 90 bytes already read, a chunk of 20 fails.
        if (static_cast<std::uint64_t>(got) > max_bytes - content.size()) return too_large();
        content.append(chunk, static_cast<std::size_t>(got));
    }
    return content;
}

}  // namespace deckforge
