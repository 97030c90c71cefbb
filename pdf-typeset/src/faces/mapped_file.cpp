/*
 * Maps a font file read-only and private, then returns its bytes as FontBytes that share ownership
 * of a Mapping. The Mapping unmaps the region once the last holder lets go.
 */
#include "faces/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace deckforge::typeset {
namespace {

// Owns one mmap region. Its destructor unmaps it, so a view into the bytes stays valid only while
// some shared_ptr to this object lives.
struct Mapping {
    void* address = nullptr;
    std::size_t length = 0;
    ~Mapping() {
        if (address != nullptr) ::munmap(address, length);
    }
};

}  // namespace

std::optional<FontBytes> map_font_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Directories, devices and zero-length files are refused here, since mmap cannot map a length
    // of 0.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(info.st_size);
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after the descriptor is closed.
    ::close(fd);
    if (address == MAP_FAILED) return std::nullopt;
    auto mapping = std::make_shared<Mapping>();
    mapping->address = address;
    mapping->length = length;
    const std::string_view bytes(static_cast<const char*>(address), length);
    return FontBytes(std::move(mapping), bytes);
}

}  // namespace deckforge::typeset
