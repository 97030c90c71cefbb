// Where a metafile's drawing lands: draw items in device units, each under
// the clip that was current when it was drawn, within a budget of items and
// path points that no file can push the export's memory past.
#pragma once

#include <cstddef>
#include <optional>

#include "metafile/device_context.hpp"
#include "render_state.hpp"

namespace deckforge::render::metafile {

// Enough for the densest charts and maps decks carry; a file past it is
// drawn in part.
inline constexpr std::size_t most_items = 200000;
// Path points, clip copies included: ~30 MB of segments at most.
inline constexpr std::size_t most_segments = 1000000;

class Canvas {
public:
    // Adds an item of `segments` path points under `clip`. False, and
    // nothing added, once the budget is spent.
    bool add(typeset::DrawItem item, std::size_t segments, const Clip& clip);
    // Whether `segments` more points would still fit: for building a large
    // path only when it can be drawn.
    bool fits(std::size_t segments) const { return !spent_ && segments <= segments_left_; }
    bool spent() const { return spent_; }
    // Pays for points kept elsewhere (clip paths); false, and the budget
    // spent, when they do not fit.
    bool charge(std::size_t segments);

    // Grows the area drawn on, in device units.
    void cover(Point p);
    // The area drawn on; nothing when nothing was drawn.
    std::optional<Box> covered() const { return covered_; }

    Items take();

private:
    void flush();

    Items out_;
    Items pending_;  // drawn under pending_clip_
    Clip pending_clip_;
    std::size_t items_left_ = most_items;
    std::size_t segments_left_ = most_segments;
    bool spent_ = false;
    std::optional<Box> covered_;
};

}  // namespace deckforge::render::metafile
