// Raw grey or RGB pixels to a baseline JPEG through libjpeg(-turbo): how a
// photo drawn in other tones keeps a photo's size in the file. Errors
// longjmp out of the library as in the decoder.
#include <cstdio>  // jpeglib.h needs FILE and size_t first.

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <type_traits>

#include "pdf-image/imagedoc.hpp"

namespace deckforge::image {
namespace {

constexpr const char* kEncodeFailed = "pdf-typeset: image encode failed";

// Everything libjpeg touches lives in this one trivially destructible job, so a longjmp out of
// compress skips no destructor. buffer and size are filled by the memory destination, and the
// buffer is freed with std::free by the caller's guard.
struct EncodeJob {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    unsigned char* buffer;
    unsigned long size;
};
static_assert(std::is_trivially_destructible_v<EncodeJob>);

// libjpeg's error exit must not return; this jumps back to the setjmp in compress, which then
// returns false.
[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
    std::longjmp(static_cast<EncodeJob*>(cinfo->client_data)->jump, 1);
}

// Silences libjpeg's message printing.
void on_output_message(j_common_ptr) {}

// The setjmp sits in this function's own frame, so every library call that can fail is made after
// it. jpeg_set_defaults runs after in_color_space is set because the defaults it picks depend on
// it. Passing TRUE to jpeg_set_quality keeps the quantisation tables within baseline limits.
bool compress(EncodeJob* job, const ImageRecord& raw, int components, int quality) {
    if (setjmp(job->jump)) return false;
    job->cinfo.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = on_error_exit;
    job->errors.output_message = on_output_message;
    jpeg_create_compress(&job->cinfo);
    // on_error_exit finds the jump buffer through client_data.
    job->cinfo.client_data = job;
    jpeg_mem_dest(&job->cinfo, &job->buffer, &job->size);
    job->cinfo.image_width = raw.width;
    job->cinfo.image_height = raw.height;
    job->cinfo.input_components = components;
    job->cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, quality, TRUE);
    jpeg_start_compress(&job->cinfo, TRUE);
    // Bytes per input row. For example, a 100-pixel-wide RGB image gives 300.
    const std::size_t stride = std::size_t{raw.width} * static_cast<unsigned>(components);
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        // libjpeg reads the rows without writing them.
        auto* row = reinterpret_cast<JSAMPROW>(const_cast<char*>(raw.data.data()) + job->cinfo.next_scanline * stride);
        jpeg_write_scanlines(&job->cinfo, &row, 1);
    }
    jpeg_finish_compress(&job->cinfo);
    return true;
}

}  // namespace

// Only accepts a kind 1 record with no alpha, with both sides between 1 and JPEG_MAX_DIMENSION,
// and with at least width × height × components bytes. For example, 100 × 50 RGB needs 15000
// bytes. Colour 1 is encoded as grey and any other colour as RGB. The result is a kind 0 record
// whose colour is 1 or 3, the codes that jpeg_colour gives.
std::expected<ImageRecord, std::string> jpeg_encoded(const ImageRecord& raw, int quality) {
    const int components = raw.colour == 1 ? 1 : 3;
    const std::size_t expected = std::size_t{raw.width} * raw.height * static_cast<unsigned>(components);
    if (raw.kind != 1 || !raw.alpha.empty() || raw.width == 0 || raw.height == 0 || raw.width > JPEG_MAX_DIMENSION ||
        raw.height > JPEG_MAX_DIMENSION || raw.data.size() < expected) {
        return std::unexpected(std::string(kEncodeFailed));
    }
    EncodeJob job{};
    struct Release {
        EncodeJob& job;
        // Runs on every return path, so the library state and any partly written buffer are
        // released on failure as well.
        ~Release() {
            jpeg_destroy_compress(&job.cinfo);
            std::free(job.buffer);
        }
    } release{job};
    // A null buffer after a successful compress means no output was produced, and it is treated as
    // a failure.
    if (!compress(&job, raw, components, quality) || job.buffer == nullptr) {
        return std::unexpected(std::string(kEncodeFailed));
    }
    ImageRecord out;
    out.kind = 0;
    out.colour = static_cast<std::uint8_t>(components);
    out.width = raw.width;
    out.height = raw.height;
    out.data.assign(reinterpret_cast<const char*>(job.buffer), job.size);
    return out;
}

}  // namespace deckforge::image
