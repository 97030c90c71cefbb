#include "file_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace deckforge::py {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the process umask

CoreResult<void> fail(int fd, const std::string& path, bool created, int os_error) {
    ::close(fd);
    if (created) ::unlink(path.c_str());
    return std::unexpected(CoreError::io_from_errno(os_error));
}

}  // namespace

CoreResult<void> write_whole_file(const std::string& path, std::string_view bytes) {
    // Try an exclusive create first so that we know whether the file is ours
    // to remove if the write goes wrong.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    }
    if (fd < 0) return std::unexpected(CoreError::io_from_errno(errno));

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR) continue;
            return fail(fd, path, created, errno);
        }
        written += static_cast<std::size_t>(put);
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0 && errno != EINTR) {
        const int os_error = errno;
        if (created) ::unlink(path.c_str());
        return std::unexpected(CoreError::io_from_errno(os_error));
    }
    return {};
}

}  // namespace deckforge::py
