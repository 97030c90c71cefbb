// PNG through libpng, to 8-bit grey or RGB with alpha from an alpha channel
// or a tRNS chunk; 16-bit samples are rounded to 8 bits. libpng reports
// errors by longjmp, so the stages that call into it are plain functions
// over a trivially destructible job: nothing with a destructor lives in a
// frame a longjmp can skip.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "decoder_support.hpp"
#include "formats.hpp"

namespace deckforge::image {
namespace {

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    char message[256] = {};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    bool has_trns = false;
    png_size_t row_bytes = 0;
    png_byte channels = 0;
    png_byte output_depth = 0;
    png_color palette[PNG_MAX_PALETTE_LENGTH] = {};
};
static_assert(std::is_trivially_destructible_v<PngJob>);

void on_error(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (length > job->size - job->offset) png_error(png, "unexpected end of file");
    std::memcpy(out, job->data + job->offset, length);
    job->offset += length;
}

// A palette shorter than the bit depth allows is padded with its last entry,
// so an index beyond the palette takes that colour rather than black.
void pad_palette(PngJob* job) {
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(job->png, job->info, &palette, &count) || count <= 0) return;
    const int full = 1 << job->bit_depth;
    if (count >= full || full > PNG_MAX_PALETTE_LENGTH) return;
    // libpng frees its own table when given a new one: copy it out first.
    std::memcpy(job->palette, palette, sizeof(png_color) * static_cast<std::size_t>(count));
    for (int i = count; i < full; ++i) job->palette[i] = job->palette[count - 1];
    png_set_PLTE(job->png, job->info, job->palette, full);
}

// Reads the chunks up to the image data: the size, colour type and any tRNS
// chunk are then known, and nothing of the image's size is allocated yet.
bool read_info(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    // The limits decide what is too large, not libpng's default of a million
    // pixels a side.
    png_set_user_limits(job->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_read_fn(job->png, job, on_read);
    png_read_info(job->png, job->info);
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &job->bit_depth, &job->color_type, nullptr,
                 nullptr, nullptr);
    job->has_trns = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;
    return true;
}

// Sets up the conversion to 8-bit grey or RGB, with alpha where the file has
// any (an alpha channel or a tRNS chunk). libpng allocates its row buffers
// here, so this runs only once the size has passed the limits.
bool set_up_conversion(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    if (job->color_type == PNG_COLOR_TYPE_PALETTE) {
        pad_palette(job);
        png_set_palette_to_rgb(job->png);
    }
    if (job->color_type == PNG_COLOR_TYPE_GRAY && job->bit_depth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    if (job->has_trns) png_set_tRNS_to_alpha(job->png);
    if (job->bit_depth == 16) png_set_scale_16(job->png);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    job->row_bytes = png_get_rowbytes(job->png, job->info);
    job->channels = png_get_channels(job->png, job->info);
    job->output_depth = png_get_bit_depth(job->png, job->info);
    return true;
}

bool read_rows(PngJob* job, png_bytepp rows) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_read_image(job->png, rows);
    return true;
}

// Samples per pixel as decoded before conversion: a palette expands to RGB,
// tRNS adds alpha.
unsigned native_channels(int color_type, bool has_trns) {
    unsigned channels = 0;
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY: channels = 1; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: channels = 3; break;
    }
    return channels + (has_trns ? 1 : 0);
}

}  // namespace

Decoded<Frame> decode_png(Bytes bytes, const DecodeLimits& limits) {
    PngJob job;
    job.data = bytes.data();
    job.size = bytes.size();
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    if (job.png == nullptr) return codec_failure("png", "cannot create decoder");
    job.info = png_create_info_struct(job.png);
    struct Release {
        PngJob& job;
        ~Release() { png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr); }
    } release{job};
    if (job.info == nullptr) return codec_failure("png", "cannot create decoder");

    if (!read_info(&job)) return codec_failure("png", job.message);
    const unsigned bytes_per_sample = job.bit_depth == 16 ? 2 : 1;
    if (auto fits = check_decoded_size("png", job.width, job.height, native_channels(job.color_type, job.has_trns),
                                       bytes_per_sample, limits);
        !fits)
        return std::unexpected(std::move(fits.error()));
    if (!set_up_conversion(&job)) return codec_failure("png", job.message);
    const unsigned channels = job.channels;
    if (channels < 1 || channels > 4 || job.output_depth != 8 || job.row_bytes != std::size_t{job.width} * channels)
        return codec_failure("png", "unexpected row layout after conversion");
    std::vector<std::uint8_t> interleaved(job.row_bytes * job.height);
    std::vector<png_bytep> rows(job.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = interleaved.data() + y * job.row_bytes;
    if (!read_rows(&job, rows.data())) return codec_failure("png", job.message);
    return frame_from_interleaved(job.width, job.height, channels, std::move(interleaved));
}

}  // namespace deckforge::image
