// Images for embedding: JPEG passed through after a header scan, everything
// else decoded to its first frame with its alpha kept beside the colours.
#include <algorithm>
#include <exception>
#include <new>

#include "frames.hpp"

namespace deckforge::image {
namespace {

// The fixed messages returned in the error side of every result in this file; callers see these
// strings rather than the codec's own reasons.
constexpr const char* kUnrecognized = "pdf-typeset: unrecognized image format";
constexpr const char* kBadJpeg = "pdf-typeset: unparseable JPEG image";
constexpr const char* kDecodeFailed = "pdf-typeset: image decode failed";
constexpr const char* kNoFrames = "pdf-typeset: image has no frames";

// Maps the component count read from the JPEG header to the record's colour code: 1 and 4 pass
// through unchanged, and every other count, including 3 and also 0 or 2, becomes 3.
std::uint8_t jpeg_colour(std::uint8_t components) {
    switch (components) {
    case 1: return 1;
    case 4: return 4;
    default: return 3;
    }
}

// Builds a kind 1 record from a decoded frame. Colour is 1 for grey and 0 otherwise, which differs
// from the codes used for kind 0. The samples are copied as they are.
ImageRecord raw_record(const Frame& frame) {
    ImageRecord record;
    record.kind = 1;
    record.colour = frame.grey ? 1 : 0;
    record.width = frame.width;
    record.height = frame.height;
    record.data.assign(frame.samples.begin(), frame.samples.end());
    // An alpha plane that is opaque everywhere changes nothing on the page.
    if (frame.alpha && std::ranges::any_of(*frame.alpha, [](std::uint8_t a) { return a != 255; })) {
        record.alpha.assign(frame.alpha->begin(), frame.alpha->end());
    }
    return record;
}

}  // namespace

// JPEG input is never decoded here: only its header is read, and the whole file becomes the
// record's data. Every other recognised format is decoded under the given limits, and only its
// first frame is kept.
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
    // Copying the frame's samples and alpha into the record can run out of memory; that is
    // reported as a decode failure instead of escaping.
    try {
        return raw_record(frames->front());
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kDecodeFailed));
    }
}

std::expected<ImageRecord, std::string> decode_image(Bytes bytes) { return decode_image_within(bytes, kEmbedLimits); }

// Records that are not kind 0 come back as a copy unchanged. Kind 0 data is decoded as JPEG
// without sniffing, under kEmbedLimits, and a failure to allocate, including while copying the
// record, becomes a decode failure.
std::expected<ImageRecord, std::string> raw_pixels(const ImageRecord& record) {
    try {
        if (record.kind != 0) return record;
        // A byte view over the record's own storage; the record must stay alive until the decode
        // returns.
        const Bytes bytes(reinterpret_cast<const std::uint8_t*>(record.data.data()), record.data.size());
        const auto frames = decode_frames_within(bytes, SniffedFormat::Jpeg, kEmbedLimits);
        if (!frames || frames->empty()) return std::unexpected(std::string(kDecodeFailed));
        return raw_record(frames->front());
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string(kDecodeFailed));
    }
}

}  // namespace deckforge::image
