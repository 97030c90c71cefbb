// Images prepared for embedding in a PDF: JPEG files passed through with
// their header read, every other format decoded (first frame) with its
// transparency kept as an alpha plane.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace deckforge::image {

// Format codes in the order they are tested.
enum class SniffedFormat : std::uint8_t { Png = 0, Jpeg = 1, Tiff = 2, Gif = 3, Bmp = 4, Webp = 5, Unknown = 6 };

SniffedFormat sniff_format(std::span<const std::uint8_t> bytes);

struct JpegHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t components = 0;
};

std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> bytes);

// One decoded frame: 8-bit samples, 1 (grey) or 3 (RGB) per pixel, and an
// optional 8-bit alpha plane.
struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool grey = false;
    std::vector<std::uint8_t> samples;
    std::optional<std::vector<std::uint8_t>> alpha;
};

// Every frame of the file (each GIF frame composed on the logical screen,
// each TIFF directory), or the library's own failure reason ("PNG decode
// failed", "malformed TIFF container", "image dimension exceeds cap", ...).
// Frames are at most 200,000 pixels a side and 2^28 pixels, and all of them
// together at most 512 MiB of samples.
std::expected<std::vector<Frame>, std::string> decode_frames(std::span<const std::uint8_t> bytes, SniffedFormat format);

// The record an exported PDF embeds.
struct ImageRecord {
    std::uint8_t kind = 0;    // 0 JPEG passed through, 1 raw pixels
    std::uint8_t colour = 0;  // JPEG: 1 grey, 4 CMYK, 3 RGB; raw: 1 grey, 0 RGB
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string data;  // the JPEG file, or pixel rows without padding
    // Raw pixels only: one 8-bit opacity per pixel, rows without padding;
    // empty when every pixel is opaque.
    std::string alpha;
};

// Fails with "pdf-typeset: unrecognized image format", "pdf-typeset:
// unparseable JPEG image", "pdf-typeset: image decode failed" or
// "pdf-typeset: image has no frames".
std::expected<ImageRecord, std::string> decode_image(std::span<const std::uint8_t> bytes);

// The record as raw pixels: a JPEG decoded (CMYK made RGB) within the same
// limits as decode_image, a raw record copied. Fails with "pdf-typeset:
// image decode failed".
std::expected<ImageRecord, std::string> raw_pixels(const ImageRecord& record);

// An opaque raw grey or RGB record as a baseline JPEG of `quality`
// (1..100). Fails with "pdf-typeset: image encode failed", also for a
// record with alpha, which a JPEG cannot carry.
std::expected<ImageRecord, std::string> jpeg_encoded(const ImageRecord& raw, int quality);

}  // namespace deckforge::image
