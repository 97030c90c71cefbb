// Images for embedding: JPEG passed through after a header scan, everything
// else decoded to its first frame with transparency flattened onto white.
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "frames.hpp"

namespace deckforge::image {
namespace {

constexpr const char* kUnrecognized = "pdf-typeset: unrecognized image format";
constexpr const char* kBadJpeg = "pdf-typeset: unparseable JPEG image";
constexpr const char* kDecodeFailed = "pdf-typeset: image decode failed";
constexpr const char* kNoFrames = "pdf-typeset: image has no frames";

std::uint8_t jpeg_colour(std::uint8_t components) {
    switch (components) {
    case 1: return 1;
    case 4: return 4;
    default: return 3;
    }
}

// s x a/255 + (1 - a/255) x 255 for every sample s and alpha a, rounded half
// away from zero: the sample composited onto white.
std::vector<std::uint8_t> white_composite_table() {
    std::vector<std::uint8_t> table(256 * 256);
    for (unsigned alpha = 0; alpha < 256; ++alpha) {
        const double opacity = alpha / 255.0;
        for (unsigned sample = 0; sample < 256; ++sample) {
            const double value = std::round(sample * opacity + (1.0 - opacity) * 255.0);
            table[alpha * 256 + sample] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
        }
    }
    return table;
}

ImageRecord raw_record(const Frame& frame) {
    ImageRecord record;
    record.kind = 1;
    record.colour = frame.grey ? 1 : 0;
    record.width = frame.width;
    record.height = frame.height;
    record.data.assign(frame.samples.begin(), frame.samples.end());
    if (!frame.alpha) return record;
    const std::vector<std::uint8_t> table = white_composite_table();
    const std::size_t channels = frame.grey ? 1 : 3;
    for (std::size_t i = 0; i < record.data.size(); ++i) {
        const std::uint8_t sample = static_cast<std::uint8_t>(record.data[i]);
        record.data[i] = static_cast<char>(table[(*frame.alpha)[i / channels] * 256u + sample]);
    }
    return record;
}

}  // namespace

std::expected<ImageRecord, std::string> decode_image_within(Bytes bytes, const DecodeLimits& limits) {
    const SniffedFormat format = sniff_format(bytes);
    if (format == SniffedFormat::Unknown) return std::unexpected(std::string(kUnrecognized));
    if (format == SniffedFormat::Jpeg) {
        const auto header = read_jpeg_header(bytes);
        if (!header) return std::unexpected(std::string(kBadJpeg));
        ImageRecord record;
        record.kind = 0;
        record.colour = jpeg_colour(header->components);
        record.width = header->width;
        record.height = header->height;
        record.data.assign(bytes.begin(), bytes.end());
        return record;
    }
    const auto frames = decode_frames_within(bytes, format, limits);
    if (!frames) return std::unexpected(std::string(kDecodeFailed));
    if (frames->empty()) return std::unexpected(std::string(kNoFrames));
    try {
        return raw_record(frames->front());
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kDecodeFailed));
    }
}

std::expected<ImageRecord, std::string> decode_image(Bytes bytes) { return decode_image_within(bytes, kEmbedLimits); }

}  // namespace deckforge::image
