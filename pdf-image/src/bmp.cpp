// BMP, decoded here: core (OS/2) and info headers up to V5; 1, 2, 4 and
// 8-bit palettes, 16/24/32-bit colour with or without bit fields, RLE4 and
// RLE8; bottom-up and top-down rows, to RGB. Alpha is ignored.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats.hpp"

namespace deckforge::image {
namespace {

// Offsets such as 10, 14, 18 and 54 below count from the start of the file, so the info header
// begins right after these 14 bytes.
constexpr std::size_t kFileHeader = 14;

// Values of the compression field at offset 30. Only uncompressed, RLE8, RLE4 and the two
// bit-field forms are decoded; JPEG and PNG payloads and any other value are rejected in
// read_header.
enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
};

// Little-endian reads with no bounds check; callers must have checked the size first. Example:
// bytes 36 00 00 00 give 54.
std::uint32_t le16(Bytes bytes, std::size_t at) { return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8); }
std::uint32_t le32(Bytes bytes, std::size_t at) { return le16(bytes, at) | (le16(bytes, at + 2) << 16); }

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// One channel of a bit-field pixel: where it sits and how wide it is.
struct Field {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    unsigned bits = 0;

    // Masks out the channel, shifts it down and hands the value with its bit width to scale_to_8;
    // a zero-width field, from a zero mask, always reads 0.
    std::uint8_t operator()(std::uint32_t pixel) const {
        return bits == 0 ? 0 : scale_to_8((pixel & mask) >> shift, bits);
    }
};

// Example: 0x03E0 gives shift 5 and run 0x1F, and 0x1F & 0x20 is 0, so the field is 5 bits wide. A
// mask of 0x5 gives run 5, and 5 & 6 = 4, so it is rejected.
std::optional<Field> make_field(std::uint32_t mask) {
    if (mask == 0) return Field{};
    const auto shift = static_cast<unsigned>(std::countr_zero(mask));
    const std::uint32_t run = mask >> shift;
    // Only contiguous masks make sense as a channel.
    if ((run & (run + 1)) != 0) return std::nullopt;
    return Field{mask, shift, static_cast<unsigned>(std::popcount(run))};
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool top_down = false;
    unsigned bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t pixel_offset = 0;
    Field red, green, blue;
    bool alpha = false;
    std::vector<Colour> palette;
};

Decoded<Header> read_header(Bytes bytes) {
    // The 26-byte minimum covers every core header field. For longer headers, info_size >= 16 and
    // info_size <= size - 14 together keep the reads up to offset 30 in range, and the >= 20 and
    // >= 36 tests guard the compression and colours-used reads.
    if (bytes.size() < kFileHeader + 12) return codec_failure("bmp", "truncated header");
    Header header;
    header.pixel_offset = le32(bytes, 10);
    const std::uint32_t info_size = le32(bytes, 14);
    // A 12-byte core header has 16-bit unsigned sizes and no compression field, so it stays
    // bottom-up and kRgb.
    const bool core = info_size == 12;
    if (!core && (info_size < 16 || info_size > bytes.size() - kFileHeader))
        return codec_failure("bmp", "unsupported or truncated info header");

    std::uint32_t colours_used = 0;
    if (core) {
        header.width = le16(bytes, 18);
        header.height = le16(bytes, 20);
        header.bits = le16(bytes, 24);
    } else {
        const auto width = static_cast<std::int32_t>(le32(bytes, 18));
        const auto height = static_cast<std::int32_t>(le32(bytes, 22));
        // INT32_MIN is rejected because negating it would overflow; any other negative height
        // marks top-down rows.
        if (width < 0 || height == INT32_MIN) return codec_failure("bmp", "invalid image size");
        header.width = static_cast<std::uint32_t>(width);
        header.top_down = height < 0;
        header.height = static_cast<std::uint32_t>(height < 0 ? -height : height);
        header.bits = le16(bytes, 28);
        if (info_size >= 20) header.compression = le32(bytes, 30);
        if (info_size >= 36) colours_used = le32(bytes, 46);
    }

    std::size_t palette_offset = kFileHeader + info_size;
    switch (header.compression) {
    case kRgb:
        if (header.bits != 1 && header.bits != 2 && header.bits != 4 && header.bits != 8 && header.bits != 16 &&
            header.bits != 24 && header.bits != 32)
            return codec_failure("bmp", "unsupported bit depth " + std::to_string(header.bits));
        break;
    case kRle8:
    case kRle4:
        if (header.bits != (header.compression == kRle8 ? 8u : 4u))
            return codec_failure("bmp", "run-length data with the wrong bit depth");
        break;
    case kBitfields:
    case kAlphaBitfields: {
        if (header.bits != 16 && header.bits != 32) return codec_failure("bmp", "bit fields need 16 or 32-bit pixels");
        // The masks follow a 40-byte header and live inside longer ones.
        const unsigned masks = header.compression == kAlphaBitfields ? 4 : 3;
        // With a 40-byte header the palette follows the masks, so its offset moves past them.
        if (info_size == 40) palette_offset += masks * 4;
        // Needs bytes up to 66 (three masks) or 70 (four masks). The alpha mask read below for a
        // header of 56 or more bytes is also in range, because info_size was checked against the
        // file size.
        if (bytes.size() < kFileHeader + 40 + masks * 4) return codec_failure("bmp", "truncated bit field masks");
        const auto red = make_field(le32(bytes, 54));
        const auto green = make_field(le32(bytes, 58));
        const auto blue = make_field(le32(bytes, 62));
        if (!red || !green || !blue) return codec_failure("bmp", "invalid bit field mask");
        header.red = *red;
        header.green = *green;
        header.blue = *blue;
        // The alpha flag only widens the size check in decode_bmp; alpha samples are never
        // written.
        header.alpha = (masks == 4 || info_size >= 56) && le32(bytes, 66) != 0;
        break;
    }
    case kJpeg:
    case kPng: return codec_failure("bmp", "embedded JPEG or PNG data is not supported");
    default: return codec_failure("bmp", "unsupported compression " + std::to_string(header.compression));
    }
    // Without bit fields, 16-bit pixels are read as 5-5-5 with the top bit unused, and 32-bit
    // pixels as 8-8-8 with the top byte ignored. These masks are contiguous, so make_field returns
    // a value to dereference.
    if (header.compression == kRgb && header.bits == 16) {
        header.red = *make_field(0x7C00);
        header.green = *make_field(0x03E0);
        header.blue = *make_field(0x001F);
    }
    if (header.compression == kRgb && header.bits == 32) {
        header.red = *make_field(0xFF0000);
        header.green = *make_field(0xFF00);
        header.blue = *make_field(0xFF);
    }

    if (header.bits <= 8) {
        // Core palette entries are 3 bytes (blue, green, red) and info entries 4 bytes. The count
        // is 2^bits, cut to colours_used when that is smaller; for example, 8 bits with
        // colours_used 16 gives 16 entries.
        const std::size_t entry = core ? 3 : 4;
        std::size_t count = std::size_t{1} << header.bits;
        if (colours_used != 0 && colours_used < count) count = colours_used;
        // Tolerate a table cut short by the pixel data; missing entries are black.
        std::size_t end = bytes.size();
        // The table ends at the pixel data only when that starts after the table; otherwise it
        // runs to the end of the file.
        if (header.pixel_offset > palette_offset && header.pixel_offset < end) end = header.pixel_offset;
        if (palette_offset < end) count = std::min(count, (end - palette_offset) / entry);
        else count = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = palette_offset + i * entry;
            header.palette.push_back({bytes[at + 2], bytes[at + 1], bytes[at]});
        }
    }
    // Both pixel readers compute bytes.size() - pixel_offset, which must not wrap.
    if (header.pixel_offset > bytes.size()) return codec_failure("bmp", "pixel data past the end of the file");
    return header;
}

// Maps file rows to frame rows and palette indices to colours, for both pixel readers.
class Canvas {
public:
    Canvas(Frame& image, const Header& header) : image_(image), header_(header) {}

    // File rows run bottom-up unless the height was negative.
    std::uint8_t* row(std::uint32_t file_row) {
        // Example: with height 4 and bottom-up rows, file row 0 lands on frame row 3.
        const std::uint32_t y = header_.top_down ? file_row : image_.height - 1 - file_row;
        return image_.samples.data() + std::size_t{y} * image_.width * 3;
    }

    static void put(std::uint8_t* pixel, Colour colour) {
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
    }

    // An index past the read palette, including one cut short, gives black.
    Colour entry(std::uint32_t index) const {
        return index < header_.palette.size() ? header_.palette[index] : Colour{};
    }

private:
    Frame& image_;
    const Header& header_;
};

Decoded<void> read_uncompressed(Bytes bytes, const Header& header, Frame& image) {
    const std::uint64_t row_bits = std::uint64_t{header.width} * header.bits;
    // Rows are padded to 4 bytes. Example: width 3 at 24 bits gives 72 bits, so the stride is 12
    // bytes, and the last row needs only 9.
    const std::uint64_t stride = (row_bits + 31) / 32 * 4;
    // The last row's padding may be missing.
    const std::uint64_t needed = stride * (header.height - 1) + (row_bits + 7) / 8;
    if (bytes.size() - header.pixel_offset < needed) return codec_failure("bmp", "truncated pixel data");

    Canvas canvas(image, header);
    for (std::uint32_t file_row = 0; file_row < header.height; ++file_row) {
        const std::uint8_t* in = bytes.data() + header.pixel_offset + file_row * stride;
        std::uint8_t* out = canvas.row(file_row);
        for (std::uint32_t x = 0; x < header.width; ++x, out += 3) {
            switch (header.bits) {
            case 24: Canvas::put(out, {in[x * 3 + 2], in[x * 3 + 1], in[x * 3]}); break;
            case 16:
            case 32: {
                const std::size_t size = header.bits / 8;
                std::uint32_t pixel = 0;
                // Assembles a 2- or 4-byte little-endian pixel for the bit-field extractors.
                for (std::size_t i = 0; i < size; ++i) pixel |= std::uint32_t{in[x * size + i]} << (8 * i);
                Canvas::put(out, {header.red(pixel), header.green(pixel), header.blue(pixel)});
                break;
            }
            default: {
                // Pixels of 1, 2, 4 or 8 bits are packed most significant first. Example at 4
                // bits: x = 0 uses shift 4 (the high nibble), and x = 1 uses bit 4 and shift 0
                // (the low nibble).
                const std::uint64_t bit = std::uint64_t{x} * header.bits;
                const unsigned shift = 8 - header.bits - static_cast<unsigned>(bit % 8);
                Canvas::put(out, canvas.entry((in[bit / 8] >> shift) & ((1u << header.bits) - 1)));
                break;
            }
            }
        }
    }
    return {};
}

// Reads (count, value) pairs. A nonzero count is a run; after a zero count, value 0 ends the line,
// 1 ends the bitmap, 2 is a delta and 3 or more is a literal.
Decoded<void> read_run_length(Bytes bytes, const Header& header, Frame& image) {
    Canvas canvas(image, header);
    const bool nibbles = header.compression == kRle4;
    std::size_t at = header.pixel_offset;
    std::uint64_t x = 0;
    std::uint64_t row = 0;
    auto draw = [&](std::uint32_t index) {
        // Runs past the right edge are clipped, not wrapped.
        if (x < header.width && row < header.height)
            Canvas::put(canvas.row(static_cast<std::uint32_t>(row)) + x * 3, canvas.entry(index));
        // x advances even for clipped pixels, so an end-of-line escape is still needed to reach
        // the next row.
        ++x;
    };
    // Stops once the rows are filled, at an end-of-bitmap escape, or with a failure on truncated
    // data. Pixels never drawn keep whatever allocate_frame put there.
    while (row < header.height) {
        if (bytes.size() - at < 2) return codec_failure("bmp", "truncated run-length data");
        const std::uint8_t count = bytes[at];
        const std::uint8_t value = bytes[at + 1];
        at += 2;
        if (count > 0) {
            // A run repeats one index, or alternates two nibbles.
            for (unsigned i = 0; i < count; ++i) draw(nibbles ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++row;
            break;
        case 1: return {};
        case 2:
            if (bytes.size() - at < 2) return codec_failure("bmp", "truncated run-length data");
            // A delta moves right by the first byte and down by the second, in file rows. Moves
            // past the edges are only clipped when drawing.
            x += bytes[at];
            row += bytes[at + 1];
            at += 2;
            break;
        default: {
            // Literal pixels, padded to an even number of bytes.
            const std::size_t length = nibbles ? (value + 1u) / 2 : value;
            const std::size_t padded = length + (length % 2);
            if (bytes.size() - at < padded) return codec_failure("bmp", "truncated run-length data");
            for (unsigned i = 0; i < value; ++i)
                draw(nibbles ? (i % 2 == 0 ? bytes[at + i / 2] >> 4 : bytes[at + i / 2] & 0x0F) : bytes[at + i]);
            at += padded;
            break;
        }
        }
    }
    return {};
}

}  // namespace

// Reads the header, checks the decoded size against the limits, allocates an RGB frame, then fills
// it with the run-length or uncompressed reader.
Decoded<Frame> decode_bmp(Bytes bytes, const DecodeLimits& limits) {
    auto header = read_header(bytes);
    if (!header) return std::unexpected(std::move(header.error()));
    // The size check counts four channels for 32-bit or alpha pixels, although the frame itself is
    // allocated as RGB without alpha.
    const unsigned channels = header->bits == 32 || header->alpha ? 4 : 3;
    if (auto fits = check_decoded_size("bmp", header->width, header->height, channels, 1, limits); !fits)
        return std::unexpected(std::move(fits.error()));
    auto image = allocate_frame("bmp", header->width, header->height, false, false, limits);
    if (!image) return image;
    const bool run_length = header->compression == kRle8 || header->compression == kRle4;
    if (auto done = run_length ? read_run_length(bytes, *header, *image) : read_uncompressed(bytes, *header, *image);
        !done)
        return std::unexpected(std::move(done.error()));
    return image;
}

}  // namespace deckforge::image
