// The OCR path: the first frame of any supported format as RGB8.
#include <exception>
#include <new>
#include <string_view>

#include "formats.hpp"
#include "pdf-image/raster.hpp"

namespace deckforge::image {
namespace {

// Gives the prefix for to_rgb8's own size-check message; values outside the enum fall back to
// "image".
std::string_view codec_name(ImageFormat format) {
    switch (format) {
    case ImageFormat::png: return "png";
    case ImageFormat::jpeg: return "jpeg";
    case ImageFormat::gif: return "gif";
    case ImageFormat::webp: return "webp";
    case ImageFormat::tiff: return "tiff";
    case ImageFormat::bmp: return "bmp";
    }
    return "image";
}

Decoded<Frame> decode_first_frame(ImageFormat format, Bytes bytes, const DecodeLimits& limits) {
    switch (format) {
    case ImageFormat::png: return decode_png(bytes, limits);
    case ImageFormat::jpeg: return decode_jpeg(bytes, limits);
    case ImageFormat::gif: {
        // Asking for one frame means decode_gif returns as soon as it has painted that frame, and
        // it fails with no_frames rather than return an empty vector, so front() has an element
        // here.
        auto frames = decode_gif(bytes, limits, 1);
        if (!frames) return std::unexpected(std::move(frames.error()));
        return std::move(frames->front());
    }
    case ImageFormat::webp: return decode_webp(bytes, limits);
    // The OCR path takes every TIFF sample layout, while the PDF path asks for grey_or_rgb only.
    case ImageFormat::tiff: return decode_tiff(bytes, limits, TiffLayouts::any);
    case ImageFormat::bmp: return decode_bmp(bytes, limits);
    }
    return codec_failure("image", "unrecognised image format");
}

// Grey is replicated into the three channels and alpha dropped untouched.
std::expected<RgbImage, std::string> to_rgb8(std::string_view codec, Frame frame, const DecodeLimits& limits) {
    // The check is sized for the RGB output, not the decoded frame: a 1000x1000 grey frame must
    // fit 3,000,000 bytes, since the grey branch below allocates that much.
    if (auto fits = check_decoded_size(codec, frame.width, frame.height, 3, 1, limits); !fits)
        return std::unexpected(std::move(fits.error().message));
    RgbImage image;
    image.width = frame.width;
    image.height = frame.height;
    if (!frame.grey) {
        // An RGB frame already holds width x height x 3 samples in this order, so they move over
        // without a copy.
        image.samples = std::move(frame.samples);
        return image;
    }
    image.samples.resize(frame.samples.size() * 3);
    std::uint8_t* out = image.samples.data();
    for (const std::uint8_t grey : frame.samples) {
        out[0] = out[1] = out[2] = grey;
        out += 3;
    }
    return image;
}

}  // namespace

std::optional<ImageFormat> sniff_image_format(Bytes bytes) {
    switch (sniff_format(bytes)) {
    case SniffedFormat::Png: return ImageFormat::png;
    case SniffedFormat::Jpeg: return ImageFormat::jpeg;
    case SniffedFormat::Tiff: return ImageFormat::tiff;
    case SniffedFormat::Gif: return ImageFormat::gif;
    case SniffedFormat::Bmp: return ImageFormat::bmp;
    case SniffedFormat::Webp: return ImageFormat::webp;
    case SniffedFormat::Unknown: break;
    }
    // BigTIFF, either byte order: libtiff reads it, the PDF path does not.
    if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 43 && bytes[3] == 0) ||
                              (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 43)))
        return ImageFormat::tiff;
    return std::nullopt;
}

std::expected<RgbImage, std::string> decode_rgb8(Bytes bytes, std::size_t memory_limit) {
    const auto format = sniff_image_format(bytes);
    if (!format) return std::unexpected(std::string("unrecognised image format"));
    // Only the memory bound is set, so max_side and max_pixels keep their maximum defaults and
    // never refuse a frame here.
    const DecodeLimits limits{memory_limit};
    // Buffers stay within the limit, but the machine may still refuse them.
    try {
        auto frame = decode_first_frame(*format, bytes, limits);
        // Only the message survives; the Failure category is dropped on this path.
        if (!frame) return std::unexpected(std::move(frame.error().message));
        return to_rgb8(codec_name(*format), std::move(*frame), limits);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    } catch (const std::exception& error) {
        // Any other exception a codec throws becomes its what() text as the error.
        return std::unexpected(std::string(error.what()));
    }
}

}  // namespace deckforge::image
