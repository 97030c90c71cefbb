/*
 * Reads the headers of device-independent bitmaps, finds where a packed bitmap's header and colour
 * table end, and wraps header and bits back into a BMP file that the image decoder accepts. JPEG
 * and PNG bitmaps are passed through as their embedded files instead of being wrapped.
 * `average_colour` chains the three steps: it reads the header to refuse large bitmaps, builds the
 * file, decodes it and averages the pixels into one colour for pattern brushes.
 */
#include "metafile/dib.hpp"

#include <algorithm>

#include "metafile/record_reader.hpp"
#include "pdf-image/imagedoc.hpp"

namespace deckforge::render::metafile {
namespace {

// The core header is the only one with 16-bit dimensions; every other accepted size uses 32-bit
// signed ones.
constexpr std::uint32_t core_header = 12;
constexpr std::uint32_t largest_header = 124;  // BITMAPV5HEADER
constexpr std::uint32_t file_header = 14;
// Pattern brushes are 8 x 8 cells in practice; a larger one is not worth
// decoding for its mean colour.
constexpr std::uint64_t largest_pattern_pixels = 256 * 256;
enum Compression : std::uint32_t { BiJpeg = 4, BiPng = 5 };

// Little-endian, as BMP file headers are stored.
void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::optional<DibHeader> read_dib_header(std::span<const std::uint8_t> info) {
    RecordReader reader(info);
    const std::uint32_t size = reader.u32(0);
    DibHeader header;
    // Core header: width and height are unsigned 16-bit fields and rows always run bottom up.
    if (size == core_header) {
        header.width = reader.u16(4);
        header.height = reader.u16(6);
    } else if (size >= 16 && size <= largest_header) {
        const std::int32_t width = reader.i32(4);
        const std::int32_t height = reader.i32(8);
        // A negative height means rows run top down; INT32_MIN is refused because its negation
        // overflows.
        if (width < 0 || height == INT32_MIN) return std::nullopt;
        header.width = static_cast<std::uint32_t>(width);
        header.bottom_up = height > 0;
        header.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        // Headers shorter than 20 bytes carry no compression field, which then stays 0.
        if (size >= 20) header.compression = reader.u32(16);
    } else {
        return std::nullopt;
    }
    // A header whose stated size is larger than the bytes given, or any field read past them,
    // yields nothing.
    if (reader.short_read() || size > info.size()) return std::nullopt;
    return header;
}

std::size_t packed_info_size(std::span<const std::uint8_t> dib) {
    RecordReader reader(dib);
    const std::uint32_t size = reader.u32(0);
    std::uint64_t total = size;
    if (size == core_header) {
        const std::uint16_t bits = reader.u16(10);
        // Core colour tables hold 3-byte entries: 8 bits per pixel gives 256 * 3 = 768, so 780
        // bytes in all.
        if (bits <= 8) total += (std::uint64_t{1} << bits) * 3;
    } else {
        const std::uint16_t bits = reader.u16(14);
        const std::uint32_t compression = reader.u32(16);
        const std::uint32_t used = reader.u32(32);
        // Bit field masks follow a plain info header.
        if (size == 40 && (compression == 3 || compression == 6)) total += compression == 3 ? 12 : 16;
        // A nonzero used-colours count wins even for deep bitmaps: 24 bits with 16 used adds 64
        // bytes.
        if (used != 0) {
            total += std::uint64_t{used} * 4;
        } else if (bits <= 8) {
            total += (std::uint64_t{1} << bits) * 4;
        }
    }
    // Clamped so a lying size or count never points past the packed bitmap.
    return static_cast<std::size_t>(std::min<std::uint64_t>(total, dib.size()));
}

std::string dib_image_file(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                           const DibHeader& header) {
    // These bitmaps hold a whole JPEG or PNG file in their bits, so no header is built.
    if (header.compression == BiJpeg || header.compression == BiPng) {
        return std::string(reinterpret_cast<const char*>(bits.data()), bits.size());
    }
    std::string out = "BM";
    const std::uint64_t total = file_header + info.size() + bits.size();
    // The file size field saturates instead of wrapping when the total passes 32 bits.
    put_u32(out, total > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(total));
    put_u32(out, 0);
    // Pixel data starts right after the 14-byte file header and the info block.
    put_u32(out, static_cast<std::uint32_t>(file_header + info.size()));
    out.append(reinterpret_cast<const char*>(info.data()), info.size());
    out.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    return out;
}

std::optional<typeset::PageRgb> average_colour(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
    const auto header = read_dib_header(info);
    // Checked before decoding: 8 x 8 is 64 pixels and passes, 300 x 300 exceeds the 65536 cap and
    // is refused.
    if (!header || std::uint64_t{header->width} * header->height > largest_pattern_pixels) return std::nullopt;
    const std::string file = dib_image_file(info, bits, *header);
    const auto decoded = image::decode_image(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    // Any result kind other than 1, or an empty image, gives nothing.
    if (!decoded || decoded->kind != 1 || decoded->width == 0 || decoded->height == 0) return std::nullopt;
    // With one channel the same sample feeds all three components.
    const std::size_t channels = decoded->colour == 0 ? 3 : 1;
    const std::size_t pixels = std::size_t{decoded->width} * decoded->height;
    // Too little decoded data for the stated size gives nothing rather than reading past it.
    if (decoded->data.size() < pixels * channels) return std::nullopt;
    double sums[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            sums[c] += static_cast<std::uint8_t>(decoded->data[i * channels + (channels == 3 ? c : 0)]);
        }
    }
    // Each sum is divided by 255 per pixel: two pixels with red 255 and 0 give 255 / 510 = 0.5.
    const double scale = 255.0 * static_cast<double>(pixels);
    return typeset::PageRgb{sums[0] / scale, sums[1] / scale, sums[2] / scale};
}

}  // namespace deckforge::render::metafile
