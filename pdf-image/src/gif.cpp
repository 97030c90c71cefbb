// GIF through giflib: the first frame, placed on the logical screen. Screen
// pixels the frame does not cover stay black; transparency is ignored, so a
// transparent index shows its palette colour.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder_support.hpp"
#include "formats.hpp"

namespace deckforge::image {
namespace {

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

int read_source(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                                    source->size - source->offset);
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
    return static_cast<int>(count);
}

struct CloseGif {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, CloseGif>;

std::unexpected<std::string> gif_failure(int code) {
    const char* text = GifErrorString(code);
    return codec_failure("gif", text != nullptr ? text : "decoding failed");
}

// Skips extension blocks until the first image descriptor has been read.
std::expected<void, std::string> seek_first_frame(GifFileType* gif) {
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return gif_failure(gif->Error);
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_failure(gif->Error);
            return {};
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif_failure(gif->Error);
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif_failure(gif->Error);
            break;
        }
        case TERMINATE_RECORD_TYPE: return codec_failure("gif", "no image frames");
        default: return codec_failure("gif", "unexpected record");
        }
    }
}

// Frame rows in the order an interlaced frame stores them.
std::vector<std::uint32_t> row_order(std::uint32_t height, bool interlaced) {
    std::vector<std::uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    constexpr std::uint32_t kStart[4] = {0, 4, 2, 1};
    constexpr std::uint32_t kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::uint32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
    return rows;
}

}  // namespace

DecodeResult decode_gif(Bytes bytes, std::size_t limit) {
    GifSource source{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifHandle gif(DGifOpen(&source, read_source, &error));
    if (!gif) return gif_failure(error);

    const auto screen_width = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
    const auto screen_height = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
    // Sized as decoded RGBA, before the first frame's data is read.
    if (auto fits = check_decoded_size("gif", screen_width, screen_height, 4, 1, limit); !fits)
        return std::unexpected(std::move(fits.error()));
    if (auto found = seek_first_frame(gif.get()); !found) return std::unexpected(std::move(found.error()));

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (palette == nullptr || palette->Colors == nullptr) return codec_failure("gif", "no colour table");
    auto image = allocate_rgb("gif", screen_width, screen_height, limit);
    if (!image) return image;
    if (frame.Width <= 0 || frame.Height <= 0) return image;

    const auto frame_width = static_cast<std::uint32_t>(frame.Width);
    const auto left = static_cast<std::uint32_t>(std::max(frame.Left, 0));
    const auto top = static_cast<std::uint32_t>(std::max(frame.Top, 0));
    std::vector<GifPixelType> line(frame_width);
    for (const std::uint32_t y : row_order(static_cast<std::uint32_t>(frame.Height), frame.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return gif_failure(gif->Error);
        const std::uint64_t screen_y = std::uint64_t{top} + y;
        if (screen_y >= screen_height || left >= screen_width) continue;
        std::uint8_t* out = image->samples.data() + (screen_y * screen_width + left) * 3;
        const std::uint32_t visible = std::min(frame_width, screen_width - left);
        for (std::uint32_t x = 0; x < visible; ++x, out += 3) {
            // Indices past the table stay black.
            if (line[x] >= palette->ColorCount) continue;
            const GifColorType& colour = palette->Colors[line[x]];
            out[0] = colour.Red;
            out[1] = colour.Green;
            out[2] = colour.Blue;
        }
    }
    return image;
}

}  // namespace deckforge::image
