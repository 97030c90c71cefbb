#include "flow/upright.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "flow/char_class.hpp"
#include "utf8.hpp"

namespace deckforge::typeset::flow {
namespace {

// The middle of an east Asian face's em box above the baseline, as a
// fraction of the size: ideographic faces put 0.88 em above the baseline
// and 0.12 em below it.
constexpr double em_box_middle = 0.38;

bool stands_upright(const draw::Text& text, std::uint32_t cluster, Upright upright) {
    if (upright == Upright::All) return true;
    std::size_t at = cluster;
    if (at >= text.text.size()) return false;
    return is_cjk(next_code_point(text.text, at));
}

// The part of `text` drawn by glyphs [first, end), starting at pen `x`:
// its logical text is the bytes of those glyphs' clusters.
draw::Text piece_of(const draw::Text& text, std::size_t first, std::size_t end, double x) {
    std::uint32_t from = text.glyphs[first].cluster;
    std::uint32_t to = end < text.glyphs.size() ? text.glyphs[end].cluster : static_cast<std::uint32_t>(text.text.size());
    draw::Text out = text;
    out.x = x;
    out.text = text.text.substr(from, to - from);
    out.glyphs.assign(text.glyphs.begin() + static_cast<std::ptrdiff_t>(first),
                      text.glyphs.begin() + static_cast<std::ptrdiff_t>(end));
    for (PlacedGlyph& glyph : out.glyphs) glyph.cluster -= from;
    return out;
}

// A plain item's characters as glyphs of its font, each advancing by its
// width and the item's character spacing.
void give_glyphs(draw::Text& text, const std::vector<UsedFont>& fonts) {
    if (!text.glyphs.empty() || text.font >= fonts.size()) return;
    const UsedFont& font = fonts[text.font];
    std::size_t at = 0;
    while (at < text.text.size()) {
        const auto cluster = static_cast<std::uint32_t>(at);
        const char32_t character = next_code_point(text.text, at);
        const std::uint16_t glyph = glyph_for(font, character);
        text.glyphs.push_back({glyph, advance(font, glyph, text.size) + text.char_spacing, 0.0, 0.0, cluster});
    }
    text.char_spacing = 0.0;
}

// Pieces cut at cluster boundaries only make sense when clusters rise
// through the run: left to right text, which vertical text is.
bool clusters_rise(const draw::Text& text) {
    for (std::size_t i = 1; i < text.glyphs.size(); ++i) {
        if (text.glyphs[i].cluster < text.glyphs[i - 1].cluster) return false;
    }
    return !text.glyphs.empty() && text.glyphs.back().cluster < text.text.size();
}

// A quarter turn anticlockwise on the page (y down) about (cx, cy).
Affine quarter_back(double cx, double cy) { return Affine{0.0, -1.0, 1.0, 0.0, cx - cy, cy + cx}; }

void split(const draw::Text& text, Upright upright, std::vector<DrawItem>& out) {
    std::size_t start = 0;  // first glyph of the piece being gathered
    double start_x = text.x;
    double pen = text.x;
    bool start_upright = false;
    std::size_t i = 0;
    const auto flush = [&](std::size_t end) {
        if (end == start) return;
        draw::Text piece = piece_of(text, start, end, start_x);
        if (!start_upright) {
            out.emplace_back(std::move(piece));
            return;
        }
        draw::Group turned;
        turned.transform = quarter_back((start_x + pen) * 0.5, text.y - em_box_middle * text.size);
        turned.children.emplace_back(std::move(piece));
        out.emplace_back(std::move(turned));
    };
    while (i < text.glyphs.size()) {
        // One cluster: the glyphs that share its first character.
        std::size_t end = i + 1;
        while (end < text.glyphs.size() && text.glyphs[end].cluster == text.glyphs[i].cluster) ++end;
        const bool up = stands_upright(text, text.glyphs[i].cluster, upright);
        // Every upright cluster is a piece of its own; sideways ones gather.
        if (i == 0 || up || up != start_upright) {
            flush(i);
            start = i;
            start_x = pen;
            start_upright = up;
        }
        for (std::size_t g = i; g < end; ++g) pen += text.glyphs[g].advance;
        i = end;
        if (up) {
            flush(i);
            start = i;
            start_x = pen;
        }
    }
    flush(text.glyphs.size());
}

}  // namespace

void stand_upright(std::vector<DrawItem>& items, Upright upright, const std::vector<UsedFont>& fonts) {
    if (upright == Upright::None) return;
    std::vector<DrawItem> out;
    out.reserve(items.size());
    for (DrawItem& item : items) {
        if (auto* group = std::get_if<draw::Group>(&item.value)) {
            stand_upright(group->children, upright, fonts);
            out.push_back(std::move(item));
            continue;
        }
        auto* text = std::get_if<draw::Text>(&item.value);
        if (text != nullptr) give_glyphs(*text, fonts);
        if (text == nullptr || !clusters_rise(*text)) {
            out.push_back(std::move(item));
            continue;
        }
        split(*text, upright, out);
    }
    items = std::move(out);
}

}  // namespace deckforge::typeset::flow
