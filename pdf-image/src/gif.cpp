// GIF through giflib. Every frame is composed onto the logical screen as
// RGBA, with the previous frame's disposal applied first: the screen starts
// transparent, "restore to background" clears to transparent, "restore to
// previous" brings back what the frame covered. Where a transparent index
// lands on a still transparent pixel the palette colour is kept under alpha
// 0, so a reader that drops alpha sees what the file drew there.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

std::unexpected<DecodeError> gif_failure(int code, Failure failure = Failure::damaged) {
    const char* text = GifErrorString(code);
    return codec_failure("gif", text != nullptr ? text : "decoding failed", failure);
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

// The part of the screen a frame covers.
struct Area {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
};

Area clip_to_screen(const GifImageDesc& frame, std::uint32_t screen_width, std::uint32_t screen_height) {
    Area area;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) return area;
    area.left = static_cast<std::uint32_t>(frame.Left);
    area.top = static_cast<std::uint32_t>(frame.Top);
    if (area.left >= screen_width || area.top >= screen_height) return Area{};
    area.width = std::min(static_cast<std::uint32_t>(frame.Width), screen_width - area.left);
    area.height = std::min(static_cast<std::uint32_t>(frame.Height), screen_height - area.top);
    return area;
}

// The screen under composition and the pixels a "restore to previous"
// frame will give back.
class Screen {
public:
    explicit Screen(Frame canvas) : canvas_(std::move(canvas)) {}

    Frame& canvas() { return canvas_; }

    void save(const Area& area) {
        saved_area_ = area;
        saved_.clear();
        for_each_pixel(area, [&](std::size_t at) {
            saved_.insert(saved_.end(), canvas_.samples.begin() + at * 3, canvas_.samples.begin() + at * 3 + 3);
            saved_.push_back((*canvas_.alpha)[at]);
        });
    }

    void restore() {
        std::size_t next = 0;
        for_each_pixel(saved_area_, [&](std::size_t at) {
            std::copy_n(saved_.begin() + next, 3, canvas_.samples.begin() + at * 3);
            (*canvas_.alpha)[at] = saved_[next + 3];
            next += 4;
        });
        saved_.clear();
    }

    void clear(const Area& area) {
        for_each_pixel(area, [&](std::size_t at) {
            std::fill_n(canvas_.samples.begin() + at * 3, 3, 0);
            (*canvas_.alpha)[at] = 0;
        });
    }

    std::size_t saved_bytes() const { return saved_.size(); }

private:
    template <class Visit>
    void for_each_pixel(const Area& area, Visit visit) {
        for (std::uint32_t y = area.top; y < area.top + area.height; ++y)
            for (std::uint32_t x = area.left; x < area.left + area.width; ++x)
                visit(std::size_t{y} * canvas_.width + x);
    }

    Frame canvas_;
    Area saved_area_;
    std::vector<std::uint8_t> saved_;
};

// Reads one frame's indices and paints them onto the screen.
Decoded<void> paint_frame(GifFileType* gif, Screen& screen, int transparent) {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* palette = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (palette == nullptr || palette->Colors == nullptr) return codec_failure("gif", "no colour table");
    Frame& canvas = screen.canvas();
    const Area area = clip_to_screen(frame, canvas.width, canvas.height);
    if (frame.Width <= 0 || frame.Height <= 0) return {};
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (const std::uint32_t y : row_order(static_cast<std::uint32_t>(frame.Height), frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return gif_failure(gif->Error);
        const std::uint64_t screen_y = std::uint64_t{area.top} + y;
        if (area.width == 0 || y >= area.height) continue;
        const std::size_t row = static_cast<std::size_t>(screen_y) * canvas.width + area.left;
        for (std::uint32_t x = 0; x < area.width; ++x) {
            // Indices past the table leave the screen as it is.
            if (line[x] >= palette->ColorCount) continue;
            const GifColorType& colour = palette->Colors[line[x]];
            const std::size_t at = row + x;
            std::uint8_t& alpha = (*canvas.alpha)[at];
            const bool opaque = line[x] != transparent;
            if (!opaque && alpha != 0) continue;
            std::uint8_t* out = canvas.samples.data() + at * 3;
            out[0] = colour.Red;
            out[1] = colour.Green;
            out[2] = colour.Blue;
            if (opaque) alpha = 255;
        }
    }
    return {};
}

// Skips the image data of a frame that is not painted.
Decoded<void> skip_frame_data(GifFileType* gif) {
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return gif_failure(gif->Error);
    while (block != nullptr)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return gif_failure(gif->Error);
    return {};
}

// Reads an extension; a graphic control block sets the next frame's
// transparency and disposal.
Decoded<void> read_extension(GifFileType* gif, GraphicsControlBlock& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif_failure(gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4)
        DGifExtensionToGCB(block[0], block + 1, &control);
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif_failure(gif->Error);
    return {};
}

GraphicsControlBlock no_control() {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

}  // namespace

Decoded<std::vector<Frame>> decode_gif(Bytes bytes, const DecodeLimits& limits, std::size_t max_frames) {
    GifSource source{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifHandle gif(DGifOpen(&source, read_source, &error));
    if (!gif) return gif_failure(error, Failure::open);

    const auto screen_width = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
    const auto screen_height = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
    auto canvas = allocate_frame("gif", screen_width, screen_height, false, true, limits);
    if (!canvas) return std::unexpected(std::move(canvas.error()));
    const std::uint64_t screen_bytes = std::uint64_t{screen_width} * screen_height * 4;
    Screen screen(std::move(*canvas));

    std::vector<Frame> frames;
    GraphicsControlBlock control = no_control();
    Area clear_before_next;  // empty unless the last frame is to be cleared
    bool restore_before_next = false;
    while (frames.size() < max_frames) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_failure(gif->Error);
        if (type == EXTENSION_RECORD_TYPE) {
            if (auto read = read_extension(gif.get(), control); !read) return std::unexpected(std::move(read.error()));
            continue;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type != IMAGE_DESC_RECORD_TYPE) return codec_failure("gif", "unexpected record");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_failure(gif->Error);
        // A frame is clipped to the screen but decoded whole, so its declared
        // size meets the limits before any of it is read. Empty frames are
        // skipped below.
        if (const GifImageDesc& frame = gif->Image; frame.Width > 0 && frame.Height > 0)
            if (auto fits = check_decoded_size("gif", static_cast<std::uint64_t>(frame.Width),
                                               static_cast<std::uint64_t>(frame.Height), 1, 1, limits);
                !fits)
                return std::unexpected(std::move(fits.error()));

        // The previous frame's disposal, then this frame.
        screen.clear(clear_before_next);
        if (restore_before_next) screen.restore();
        const Area area = clip_to_screen(gif->Image, screen_width, screen_height);
        restore_before_next = control.DisposalMode == DISPOSE_PREVIOUS;
        clear_before_next = control.DisposalMode == DISPOSE_BACKGROUND ? area : Area{};
        if (restore_before_next) screen.save(area);
        if (auto painted = paint_frame(gif.get(), screen, control.TransparentColor); !painted)
            return std::unexpected(std::move(painted.error()));
        control = no_control();

        if (frames.size() + 1 == max_frames) {
            frames.push_back(std::move(screen.canvas()));
            return frames;
        }
        // Every frame so far, the screen and the copy about to be made.
        if (auto fits = check_memory("gif", screen_bytes, frames.size() + 2, 1,
                                     DecodeLimits{limits.memory - std::min(limits.memory, screen.saved_bytes())});
            !fits)
            return std::unexpected(std::move(fits.error()));
        frames.push_back(screen.canvas());
        if (gif->Image.Width <= 0 || gif->Image.Height <= 0)
            if (auto skipped = skip_frame_data(gif.get()); !skipped) return std::unexpected(std::move(skipped.error()));
    }
    if (frames.empty()) return codec_failure("gif", "no image frames", Failure::no_frames);
    return frames;
}

}  // namespace deckforge::image
