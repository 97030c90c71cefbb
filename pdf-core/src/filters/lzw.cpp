// LZW decoding: 9- to 12-bit codes, most significant bit first, with a
// clear-table code (256) and an end-of-data code (257).
//
// Checked:   every code names a table entry that exists (or the one about to
//            be made); a non-empty stream ends with the end-of-data code.
// Tolerated: a table that fills up without a clear code (it stops growing
//            and codes stay 12 bits wide); padding and bytes after the
//            end-of-data code.
// Bounded:   the table at 4096 entries, and the output at the limit, checked
//            before every string is written.
#include <array>
#include <cstdint>

#include "filters/bounded_output.hpp"
#include "filters/decoders.hpp"

namespace deckforge::pdf::filters {
namespace {

constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kEndCode = 257;
constexpr std::uint32_t kFirstFreeCode = 258;
// Twelve-bit codes can name at most this many entries.
constexpr std::uint32_t kTableSize = 4096;
constexpr unsigned kMinCodeWidth = 9;
constexpr unsigned kMaxCodeWidth = 12;

Error corrupt() { return Error::decode("LZWDecode", "corrupt or truncated LZW stream"); }

// A table entry is its prefix entry plus one byte; strings are rebuilt by
// walking prefixes back to a single byte.
struct Entry {
    std::uint16_t prefix = 0;
    std::uint16_t length = 1;
    std::uint8_t last = 0;
    std::uint8_t first = 0;
};

class BitReader {
public:
    explicit BitReader(std::string_view input) : input_(input) {}

    // False when fewer than `width` bits are left.
    bool read(unsigned width, std::uint32_t& code) {
        while (held_bits_ < width) {
            if (position_ == input_.size()) return false;
            held_ = (held_ << 8) | static_cast<unsigned char>(input_[position_++]);
            held_bits_ += 8;
        }
        held_bits_ -= width;
        code = static_cast<std::uint32_t>(held_ >> held_bits_) & ((1u << width) - 1);
        return true;
    }

private:
    std::string_view input_;
    std::size_t position_ = 0;
    std::uint64_t held_ = 0;
    unsigned held_bits_ = 0;
};

// The width of the next code, given the next entry the decoder will make.
// An early change widens one code sooner, matching encoders that switch
// when they make that entry rather than when they first need it.
unsigned code_width(std::uint32_t next_code, bool early_change) {
    const std::uint32_t reach = next_code + (early_change ? 1 : 0);
    if (reach < 512) return kMinCodeWidth;
    if (reach < 1024) return 10;
    if (reach < 2048) return 11;
    return kMaxCodeWidth;
}

}  // namespace

Result<std::string> lzw_decode(std::string_view input, bool early_change, OutputLimit limit) {
    if (input.empty()) return std::string();

    std::array<Entry, kTableSize> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        table[byte] = Entry{0, 1, static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(byte)};
    }
    std::uint32_t next_code = kFirstFreeCode;
    // The previous code, or none right after a clear.
    bool have_previous = false;
    std::uint32_t previous = 0;

    BoundedOutput out(limit);
    BitReader bits(input);

    // Writes the string of entry `code`, last byte first from the end.
    auto write_entry = [&](std::uint32_t code) -> bool {
        const Entry& entry = table[code];
        char* target = out.extend(entry.length);
        if (target == nullptr) return false;
        for (std::size_t i = entry.length; i > 0; --i) {
            target[i - 1] = static_cast<char>(table[code].last);
            code = table[code].prefix;
        }
        return true;
    };

    while (true) {
        std::uint32_t code = 0;
        if (!bits.read(code_width(next_code, early_change), code)) return std::unexpected(corrupt());
        if (code == kEndCode) return std::move(out).take();
        if (code == kClearCode) {
            next_code = kFirstFreeCode;
            have_previous = false;
            continue;
        }
        if (!have_previous) {
            if (code >= 256) return std::unexpected(corrupt());
            if (!write_entry(code)) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
            have_previous = true;
            previous = code;
            continue;
        }

        std::uint8_t first = 0;
        if (code < next_code) {
            first = table[code].first;
            if (!write_entry(code)) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
        } else if (code == next_code && next_code < kTableSize) {
            // The entry being defined by this very code: the previous string
            // followed by its own first byte.
            first = table[previous].first;
            if (!write_entry(previous) || !out.push(static_cast<char>(first))) {
                return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
            }
        } else {
            return std::unexpected(corrupt());
        }

        if (next_code < kTableSize) {
            const Entry& prefix = table[previous];
            table[next_code] = Entry{static_cast<std::uint16_t>(previous), static_cast<std::uint16_t>(prefix.length + 1),
                                     first, prefix.first};
            ++next_code;
        }
        previous = code;
    }
}

}  // namespace deckforge::pdf::filters
