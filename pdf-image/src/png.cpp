// PNG through libpng. libpng reports errors by longjmp, so the two stages that
// call into it are plain functions over a trivially destructible job: nothing
// with a destructor lives in a frame a longjmp can skip.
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

// Reads the header and sets up the conversion to 8-bit RGB.
bool read_header(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) return false;
    // The memory limit decides what is too large, not libpng's default of a
    // million pixels a side.
    png_set_user_limits(job->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_read_fn(job->png, job, on_read);
    png_read_info(job->png, job->info);
    png_get_IHDR(job->png, job->info, &job->width, &job->height, &job->bit_depth, &job->color_type, nullptr,
                 nullptr, nullptr);
    job->has_trns = png_get_valid(job->png, job->info, PNG_INFO_tRNS) != 0;

    if (job->color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job->png);
    if (job->color_type == PNG_COLOR_TYPE_GRAY && job->bit_depth < 8) png_set_expand_gray_1_2_4_to_8(job->png);
    if (job->bit_depth == 16) png_set_scale_16(job->png);
    // Also removes the alpha a palette's tRNS chunk expands into.
    png_set_strip_alpha(job->png);
    if ((job->color_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(job->png);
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

DecodeResult decode_png(Bytes bytes, std::size_t limit) {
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

    if (!read_header(&job)) return codec_failure("png", job.message);
    const unsigned bytes_per_sample = job.bit_depth == 16 ? 2 : 1;
    if (auto fits = check_decoded_size("png", job.width, job.height, native_channels(job.color_type, job.has_trns),
                                       bytes_per_sample, limit);
        !fits)
        return std::unexpected(std::move(fits.error()));
    auto image = allocate_rgb("png", job.width, job.height, limit);
    if (!image) return image;
    if (job.channels != 3 || job.output_depth != 8 || job.row_bytes != std::size_t{job.width} * 3)
        return codec_failure("png", "unexpected row layout after conversion");

    std::vector<png_bytep> rows(job.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = image->samples.data() + y * job.row_bytes;
    if (!read_rows(&job, rows.data())) return codec_failure("png", job.message);
    return image;
}

}  // namespace deckforge::image
