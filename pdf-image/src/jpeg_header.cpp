// The JPEG header scan: markers are walked from the start of the file to the
// first start-of-frame segment, whose size and component count are read.
// The decoder checks that size before libjpeg starts; the PDF path checks it
// against the embedding caps and embeds the file as it is. Every read stays
// inside the input, and each step moves forward, so the scan ends.
#include <cstdint>

#include "frames.hpp"

namespace deckforge::image {
namespace {

// SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
bool starts_frame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::uint32_t be16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 8) | bytes[at + 1];
}

}  // namespace

std::optional<JpegHeader> find_jpeg_frame(Bytes bytes) {
    if (bytes.size() < 6 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;  // fill bytes
        if (at == bytes.size()) break;
        const std::uint8_t marker = bytes[at++];
        // Restart markers, SOI and EOI stand alone.
        if (marker >= 0xD0 && marker <= 0xD9) continue;
        if (starts_frame(marker)) {
            // Length, precision, height, width, component count.
            if (bytes.size() - at < 8) return std::nullopt;
            JpegHeader header;
            header.height = be16(bytes, at + 3);
            header.width = be16(bytes, at + 5);
            header.components = bytes[at + 7];
            return header;
        }
        if (bytes.size() - at < 2) return std::nullopt;
        const std::uint32_t length = be16(bytes, at);
        // The length counts its own two bytes; less cannot be a segment.
        if (length < 2) return std::nullopt;
        at += length;
    }
    return std::nullopt;  // no start-of-frame marker
}

std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> bytes) {
    const auto header = find_jpeg_frame(bytes);
    if (!header || header->components == 0) return std::nullopt;
    // One byte a pixel: the file is not decoded, so only the caps can refuse
    // it (2^28 pixels stay inside the memory budget).
    if (!check_decoded_size("jpeg", header->width, header->height, 1, 1, kEmbedLimits)) return std::nullopt;
    return header;
}

}  // namespace deckforge::image
