// JPEG through libjpeg(-turbo), to 8-bit grey or RGB (CMYK converted). libjpeg reports errors through a callback
// that must not return, so it longjmps out; the stages that call into the
// library are plain functions over a trivially destructible job.
#include <cstdio>  // jpeglib.h needs FILE and size_t first.

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <type_traits>
#include <vector>

#include "decoder_support.hpp"
#include "formats.hpp"

namespace deckforge::image {
namespace {

// A progressive file may repeat scans without end; real encoders write a
// dozen or so.
constexpr int kMaxScans = 1000;

struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    J_COLOR_SPACE output_space;
    int components;
    bool inverted_cmyk;
};
static_assert(std::is_trivially_destructible_v<JpegJob>);

[[noreturn]] void fail(j_common_ptr cinfo) {
    auto* job = static_cast<JpegJob*>(cinfo->client_data);
    std::longjmp(job->jump, 1);
}

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
    auto* job = static_cast<JpegJob*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, job->message);
    fail(cinfo);
}

// Warnings where libjpeg would pad the image with grey: a file cut short or
// a scan missing data. Those cannot give the whole frame, so they fail.
void on_emit_message(j_common_ptr cinfo, int level) {
    if (level != -1) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) on_error_exit(cinfo);
}

void on_output_message(j_common_ptr) {}

void on_progress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* job = static_cast<JpegJob*>(cinfo->client_data);
        std::snprintf(job->message, sizeof job->message, "too many progressive scans");
        fail(cinfo);
    }
}

bool read_header(JpegJob* job, const std::uint8_t* data, std::size_t size, std::size_t limit) {
    if (setjmp(job->jump)) return false;
    job->cinfo.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = on_error_exit;
    job->errors.emit_message = on_emit_message;
    job->errors.output_message = on_output_message;
    job->cinfo.client_data = job;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.client_data = job;
    // Without backing store, a multi-scan image needing more than this fails
    // instead of allocating it.
    job->cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::size_t>(limit, LONG_MAX));
    job->progress.progress_monitor = on_progress;
    job->cinfo.progress = &job->progress;
    jpeg_mem_src(&job->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job->cinfo, TRUE);
    return true;
}

// Grey and RGB rows are kept; CMYK becomes RGB.
void to_frame_row(const JpegJob* job, const JSAMPLE* in, std::uint8_t* out, JDIMENSION width) {
    switch (job->components) {
    case 1:
    case 3: std::copy_n(in, std::size_t{width} * static_cast<unsigned>(job->components), out); break;
    default:
        // Naive CMYK; Adobe writes the inks inverted.
        for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned k = job->inverted_cmyk ? in[3] : 255u - in[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned ink = job->inverted_cmyk ? in[c] : 255u - in[c];
                out[c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
            }
        }
        break;
    }
}

bool read_pixels(JpegJob* job, std::uint8_t* out, JSAMPLE* scratch) {
    if (setjmp(job->jump)) return false;
    job->cinfo.out_color_space = job->output_space;
    jpeg_start_decompress(&job->cinfo);
    if (job->cinfo.output_components != job->components || job->cinfo.output_width != job->cinfo.image_width ||
        job->cinfo.output_height != job->cinfo.image_height) {
        std::snprintf(job->message, sizeof job->message, "unexpected output layout");
        return false;
    }
    const JDIMENSION width = job->cinfo.output_width;
    while (job->cinfo.output_scanline < job->cinfo.output_height) {
        const JDIMENSION y = job->cinfo.output_scanline;
        JSAMPROW row = scratch;
        if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) {
            std::snprintf(job->message, sizeof job->message, "decoder stalled");
            return false;
        }
        to_frame_row(job, scratch, out + std::size_t{y} * width * (job->components == 1 ? 1 : 3), width);
    }
    return true;
}

}  // namespace

Decoded<Frame> decode_jpeg(Bytes bytes, const DecodeLimits& limits) {
    // The declared size meets the limits before libjpeg is set up, so that an
    // oversized file fails as too large rather than with libjpeg's own
    // dimension message. libjpeg's reading of the header is checked again.
    if (const auto declared = find_jpeg_frame(bytes)) {
        const unsigned channels = declared->components == 1 ? 1 : 3;
        if (auto fits = check_decoded_size("jpeg", declared->width, declared->height, channels, 1, limits); !fits)
            return std::unexpected(std::move(fits.error()));
    }
    JpegJob job{};
    struct Release {
        JpegJob& job;
        ~Release() { jpeg_destroy_decompress(&job.cinfo); }
    } release{job};
    if (!read_header(&job, bytes.data(), bytes.size(), limits.memory)) return codec_failure("jpeg", job.message);

    switch (job.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        job.output_space = JCS_GRAYSCALE;
        job.components = 1;
        break;
    case JCS_RGB:
    case JCS_YCbCr:
        job.output_space = JCS_RGB;
        job.components = 3;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        job.output_space = JCS_CMYK;
        job.components = 4;
        break;
    default: return codec_failure("jpeg", "unsupported colour space");
    }
    job.inverted_cmyk = job.cinfo.saw_Adobe_marker;
    const JDIMENSION width = job.cinfo.image_width;
    const JDIMENSION height = job.cinfo.image_height;
    if (auto fits = check_decoded_size("jpeg", width, height, static_cast<unsigned>(job.components), 1, limits); !fits)
        return std::unexpected(std::move(fits.error()));
    auto frame = allocate_frame("jpeg", width, height, job.components == 1, false, limits);
    if (!frame) return frame;
    std::vector<JSAMPLE> scratch(std::size_t{width} * static_cast<unsigned>(job.components));
    if (!read_pixels(&job, frame->samples.data(), scratch.data())) return codec_failure("jpeg", job.message);
    return frame;
}

}  // namespace deckforge::image
