// What every shape renderer receives: the export's render state (its own
// degradations, the media, the image cache, the vertical-text flag) and the
// placement of the current shape tree.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/degradation.hpp"
#include "pdf-typeset/page.hpp"
#include "ppt-core/model.hpp"

namespace deckforge::render {

constexpr double emu_per_point = 12700.0;

struct CachedImage {
    bool registered = false;
    std::uint32_t index = 0;
};

struct RenderState {
    std::vector<typeset::Degradation> degradations;
    const MediaMap* media = nullptr;
    std::map<std::string, CachedImage> image_cache;
    // Layer key -> its shared form; nothing when the layer draws nothing.
    std::map<std::string, std::optional<std::uint32_t>, std::less<>> layer_forms;
};

// EMU of the current shape tree to page points: p = emu / 12700 * scale + d.
struct Placement {
    double scale = 1.0;
    double dx = 0.0;
    double dy = 0.0;

    double x(std::int64_t emu) const { return static_cast<double>(emu) / emu_per_point * scale + dx; }
    double y(std::int64_t emu) const { return static_cast<double>(emu) / emu_per_point * scale + dy; }
    double length(std::int64_t emu) const { return static_cast<double>(emu) / emu_per_point * scale; }
};

// A shape's placed box in points: (x0, y0) top-left, (x1, y1) bottom-right.
struct PlacedBox {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

inline PlacedBox placed_box(const Rect& frame, const Placement& placement) {
    const double x0 = placement.x(frame.x);
    const double y0 = placement.y(frame.y);
    return {x0, y0, x0 + placement.length(frame.cx), y0 + placement.length(frame.cy)};
}

// Model colour bytes to page colour components.
inline typeset::PageRgb page_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

using Items = std::vector<typeset::DrawItem>;

// Raises FeatureDegraded with `tag` unless this export already has one.
void report_feature_once(RenderState& state, std::string_view tag, std::string_view message);

}  // namespace deckforge::render
