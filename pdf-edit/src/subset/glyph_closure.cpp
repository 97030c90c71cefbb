// Following composite glyphs to their components.
//
// Checked:   each kept glyph's loca entries and data; every component header
//            lies inside its glyph's data.
// Tolerated: component ids at or past the glyph count are skipped; a
//            composite that refers to itself or loops through others is
//            walked once per glyph, since a glyph already kept is not walked
//            again.
// Bounded:   the work stack grows by at most one id per four bytes of kept
//            glyph data, and every glyph is walked at most once.
#include "subset/glyph_closure.hpp"

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

constexpr std::size_t kGlyphHeader = 10;
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;

std::size_t component_size(std::uint16_t flags) {
    std::size_t size = 4 + ((flags & kArgsAreWords) != 0 ? 4 : 2);
    if ((flags & kHaveScale) != 0) {
        size += 2;
    } else if ((flags & kHaveXYScale) != 0) {
        size += 4;
    } else if ((flags & kHaveTwoByTwo) != 0) {
        size += 8;
    }
    return size;
}

// Pushes the components of a composite glyph; false when a component header
// runs past the data.
bool push_components(std::string_view data, std::uint16_t glyph_count, std::vector<std::uint16_t>& stack) {
    if (data.size() < kGlyphHeader || static_cast<std::int16_t>(read_u16(data, 0)) >= 0) return true;
    std::size_t at = kGlyphHeader;
    for (;;) {
        if (at + 4 > data.size()) return false;
        const std::uint16_t flags = read_u16(data, at);
        const std::uint16_t component = read_u16(data, at + 2);
        if (component < glyph_count) stack.push_back(component);
        if ((flags & kMoreComponents) == 0) return true;
        at += component_size(flags);
    }
}

}  // namespace

std::optional<std::string_view> GlyphLocator::glyph(std::uint16_t id) const {
    const std::size_t entry = long_ ? 4 : 2;
    if ((std::size_t{id} + 2) * entry > loca_.size()) return std::nullopt;
    const std::size_t at = std::size_t{id} * entry;
    const std::uint32_t start = long_ ? read_u32(loca_, at) : std::uint32_t{read_u16(loca_, at)} * 2;
    const std::uint32_t end = long_ ? read_u32(loca_, at + 4) : std::uint32_t{read_u16(loca_, at + 2)} * 2;
    if (end < start || end > glyf_.size()) return std::nullopt;
    return glyf_.substr(start, end - start);
}

std::optional<std::vector<bool>> close_glyphs(const GlyphLocator& glyphs, const GlyphUse& use) {
    std::vector<bool> kept(glyphs.glyph_count(), false);
    std::vector<std::uint16_t> stack;
    for (const auto& entry : use) {
        if (entry.first < glyphs.glyph_count()) stack.push_back(entry.first);
    }
    stack.push_back(0);
    while (!stack.empty()) {
        const std::uint16_t id = stack.back();
        stack.pop_back();
        if (kept[id]) continue;
        kept[id] = true;
        const auto data = glyphs.glyph(id);
        if (!data || !push_components(*data, glyphs.glyph_count(), stack)) return std::nullopt;
    }
    return kept;
}

}  // namespace deckforge::edit
