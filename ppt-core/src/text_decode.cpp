#include "text_decode.hpp"

#include <cstdint>
#include <cstring>

namespace deckforge {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Length of the well-formed sequence starting at `at`, or 0 when it is
// ill-formed; `consumed` then says how many bytes form its maximal subpart.
std::size_t sequence_length(std::string_view s, std::size_t at, std::size_t& consumed) {
    const auto lead = static_cast<unsigned char>(s[at]);
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (in_range(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3, low = 0xA0;
    } else if (lead == 0xED) {
        length = 3, high = 0x9F;
    } else if (in_range(lead, 0xE1, 0xEF)) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4, low = 0x90;
    } else if (lead == 0xF4) {
        length = 4, high = 0x8F;
    } else if (in_range(lead, 0xF1, 0xF3)) {
        length = 4;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size()) return 0;
        const auto byte = static_cast<unsigned char>(s[at + i]);
        const bool ok = i == 1 ? in_range(byte, low, high) : in_range(byte, 0x80, 0xBF);
        if (!ok) return 0;
        consumed = i + 1;
    }
    return length;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Skip ASCII sixteen bytes at a time: most of a part is markup.
        while (at + 16 <= bytes.size()) {
            std::uint64_t first = 0;
            std::uint64_t second = 0;
            std::memcpy(&first, bytes.data() + at, 8);
            std::memcpy(&second, bytes.data() + at + 8, 8);
            if (((first | second) & 0x8080808080808080ULL) != 0) break;
            at += 16;
        }
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
        if (at >= bytes.size()) break;
        std::size_t consumed = 0;
        const std::size_t length = sequence_length(bytes, at, consumed);
        if (length == 0) return at;
        at += length;
    }
    return bytes.size();
}

PartText PartText::decode(std::string_view bytes) {
    PartText text;
    std::size_t at = valid_utf8_prefix(bytes);
    if (at == bytes.size()) {
        text.borrowed_ = bytes;
        return text;
    }
    text.owned_ = true;
    text.storage_.reserve(bytes.size() + 16);
    text.storage_.append(bytes.substr(0, at));
    while (at < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t length = sequence_length(bytes, at, consumed);
        if (length == 0) {
            text.storage_.append(kReplacement);
            at += consumed;
        } else {
            text.storage_.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

}  // namespace deckforge
