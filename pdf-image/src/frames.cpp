// Every frame of an image file for the PDF path, with the library's fixed
// failure reasons in place of the codecs' own messages.
#include "frames.hpp"

#include <algorithm>
#include <exception>
#include <new>

#include "tiff_container.hpp"

namespace deckforge::image {
namespace {

using Frames = std::expected<std::vector<Frame>, std::string>;

// The reason a failure of one format's decoder is reported with.
std::string reason(SniffedFormat format, Failure failure) {
    switch (failure) {
    case Failure::zero_size: return "zero-sized image";
    case Failure::dimension_cap: return "image dimension exceeds cap";
    case Failure::pixel_cap: return "image pixel count exceeds cap";
    default: break;
    }
    switch (format) {
    case SniffedFormat::Png: return "PNG decode failed";
    case SniffedFormat::Gif:
        if (failure == Failure::open) return "GIF open failed";
        if (failure == Failure::no_frames) return "no GIF frames";
        return "GIF frame decode failed";
    case SniffedFormat::Tiff:
        if (failure == Failure::open) return "TIFF IFD open failed";
        if (failure == Failure::memory) return "TIFF image too large";
        if (failure == Failure::unsupported) return "unsupported TIFF color type";
        return "TIFF IFD decode failed";
    default: return "decode failed";
    }
}

Frames one_frame(SniffedFormat format, Decoded<Frame> frame) {
    if (!frame) return std::unexpected(reason(format, frame.error().failure));
    std::vector<Frame> frames;
    frames.push_back(std::move(*frame));
    return frames;
}

std::uint64_t frame_bytes(const Frame& frame) {
    return frame.samples.size() + (frame.alpha ? frame.alpha->size() : 0);
}

// Each directory is re-packed, decoded and dropped before the next, so the
// source file, one re-packed copy and the frames so far are all that is
// held at once.
Frames decode_tiff_directories(Bytes bytes, const DecodeLimits& limits) {
    const auto container = TiffContainer::open(bytes);
    if (!container) return std::unexpected(container.error());
    if (container->size() == 0) return std::unexpected(std::string("no TIFF IFDs"));
    std::vector<Frame> frames;
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < container->size(); ++i) {
        DecodeLimits directory = limits;
        directory.memory = static_cast<std::size_t>(
            std::min<std::uint64_t>(limits.memory - std::min<std::uint64_t>(used, limits.memory),
                                    kMaxTiffDirectoryBytes));
        // The declared size meets the limits before the directory's data is
        // copied; the decoder checks the whole sample layout afterwards.
        if (const auto size = container->image_size(i)) {
            if (auto fits = check_decoded_size("tiff", size->width, size->height, 1, 1, directory); !fits)
                return std::unexpected(reason(SniffedFormat::Tiff, fits.error().failure));
        }
        const auto file = container->repack(i);
        if (!file) return std::unexpected(file.error());
        auto frame = decode_tiff(*file, directory, TiffLayouts::grey_or_rgb);
        if (!frame) return std::unexpected(reason(SniffedFormat::Tiff, frame.error().failure));
        used += frame_bytes(*frame);
        frames.push_back(std::move(*frame));
    }
    return frames;
}

Frames decode_by_format(Bytes bytes, SniffedFormat format, const DecodeLimits& limits) {
    switch (format) {
    case SniffedFormat::Png: return one_frame(format, decode_png(bytes, limits));
    case SniffedFormat::Jpeg: return one_frame(format, decode_jpeg(bytes, limits));
    case SniffedFormat::Tiff: return decode_tiff_directories(bytes, limits);
    case SniffedFormat::Gif: {
        auto frames = decode_gif(bytes, limits, SIZE_MAX);
        if (!frames) return std::unexpected(reason(format, frames.error().failure));
        return std::move(*frames);
    }
    case SniffedFormat::Bmp: return one_frame(format, decode_bmp(bytes, limits));
    case SniffedFormat::Webp: return one_frame(format, decode_webp(bytes, limits));
    case SniffedFormat::Unknown: break;
    }
    return std::unexpected(reason(format, Failure::damaged));
}

}  // namespace

Frames decode_frames_within(Bytes bytes, SniffedFormat format, const DecodeLimits& limits) {
    // Buffers stay within the limits, but the machine may still refuse them.
    try {
        return decode_by_format(bytes, format, limits);
    } catch (const std::bad_alloc&) {
        return std::unexpected(reason(format, Failure::memory));
    } catch (const std::exception&) {
        return std::unexpected(reason(format, Failure::damaged));
    }
}

Frames decode_frames(Bytes bytes, SniffedFormat format) { return decode_frames_within(bytes, format, kEmbedLimits); }

}  // namespace deckforge::image
