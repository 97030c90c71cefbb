// WebP through libwebp, to RGB, or RGBA when the file says it has alpha. A
// still image decodes straight into the output; an animation's first frame
// is placed on its canvas, the rest of the canvas left transparent black.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <vector>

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
Decoded<void> check_canvas(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits) {
    return check_decoded_size("webp", width, height, 4, 1, limits);
}

// Decodes a bitstream into out, whose rows are stride bytes apart and which
// holds size bytes from out on.
Decoded<void> decode_into(const std::uint8_t* data, std::size_t data_size, WEBP_CSP_MODE mode, std::uint8_t* out,
                          int stride, std::size_t size) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return codec_failure("webp", "library version mismatch");
    config.output.colorspace = mode;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = stride;
    config.output.u.RGBA.size = size;
    const VP8StatusCode status = WebPDecode(data, data_size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return codec_failure("webp", status_text(status));
    return {};
}

// A canvas of width x height pixels with the bitstream decoded at (left,
// top); the caller has checked that it fits.
Decoded<Frame> decode_onto_canvas(const std::uint8_t* data, std::size_t data_size, std::uint32_t width,
                                  std::uint32_t height, std::uint32_t left, std::uint32_t top, bool alpha) {
    const unsigned channels = alpha ? 4 : 3;
    std::vector<std::uint8_t> canvas(std::size_t{width} * height * channels);
    const std::size_t start = (std::size_t{top} * width + left) * channels;
    if (auto done = decode_into(data, data_size, alpha ? MODE_RGBA : MODE_RGB, canvas.data() + start,
                                static_cast<int>(width * channels), canvas.size() - start);
        !done)
        return std::unexpected(std::move(done.error()));
    return frame_from_interleaved(width, height, channels, std::move(canvas));
}

// The first frame of an animation on its canvas, whose size the caller has
// checked as the file's header declares it.
Decoded<Frame> decode_first_frame(Bytes bytes, bool alpha, std::uint32_t width, std::uint32_t height) {
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux) return codec_failure("webp", "invalid or truncated container");
    if (WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH) != width ||
        WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT) != height)
        return codec_failure("webp", "canvas size differs from the header's");

    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return codec_failure("webp", "no image frames", Failure::no_frames);
    std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(&frame, WebPDemuxReleaseIterator);
    if (frame.width <= 0 || frame.height <= 0 || frame.x_offset < 0 || frame.y_offset < 0 ||
        std::uint64_t(frame.x_offset) + std::uint64_t(frame.width) > width ||
        std::uint64_t(frame.y_offset) + std::uint64_t(frame.height) > height)
        return codec_failure("webp", "frame outside the canvas");
    return decode_onto_canvas(frame.fragment.bytes, frame.fragment.size, width, height,
                              static_cast<std::uint32_t>(frame.x_offset), static_cast<std::uint32_t>(frame.y_offset),
                              alpha);
}

}  // namespace

Decoded<Frame> decode_webp(Bytes bytes, const DecodeLimits& limits) {
    WebPBitstreamFeatures features;
    if (const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features); status != VP8_STATUS_OK)
        return codec_failure("webp", status_text(status));
    // The image's size, or an animation's canvas, as the header declares it:
    // checked before the container is parsed or anything is decoded.
    const auto width = static_cast<std::uint32_t>(features.width);
    const auto height = static_cast<std::uint32_t>(features.height);
    if (auto fits = check_canvas(width, height, limits); !fits) return std::unexpected(std::move(fits.error()));
    const bool alpha = features.has_alpha != 0;
    if (features.has_animation) return decode_first_frame(bytes, alpha, width, height);
    return decode_onto_canvas(bytes.data(), bytes.size(), width, height, 0, 0, alpha);
}

}  // namespace deckforge::image
