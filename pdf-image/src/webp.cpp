// WebP through libwebp. A still image decodes straight into the output; an
// animation's first frame is placed on its canvas, the rest of the canvas
// left black. Alpha is dropped as decoded, never blended.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "decoder_support.hpp"
#include "formats.hpp"

namespace deckforge::image {
namespace {

const char* status_text(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "decoding suspended";
    case VP8_STATUS_USER_ABORT: return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    default: return "decoding failed";
    }
}

// libwebp keeps a full ARGB copy while decoding lossless data, so the bound
// counts four samples a pixel whatever the file holds.
std::expected<void, std::string> check_canvas(std::uint64_t width, std::uint64_t height, std::size_t limit) {
    return check_decoded_size("webp", width, height, 4, 1, limit);
}

// Decodes a bitstream into out, whose rows are stride bytes apart and which
// holds size bytes from out on.
std::expected<void, std::string> decode_into(const std::uint8_t* data, std::size_t data_size, std::uint8_t* out,
                                             int stride, std::size_t size) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return codec_failure("webp", "library version mismatch");
    config.output.colorspace = MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = size;
    const VP8StatusCode status = WebPDecode(data, data_size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return codec_failure("webp", status_text(status));
    return {};
}

DecodeResult decode_first_frame(Bytes bytes, std::size_t limit) {
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux) return codec_failure("webp", "invalid or truncated container");
    const std::uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const std::uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    if (auto fits = check_canvas(width, height, limit); !fits) return std::unexpected(std::move(fits.error()));

    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return codec_failure("webp", "no image frames");
    std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(&frame, WebPDemuxReleaseIterator);
    if (frame.width <= 0 || frame.height <= 0 || frame.x_offset < 0 || frame.y_offset < 0 ||
        std::uint64_t(frame.x_offset) + std::uint64_t(frame.width) > width ||
        std::uint64_t(frame.y_offset) + std::uint64_t(frame.height) > height)
        return codec_failure("webp", "frame outside the canvas");

    auto image = allocate_rgb("webp", width, height, limit);
    if (!image) return image;
    const std::size_t start = (std::size_t(frame.y_offset) * width + std::size_t(frame.x_offset)) * 3;
    if (auto done = decode_into(frame.fragment.bytes, frame.fragment.size, image->samples.data() + start,
                                static_cast<int>(width * 3), image->samples.size() - start);
        !done)
        return std::unexpected(std::move(done.error()));
    return image;
}

}  // namespace

DecodeResult decode_webp(Bytes bytes, std::size_t limit) {
    WebPBitstreamFeatures features;
    if (const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK)
        return codec_failure("webp", status_text(status));
    if (features.has_animation) return decode_first_frame(bytes, limit);

    if (auto fits = check_canvas(static_cast<std::uint32_t>(features.width),
                                 static_cast<std::uint32_t>(features.height), limit);
        !fits)
        return std::unexpected(std::move(fits.error()));
    auto image = allocate_rgb("webp", static_cast<std::uint32_t>(features.width),
                              static_cast<std::uint32_t>(features.height), limit);
    if (!image) return image;
    if (auto done = decode_into(bytes.data(), bytes.size(), image->samples.data(), static_cast<int>(image->width * 3),
                                image->samples.size());
        !done)
        return std::unexpected(std::move(done.error()));
    return image;
}

}  // namespace deckforge::image
