// TIFF through libtiff, read from memory, first directory only. Grey, RGB and
// palette images of 1 to 32-bit integer or 16 to 64-bit float samples are
// read sample by sample, keeping grey as grey, an alpha extra sample as
// alpha, and scaling float data from [0, 1]; everything else (CMYK, YCbCr,
// Lab, old-style JPEG, ...) goes through libtiff's RGBA conversion to RGB.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "formats.hpp"
#include "tiff_header.hpp"

namespace deckforge::image {
namespace {

// Directories walked when checking the chain for loops.
constexpr std::size_t kMaxDirectories = 65536;

// libtiff's own allocations (directories, compressed strips) are not decoded
// data; a tiny decode limit still leaves it this much for each.
constexpr std::uint64_t kLibraryAllocationFloor = std::uint64_t{8} << 20;

// The name libtiff puts in front of some messages; dropped from ours.
constexpr char kHandleName[] = "image";

// An in-memory stream over the input for libtiff's callbacks. A seek may leave the offset beyond
// size, and reads then return nothing.
struct TiffSource {
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t offset;
};

// Copies up to length bytes from the current offset and returns how many were copied. It returns 0
// for a non-positive length or at or past the end. For example, size 100, offset 90 and length 20
// give 10.
tmsize_t read_source(thandle_t handle, void* out, tmsize_t length) {
    auto* source = static_cast<TiffSource*>(handle);
    if (length <= 0 || source->offset >= source->size) return 0;
    const std::uint64_t count =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(length), source->size - source->offset);
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

// The handle is opened read-only, so any write is reported as failed.
tmsize_t refuse_write(thandle_t, void*, tmsize_t) { return -1; }

// Resolves SEEK_SET from 0, SEEK_CUR from the current offset and SEEK_END from the size; any other
// whence fails with -1.
toff_t seek_source(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    std::uint64_t base = 0;
    switch (whence) {
    case SEEK_SET: break;
    case SEEK_CUR: base = source->offset; break;
    case SEEK_END: base = source->size; break;
    default: return static_cast<toff_t>(-1);
    }
    // Offsets arrive unsigned; a negative relative seek wraps around.
    const std::uint64_t target = base + offset;
    // A wrapped negative seek lands far above the int64 range and is refused. For example, base 2
    // with a relative −4 gives 2^64−2. Targets past the end are accepted.
    if (target > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<toff_t>(-1);
    source->offset = target;
    return target;
}

int close_source(thandle_t) { return 0; }
toff_t source_size(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }
// Returning 0 tells libtiff the file cannot be mapped, so it reads through read_source.
int no_map(thandle_t, void**, toff_t*) { return 0; }
void no_unmap(thandle_t, void*, toff_t) {}

// The first error libtiff reports for this handle; later ones mostly echo it.
struct TiffMessages {
    // Fixed storage; vsnprintf truncates longer messages.
    char text[256];
    bool seen;
};

// Only the first message is formatted. A leading "image: " (the handle name) is then stripped in
// place, and the memmove includes the terminator. Returning 1 marks the error as handled for this
// handle.
int on_error(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* messages = static_cast<TiffMessages*>(user);
    if (!messages->seen) {
        std::vsnprintf(messages->text, sizeof messages->text, format, args);
        messages->seen = true;
        const std::size_t name = sizeof kHandleName - 1;
        if (std::strncmp(messages->text, kHandleName, name) == 0 && std::strncmp(messages->text + name, ": ", 2) == 0)
            std::memmove(messages->text, messages->text + name + 2, std::strlen(messages->text + name + 2) + 1);
    }
    return 1;
}

// Warnings are discarded.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

// libtiff's first recorded message is preferred over the caller's fallback text; the failure kind
// defaults to damaged.
std::unexpected<DecodeError> tiff_failure(const TiffMessages& messages, const char* fallback,
                                          Failure failure = Failure::damaged) {
    return codec_failure("tiff", messages.seen ? messages.text : fallback, failure);
}

// Only the first image is decoded, but a directory chain that comes back on
// itself marks a damaged file, so it fails. Offsets past the end end the
// walk: libtiff judges the directories it reads itself.
Decoded<void> check_directory_chain(Bytes bytes) {
    // No readable header means nothing to check here; libtiff then reports the problem when it
    // opens the file.
    const auto header = read_tiff_header(bytes);
    if (!header) return {};
    const bool little = header->little;
    // Classic TIFF uses 2-byte counts, 12-byte entries and 4-byte offsets; BigTIFF uses 8, 20 and
    // 8. For example, a classic directory at 8 with 5 entries has its next offset at 8+2+60 = 70.
    const unsigned offset_size = header->bigtiff ? 8 : 4;
    const unsigned count_size = header->bigtiff ? 8 : 2;
    const unsigned entry_size = header->bigtiff ? 20 : 12;
    std::optional<std::uint64_t> next = header->first_directory;
    std::unordered_set<std::uint64_t> seen;
    // The walk ends quietly at offset 0, at an unreadable offset, or after kMaxDirectories
    // directories; only a revisited offset fails.
    while (next && *next != 0 && seen.size() < kMaxDirectories) {
        if (!seen.insert(*next).second) return codec_failure("tiff", "directory chain loops");
        const auto entries = read_tiff_unsigned(bytes, *next, count_size, little);
        // An entry count larger than the whole file cannot be real and ends the walk before the
        // offset arithmetic can grow past the input.
        if (!entries || *entries > bytes.size()) break;
        next = read_tiff_unsigned(bytes, *next + count_size + *entries * entry_size, offset_size, little);
    }
    return {};
}

// The first directory's declared size, held to the limits before libtiff
// reads the directory and sizes its tables from it.
Decoded<void> check_declared_size(Bytes bytes, const DecodeLimits& limits) {
    const auto header = read_tiff_header(bytes);
    if (!header) return {};
    const auto size = tiff_image_size(bytes, *header, header->first_directory);
    if (!size) return {};
    // One byte a pixel: the sample layout is not known yet, so this is the
    // least the image takes; the full check follows once libtiff has read it.
    return check_decoded_size("tiff", size->width, size->height, 1, 1, limits);
}

struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples_per_pixel = 1;
    std::uint16_t bits = 1;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = 0;
    bool separate = false;
    std::uint16_t planes = 1;
    // Filled only for images that are read directly, just before decode_direct runs.
    std::uint64_t row_bytes = 0;  // one row of one plane
};

// Float samples must be 16, 32 or 64 bits and cannot index a palette. Integer samples must be
// unsigned or of unspecified format, 1 to 16 bits at powers of two, or 32 bits when not a palette,
// since a 32-bit colour map could not be indexed.
bool supported_samples(const Layout& layout) {
    if (layout.format == SAMPLEFORMAT_IEEEFP) {
        const bool width = layout.bits == 16 || layout.bits == 32 || layout.bits == 64;
        return width && layout.photometric != PHOTOMETRIC_PALETTE;
    }
    if (layout.format != SAMPLEFORMAT_UINT && layout.format != SAMPLEFORMAT_VOID) return false;
    switch (layout.bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16: return true;
    case 32: return layout.photometric != PHOTOMETRIC_PALETTE;
    default: return false;
    }
}

// Old-style JPEG and unsupported sample formats go through the RGBA path instead. Of the
// photometric kinds, only grey, palette, and RGB with at least three samples are read sample by
// sample.
bool reads_directly(TIFF* tif, const Layout& layout) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_OJPEG || !supported_samples(layout)) return false;
    switch (layout.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE: return true;
    case PHOTOMETRIC_RGB: return layout.samples_per_pixel >= 3;
    default: return false;
    }
}

// Expands an IEEE half. For example, 0x3C00 has exponent 15 and mantissa 0, giving ldexp(1024,
// −10) = 1.0. Exponent 0 is subnormal, mantissa × 2^−24. Exponent 31 is infinity or NaN.
double half_to_double(std::uint16_t half) {
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    double magnitude = 0;
    if (exponent == 0) magnitude = std::ldexp(mantissa, -24);
    else if (exponent == 31) magnitude = mantissa != 0 ? std::nan("") : std::numeric_limits<double>::infinity();
    else magnitude = std::ldexp(mantissa + 1024, exponent - 25);
    return (half & 0x8000) != 0 ? -magnitude : magnitude;
}

// Sample index of a row as stored: integers MSB-first below 8 bits, wider
// samples already in host order (libtiff swaps them).
std::uint32_t integer_sample(const std::uint8_t* row, std::uint64_t index, unsigned bits) {
    // For samples below 8 bits, the sample's bit position picks the byte and the shift. With 4
    // bits, index 3 is bit 12, byte 1, shift 0, so the low nibble. With 2 bits, index 1 is bit 2,
    // shift 4.
    switch (bits) {
    case 8: return row[index];
    case 16: {
        std::uint16_t value;
        std::memcpy(&value, row + index * 2, 2);
        return value;
    }
    case 32: {
        std::uint32_t value;
        std::memcpy(&value, row + index * 4, 4);
        return value;
    }
    default: {
        const std::uint64_t bit = index * bits;
        const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    }
}

std::uint8_t sample_to_8(const Layout& layout, const std::uint8_t* row, std::uint64_t index) {
    // Integer samples are scaled by their bit count; float samples are read at their width, and
    // 64-bit samples take the default branch.
    if (layout.format != SAMPLEFORMAT_IEEEFP) return scale_to_8(integer_sample(row, index, layout.bits), layout.bits);
    switch (layout.bits) {
    case 16: return unit_float_to_8(half_to_double(static_cast<std::uint16_t>(integer_sample(row, index, 16))));
    case 32: {
        float value;
        std::memcpy(&value, row + index * 4, 4);
        return unit_float_to_8(value);
    }
    default: {
        double value;
        std::memcpy(&value, row + index * 8, 8);
        return unit_float_to_8(value);
    }
    }
}

// All planes of the image as stored, plane after plane, row_bytes a row.
Decoded<std::vector<std::uint8_t>> read_samples(TIFF* tif, const Layout& layout, const TiffMessages& messages,
                                                const DecodeLimits& limits) {
    const std::uint64_t plane_bytes = layout.row_bytes * layout.height;
    // Every plane's size is checked against the limits before the buffer for all of them is
    // allocated.
    if (auto fits = check_memory("tiff", plane_bytes, layout.planes, 1, limits); !fits)
        return std::unexpected(std::move(fits.error()));
    std::vector<std::uint8_t> samples(plane_bytes * layout.planes);

    if (!TIFFIsTiled(tif)) {
        // With no RowsPerStrip tag, the whole image is one strip. A zero or oversized value is
        // also treated as one strip.
        std::uint32_t rows_per_strip = layout.height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
        if (rows_per_strip == 0 || rows_per_strip > layout.height) rows_per_strip = layout.height;
        for (std::uint16_t plane = 0; plane < layout.planes; ++plane) {
            for (std::uint32_t y = 0; y < layout.height; y += rows_per_strip) {
                // The last strip may hold fewer rows. For example, height 10 with 4 rows a strip
                // reads strips at y 0, 4 and 8 holding 4, 4 and 2 rows, and each read must return
                // exactly that many bytes.
                const std::uint64_t rows = std::min(rows_per_strip, layout.height - y);
                const auto wanted = static_cast<tmsize_t>(rows * layout.row_bytes);
                std::uint8_t* out = samples.data() + plane * plane_bytes + y * layout.row_bytes;
                if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, plane), out, wanted) != wanted)
                    return tiff_failure(messages, "short strip");
            }
        }
        return samples;
    }

    std::uint32_t tile_width = 0;
    std::uint32_t tile_height = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_height);
    const std::uint64_t tile_row_bytes = TIFFTileRowSize64(tif);
    const std::uint64_t tile_bytes = TIFFTileSize64(tif);
    // Bits per pixel within one plane: one sample when planes are separate, all samples a pixel
    // otherwise.
    const std::uint64_t unit_bits = std::uint64_t{layout.separate ? 1u : layout.samples_per_pixel} * layout.bits;
    // Tiles must start on byte boundaries to be copied bytewise.
    if (tile_width == 0 || tile_height == 0 || tile_row_bytes == 0 || tile_bytes / tile_row_bytes < tile_height ||
        (tile_width * unit_bits) % 8 != 0)
        return codec_failure("tiff", "unsupported tile layout");
    // One tile is decoded at a time into a single reused buffer, which is held to the limits as
    // well.
    if (auto fits = check_memory("tiff", tile_bytes, 1, 1, limits); !fits)
        return std::unexpected(std::move(fits.error()));
    std::vector<std::uint8_t> tile(tile_bytes);
    for (std::uint16_t plane = 0; plane < layout.planes; ++plane) {
        for (std::uint32_t y = 0; y < layout.height; y += tile_height) {
            for (std::uint32_t x = 0; x < layout.width; x += tile_width) {
                if (TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, plane), tile.data(),
                                        static_cast<tmsize_t>(tile_bytes)) != static_cast<tmsize_t>(tile_bytes))
                    return tiff_failure(messages, "short tile");
                // Tiles on the right and bottom edges can reach past the image, so only the part
                // inside the row and inside the image height is copied. For example, width 100
                // with 64-wide 8-bit grey tiles gives a second tile at start 64 copying min(64,
                // 36) = 36 bytes a row.
                const std::uint64_t start = x * unit_bits / 8;
                const std::uint64_t copy = std::min(tile_row_bytes, layout.row_bytes - start);
                const std::uint32_t rows = std::min(tile_height, layout.height - y);
                for (std::uint32_t row = 0; row < rows; ++row)
                    std::memcpy(samples.data() + plane * plane_bytes + (y + row) * layout.row_bytes + start,
                                tile.data() + row * tile_row_bytes, copy);
            }
        }
    }
    return samples;
}

// The channel pointers point into libtiff's own table and stay valid only while the handle is
// open.
struct Colormap {
    const std::uint16_t* channel[3] = {};
    std::size_t entries = 0;
    unsigned bits = 16;  // some writers store 8-bit values in the 16-bit table
};

Decoded<Colormap> read_colormap(TIFF* tif, const Layout& layout) {
    Colormap map;
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return codec_failure("tiff", "palette image without a colour map");
    map.channel[0] = red;
    map.channel[1] = green;
    map.channel[2] = blue;
    // One entry for each possible index: 2^bits, at most 65536, since 32-bit palettes are refused
    // earlier.
    map.entries = std::size_t{1} << layout.bits;
    bool wide = false;
    // If every entry fits in 8 bits, the table is scaled as 8-bit values; one entry above 255
    // makes the whole table 16-bit.
    for (const auto* channel : map.channel)
        wide = wide || std::any_of(channel, channel + map.entries, [](std::uint16_t value) { return value > 255; });
    map.bits = wide ? 16 : 8;
    return map;
}

// Where an alpha extra sample sits among a pixel's samples, and whether the
// colour was stored multiplied by it.
struct AlphaSample {
    unsigned index = 0;
    bool associated = false;
};

// Alpha is recognised only when the first extra sample is an associated or unassociated alpha. It
// then sits right after the colour samples, at index 3 for RGB and 1 for grey; palette images
// never get alpha.
std::optional<AlphaSample> find_alpha(TIFF* tif, const Layout& layout) {
    const unsigned colour = layout.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    if (layout.photometric == PHOTOMETRIC_PALETTE || layout.samples_per_pixel <= colour) return std::nullopt;
    std::uint16_t count = 0;
    const std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || kinds == nullptr)
        return std::nullopt;
    if (kinds[0] != EXTRASAMPLE_ASSOCALPHA && kinds[0] != EXTRASAMPLE_UNASSALPHA) return std::nullopt;
    return AlphaSample{colour, kinds[0] == EXTRASAMPLE_ASSOCALPHA};
}

// Divides premultiplied colour by its alpha, so that the frame holds plain
// colour like every other format's.
void unpremultiply(Frame& frame) {
    // Fully transparent and fully opaque pixels are left alone. Others are rounded and capped at
    // 255. For example, a sample of 64 under alpha 128 gives (16320+64)/128 = 128.
    const std::size_t channels = frame.grey ? 1 : 3;
    for (std::size_t i = 0; i < frame.alpha->size(); ++i) {
        const unsigned alpha = (*frame.alpha)[i];
        if (alpha == 0 || alpha == 255) continue;
        for (std::size_t c = 0; c < channels; ++c) {
            std::uint8_t& sample = frame.samples[i * channels + c];
            sample = static_cast<std::uint8_t>(std::min(255u, (sample * 255u + alpha / 2) / alpha));
        }
    }
}

// A palette expands to RGB through its colour map, RGB is kept, and anything else becomes grey,
// inverted for min-is-white. Alpha, when found, goes into the frame's separate plane.
Decoded<Frame> convert_samples(TIFF* tif, const Layout& layout, const std::vector<std::uint8_t>& samples,
                               const DecodeLimits& limits, TiffLayouts layouts) {
    std::optional<Colormap> colormap;
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        auto map = read_colormap(tif, layout);
        if (!map) return std::unexpected(std::move(map.error()));
        colormap = *map;
    }
    const bool colour = layout.photometric == PHOTOMETRIC_RGB;
    const bool inverted = layout.photometric == PHOTOMETRIC_MINISWHITE;
    const auto alpha = find_alpha(tif, layout);
    auto frame = allocate_frame("tiff", layout.width, layout.height, !colour && !colormap, alpha.has_value(), limits);
    if (!frame) return frame;
    const std::uint64_t plane_bytes = layout.row_bytes * layout.height;
    std::uint8_t* out = frame->samples.data();
    std::size_t pixel = 0;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        // Points into plane 0; for separate planes, channel c is plane_bytes further on.
        const std::uint8_t* row = samples.data() + y * layout.row_bytes;
        for (std::uint32_t x = 0; x < layout.width; ++x, ++pixel) {
            // Index of channel 0 in the row, and how far apart channels are.
            const std::uint64_t first = layout.separate ? x : std::uint64_t{x} * layout.samples_per_pixel;
            const auto sample = [&](unsigned c) {
                return layout.separate ? sample_to_8(layout, row + c * plane_bytes, first)
                                       : sample_to_8(layout, row, first + c);
            };
            if (colormap) {
                // The palette index is read unscaled, so it addresses the colour map directly.
                const std::uint32_t index = integer_sample(row, first, layout.bits);
                for (int c = 0; c < 3; ++c) *out++ = scale_to_8(colormap->channel[c][index], colormap->bits);
            } else if (colour) {
                for (unsigned c = 0; c < 3; ++c) *out++ = sample(c);
            } else {
                const std::uint8_t grey = sample(0);
                *out++ = inverted ? 255 - grey : grey;
            }
            if (alpha) (*frame->alpha)[pixel] = sample(alpha->index);
        }
    }
    // The OCR path drops alpha and has always read colour as stored.
    if (alpha && alpha->associated && layouts == TiffLayouts::grey_or_rgb) unpremultiply(*frame);
    return frame;
}

Decoded<Frame> decode_direct(TIFF* tif, const Layout& layout, const TiffMessages& messages,
                             const DecodeLimits& limits, TiffLayouts layouts) {
    auto samples = read_samples(tif, layout, messages, limits);
    if (!samples) return std::unexpected(std::move(samples.error()));
    return convert_samples(tif, layout, *samples, limits, layouts);
}

// The raster holds 4 bytes a pixel, so the size is checked with 4 channels before anything is
// allocated. The raster is read top-left first, and the RGBA alpha is discarded, leaving an RGB
// frame without alpha.
Decoded<Frame> decode_through_rgba(TIFF* tif, const Layout& layout, const TiffMessages& messages,
                                   const DecodeLimits& limits) {
    char reason[1024] = {};
    // On refusal, libtiff's reason fills the buffer and becomes the message.
    if (!TIFFRGBAImageOK(tif, reason)) return codec_failure("tiff", reason);
    if (auto fits = check_decoded_size("tiff", layout.width, layout.height, 4, 1, limits); !fits)
        return std::unexpected(std::move(fits.error()));
    auto frame = allocate_frame("tiff", layout.width, layout.height, false, false, limits);
    if (!frame) return frame;
    std::vector<std::uint32_t> raster(std::size_t{layout.width} * layout.height);
    if (!TIFFReadRGBAImageOriented(tif, layout.width, layout.height, raster.data(), ORIENTATION_TOPLEFT, 1))
        return tiff_failure(messages, "cannot convert image");
    std::uint8_t* out = frame->samples.data();
    for (const std::uint32_t pixel : raster) {
        *out++ = static_cast<std::uint8_t>(TIFFGetR(pixel));
        *out++ = static_cast<std::uint8_t>(TIFFGetG(pixel));
        *out++ = static_cast<std::uint8_t>(TIFFGetB(pixel));
    }
    return frame;
}

// Grey, grey with alpha, RGB or RGBA of 8 or 16-bit integers, read directly.
bool plain_grey_or_rgb(TIFF* tif, const Layout& layout) {
    if (layout.format != SAMPLEFORMAT_UINT && layout.format != SAMPLEFORMAT_VOID) return false;
    if (layout.bits != 8 && layout.bits != 16) return false;
    const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
    const bool rgb = layout.photometric == PHOTOMETRIC_RGB;
    // Grey allows one sample plus one extra; RGB allows three plus one; any other photometric is
    // refused.
    if (grey ? layout.samples_per_pixel > 2 : !rgb || layout.samples_per_pixel > 4) return false;
    return reads_directly(tif, layout);
}

}  // namespace

// The steps run in this order: the directory chain is checked for loops, the declared size meets
// the limits, libtiff opens the file under an allocation cap, and the tags are read and checked in
// full. The layout then picks either the direct path or the RGBA conversion. In grey_or_rgb mode,
// layouts outside plain grey or RGB fail as unsupported.
Decoded<Frame> decode_tiff(Bytes bytes, const DecodeLimits& limits, TiffLayouts layouts) {
    if (auto chain = check_directory_chain(bytes); !chain) return std::unexpected(std::move(chain.error()));
    if (auto fits = check_declared_size(bytes, limits); !fits) return std::unexpected(std::move(fits.error()));

    TiffSource source{bytes.data(), bytes.size(), 0};
    TiffMessages messages{};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return codec_failure("tiff", "out of memory");
    TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, nullptr);
    // libtiff's single-allocation cap is the decode memory limit but never below the 8 MiB floor,
    // and it is clamped to what tmsize_t can hold.
    const std::uint64_t library_limit = std::max<std::uint64_t>(limits.memory, kLibraryAllocationFloor);
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options, static_cast<tmsize_t>(std::min<std::uint64_t>(library_limit, std::numeric_limits<tmsize_t>::max())));
    // "m": read through the callbacks, never map.
    TiffHandle tif(TIFFClientOpenExt(kHandleName, "rm", &source, read_source, refuse_write, seek_source, close_source,
                                     source_size, no_map, no_unmap, options));
    TIFFOpenOptionsFree(options);
    // A failure to open is reported as Failure::open, unlike the later failures, which are damaged
    // by default.
    if (!tif) return tiff_failure(messages, "cannot read header", Failure::open);

    Layout layout;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &layout.width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &layout.height))
        return codec_failure("tiff", "missing image size");
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &layout.samples_per_pixel);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    // A missing photometric tag becomes 0xFFFF, which matches no direct case, so such a file goes
    // through TIFFRGBAImageOK.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &layout.photometric)) layout.photometric = 0xFFFF;
    if (layout.samples_per_pixel == 0 || layout.bits == 0) return codec_failure("tiff", "missing sample layout");
    layout.separate = planar == PLANARCONFIG_SEPARATE && layout.samples_per_pixel > 1;
    layout.planes = layout.separate ? layout.samples_per_pixel : 1;
    // Bytes per sample are rounded up: 1-bit samples count as 1 byte and 12-bit samples as 2.
    if (auto fits = check_decoded_size("tiff", layout.width, layout.height, layout.samples_per_pixel,
                                       (layout.bits + 7u) / 8u, limits);
        !fits)
        return std::unexpected(std::move(fits.error()));

    if (layouts == TiffLayouts::grey_or_rgb && !plain_grey_or_rgb(tif.get(), layout))
        return codec_failure("tiff", "unsupported TIFF color type", Failure::unsupported);
    if (!reads_directly(tif.get(), layout)) return decode_through_rgba(tif.get(), layout, messages, limits);
    const std::uint64_t unit = layout.separate ? 1 : layout.samples_per_pixel;
    // Rows are padded to whole bytes. For example, a 10-pixel 1-bit grey row takes (10+7)/8 = 2
    // bytes.
    layout.row_bytes = (std::uint64_t{layout.width} * unit * layout.bits + 7) / 8;
    // The direct readers assume libtiff's row size matches this computed one; any other layout is
    // refused.
    if (layout.row_bytes != TIFFScanlineSize64(tif.get())) return codec_failure("tiff", "unsupported sample layout");
    return decode_direct(tif.get(), layout, messages, limits, layouts);
}

}  // namespace deckforge::image
