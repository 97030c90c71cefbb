// Little-endian fields of one metafile record, read by offset from the
// record's start. A field that does not lie wholly inside the record reads
// as zero and marks the reader short, so a player reads every field of a
// record first and then checks once whether the record was long enough.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace deckforge::render::metafile {

class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> record) : bytes_(record) {}

    std::size_t size() const { return bytes_.size(); }
    // True once any read fell outside the record.
    bool short_read() const { return short_; }

    std::uint8_t u8(std::size_t at) { return fits(at, 1) ? bytes_[at] : 0; }
    std::uint16_t u16(std::size_t at) {
        if (!fits(at, 2)) return 0;
        return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    std::uint32_t u32(std::size_t at) {
        if (!fits(at, 4)) return 0;
        return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
               (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
    }
    std::int16_t i16(std::size_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::int32_t i32(std::size_t at) { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) { return std::bit_cast<float>(u32(at)); }

    // `count` items of `item_size` bytes from `at`, or an empty span (and a
    // short reader) when they do not all lie inside the record.
    std::span<const std::uint8_t> bytes(std::size_t at, std::size_t count, std::size_t item_size = 1) {
        if (item_size != 0 && count > bytes_.size() / item_size) {
            short_ = true;
            return {};
        }
        if (!fits(at, count * item_size)) return {};
        return bytes_.subspan(at, count * item_size);
    }
    // Whether `count` items of `item_size` bytes fit from `at`, without
    // marking the reader short: for optional parts of a record.
    bool has(std::size_t at, std::size_t count, std::size_t item_size = 1) const {
        return (item_size == 0 || count <= bytes_.size() / item_size) && at <= bytes_.size() &&
               count * item_size <= bytes_.size() - at;
    }

private:
    bool fits(std::size_t at, std::size_t length) {
        if (at <= bytes_.size() && length <= bytes_.size() - at) return true;
        short_ = true;
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    bool short_ = false;
};

// Little-endian values at an offset of a span already known to hold them.
inline std::int16_t le_i16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline std::int32_t le_i32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
}

}  // namespace deckforge::render::metafile
