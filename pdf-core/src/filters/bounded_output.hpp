// A byte buffer that refuses to grow past a limit. Capacity is grown by hand
// and clamped to the limit, so a hostile stream cannot make us allocate more
// than the limit even through geometric growth.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace deckforge::pdf::filters {

// The most bytes a decoder may produce and, optionally, a counter of the
// bytes it did produce, runs that fail included, so that a caller can
// account for work that ended in an error.
struct OutputLimit {
    // Implicit: a bare byte count is a limit without a counter.
    OutputLimit(std::uint64_t limit_bytes, std::uint64_t* produced_counter = nullptr)  // NOLINT
        : bytes(limit_bytes), produced(produced_counter) {}
    std::uint64_t bytes;
    std::uint64_t* produced;
};

class BoundedOutput {
public:
    explicit BoundedOutput(OutputLimit limit)
        : limit_(static_cast<std::size_t>(std::min<std::uint64_t>(limit.bytes, std::string().max_size()))),
          produced_(limit.produced) {}
    ~BoundedOutput() { count(); }
    BoundedOutput(const BoundedOutput&) = delete;
    BoundedOutput& operator=(const BoundedOutput&) = delete;

    std::size_t size() const { return bytes_.size(); }

    // Each of these returns false, and changes nothing, when the output would
    // pass the limit.
    [[nodiscard]] bool push(char byte) {
        if (bytes_.size() == bytes_.capacity() && !make_room(1)) return false;
        if (bytes_.size() >= limit_) return false;
        bytes_.push_back(byte);
        return true;
    }
    [[nodiscard]] bool append(std::string_view bytes) {
        if (!make_room(bytes.size())) return false;
        bytes_.append(bytes);
        return true;
    }
    [[nodiscard]] bool append_repeated(char byte, std::size_t count) {
        if (!make_room(count)) return false;
        bytes_.append(count, byte);
        return true;
    }
    // Adds `count` bytes for the caller to fill; null when over the limit.
    [[nodiscard]] char* extend(std::size_t count) {
        if (!make_room(count)) return nullptr;
        const std::size_t old = bytes_.size();
        bytes_.resize(old + count);
        return bytes_.data() + old;
    }

    std::string take() && {
        count();
        return std::move(bytes_);
    }

private:
    // Smallest first allocation; keeps tiny outputs from reallocating per byte.
    static constexpr std::size_t kInitialCapacity = 256;

    bool make_room(std::size_t extra) {
        if (extra > limit_ - bytes_.size()) return false;
        const std::size_t need = bytes_.size() + extra;
        if (need <= bytes_.capacity()) return true;
        std::size_t grown = bytes_.capacity() > limit_ / 2 ? limit_ : bytes_.capacity() * 2;
        grown = std::min(std::max({need, grown, kInitialCapacity}), limit_);
        // A fresh string reserved to the exact size: growing in place may
        // round up past the clamp.
        std::string fresh;
        fresh.reserve(grown);
        fresh.append(bytes_);
        bytes_.swap(fresh);
        return true;
    }

    // Adds what was produced to the counter, once.
    void count() {
        if (produced_ != nullptr) *produced_ += bytes_.size();
        produced_ = nullptr;
    }

    std::string bytes_;
    std::size_t limit_;
    std::uint64_t* produced_;
};

}  // namespace deckforge::pdf::filters
