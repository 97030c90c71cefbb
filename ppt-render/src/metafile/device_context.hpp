// The state a metafile's records change and its drawing records read: the
// selected objects, colours and modes, the mapping from logical units to
// the reference device, the current position, the clip, and the stack of
// saved states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "metafile/gdi_objects.hpp"
#include "pdf-typeset/page.hpp"

namespace deckforge::render::metafile {

enum class MapMode : std::uint8_t {
    Text = 1, LoMetric, HiMetric, LoEnglish, HiEnglish, Twips, Isotropic, Anisotropic
};

// Clips intersected so far, innermost last, in device units. Shared and
// immutable, so that saved states copy a pointer and drawing can tell two
// clips apart by their node.
struct ClipNode {
    std::vector<typeset::PathSegment> path;
    std::shared_ptr<const ClipNode> outer;
    std::size_t depth = 1;
};
using Clip = std::shared_ptr<const ClipNode>;

// Text alignment flags.
enum TextAlign : std::uint32_t {
    TaUpdateCp = 0x0001, TaRight = 0x0002, TaCenter = 0x0006, TaHorizontal = 0x0006, TaBottom = 0x0008,
    TaBaseline = 0x0018, TaVertical = 0x0018,
};

struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    typeset::PageRgb text_color{0.0, 0.0, 0.0};
    typeset::PageRgb bk_color{1.0, 1.0, 1.0};
    bool bk_opaque = true;
    std::uint32_t text_align = 0;
    typeset::FillRule fill_rule = typeset::FillRule::EvenOdd;
    MapMode map_mode = MapMode::Text;
    Point window_org;
    Point window_ext{1.0, 1.0};
    Point viewport_org;
    Point viewport_ext{1.0, 1.0};
    typeset::Affine world;
    Point position;  // logical
    bool arc_clockwise = false;
    double char_extra = 0.0;  // logical units added after each character
    Clip clip;
};

// What the mapping needs to know of the reference device.
struct DeviceInfo {
    // For the fixed metric and English map modes.
    double pixels_per_mm_x = 96.0 / 25.4;
    double pixels_per_mm_y = 96.0 / 25.4;
    // WMF pictures are played into a box: the window always maps onto the
    // viewport, whatever the map mode says.
    bool window_always_maps = false;
    // Device units onto the page, when the picture's frame is known before
    // it plays: drawing then lands in points, where the page's four
    // decimals are precise, instead of under a scale of its own.
    typeset::Affine output;
};

class DeviceContext {
public:
    DeviceContext(DeviceInfo device, std::size_t object_slots);

    DcState& state() { return state_; }
    const DcState& state() const { return state_; }
    ObjectTable& objects() { return objects_; }
    const DeviceInfo& device() const { return device_; }

    // Logical units to the output: the world transform, the window to
    // viewport mapping, then the device onto the page.
    typeset::Affine to_device() const;
    // The window to viewport mapping alone.
    typeset::Affine page() const;

    // False when the stack is full: the state is then not saved.
    bool save();
    // `which` < 0 counts back from the most recent save; > 0 names a save
    // by its depth. False (and no change) when there is no such save.
    bool restore(std::int32_t which);

    // Selects an object into the state; false for a monostate or region.
    bool select(const GdiObject& object);

private:
    DeviceInfo device_;
    DcState state_;
    std::vector<DcState> saved_;
    ObjectTable objects_;
};

// a then b.
typeset::Affine compose(const typeset::Affine& first, const typeset::Affine& then);
// The frame's corners onto the target's: a frame given right to left or
// bottom to top mirrors. Nothing for a frame without area.
std::optional<typeset::Affine> frame_onto(const Box& frame, const Box& target);
Point apply(const typeset::Affine& m, Point p);
// Square root of the absolute determinant: how lengths scale on average.
double linear_scale(const typeset::Affine& m);
// Every component finite and within the range of a float, where GDI keeps
// its transforms: a product past it has overflowed there.
bool bounded_affine(const typeset::Affine& m);

}  // namespace deckforge::render::metafile
