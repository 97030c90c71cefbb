#include "flow/glyph_shaping.hpp"

#include <hb.h>

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace deckforge::typeset::flow {
namespace {

// Distinct words of one export are cached until their glyphs pass this
// many; then the cache starts over, so a deck of endless distinct text
// costs shaping time rather than memory.
constexpr std::size_t max_cached_glyphs = std::size_t{1} << 22;

struct FontDeleter {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
using HbFont = std::unique_ptr<hb_font_t, FontDeleter>;

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

struct WordKey {
    std::uint32_t font = 0;
    std::uint32_t script = 0;
    bool right_to_left = false;
    std::u32string_view word;  // into the stored key's text, or the caller's
    friend bool operator==(const WordKey&, const WordKey&) = default;
};

struct WordKeyHash {
    std::size_t operator()(const WordKey& key) const {
        const std::size_t text = std::hash<std::u32string_view>{}(key.word);
        const std::uint64_t tags = std::uint64_t{key.font} << 33 | std::uint64_t{key.script} << 1 | key.right_to_left;
        return text ^ (std::hash<std::uint64_t>{}(tags) * 0x9E3779B97F4A7C15ull);
    }
};

struct CachedWord {
    std::unique_ptr<std::u32string> text;  // the key's word points here
    ShapedWord shaped;
};

// Advances of the two readings of one font agree to far better than this.
constexpr double same_advance = 1e-9;

bool reads_as_characters(const UsedFont& font, std::u32string_view word, const ShapedWord& shaped) {
    if (shaped.glyphs.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const WordGlyph& glyph = shaped.glyphs[i];
        const std::uint16_t mapped = glyph_for(font, word[i]);
        if (glyph.cluster != i || glyph.id != mapped || glyph.x_offset != 0.0 || glyph.y_offset != 0.0 ||
            std::abs(glyph.advance - advance(font, mapped, 1.0)) > same_advance) {
            return false;
        }
    }
    return true;
}

// The HarfBuzz face reads the font's bytes where they are, keeping them
// alive through its own reference.
HbFont open_font(const UsedFont& used) {
    const FontBytes& bytes = used.file.bytes;
    auto* holder = new FontBytes(bytes);
    hb_blob_t* blob = hb_blob_create(holder->view().data(), static_cast<unsigned>(holder->size()),
                                     HB_MEMORY_MODE_READONLY, holder,
                                     [](void* data) { delete static_cast<FontBytes*>(data); });
    hb_face_t* face = hb_face_create(blob, used.file.face_index);
    hb_blob_destroy(blob);
    HbFont font(hb_font_create(face));
    hb_face_destroy(face);
    return font;
}

}  // namespace

std::uint32_t script_of(char32_t character) {
    // ASCII is most text: answered without a table lookup.
    if (character < 0x80) {
        const bool letter = (character >= U'a' && character <= U'z') || (character >= U'A' && character <= U'Z');
        return letter ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
    }
    return hb_unicode_script(hb_unicode_funcs_get_default(), character);
}

bool is_common_script(std::uint32_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

struct ShapingCache::State {
    std::vector<HbFont> fonts;  // by used-font index, opened on first use
    std::unordered_map<WordKey, CachedWord, WordKeyHash> words;
    std::size_t cached_glyphs = 0;
    std::unique_ptr<hb_buffer_t, BufferDeleter> buffer{hb_buffer_create()};

    hb_font_t* font(const UsedFont& used, std::uint32_t index) {
        if (index >= fonts.size()) fonts.resize(index + 1);
        if (!fonts[index]) fonts[index] = open_font(used);
        return fonts[index].get();
    }
};

ShapingCache::ShapingCache() : state_(std::make_unique<State>()) {}
ShapingCache::~ShapingCache() = default;

const ShapedWord& ShapingCache::shape(const UsedFont& used, std::uint32_t font_index, std::u32string_view word,
                                      bool right_to_left, std::uint32_t script) {
    State& s = *state_;
    const WordKey probe{font_index, script, right_to_left, word};
    if (const auto it = s.words.find(probe); it != s.words.end()) return it->second.shaped;
    if (s.cached_glyphs > max_cached_glyphs) {
        s.words.clear();
        s.cached_glyphs = 0;
    }

    hb_font_t* font = s.font(used, font_index);
    hb_buffer_t* buffer = s.buffer.get();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(word.data()), static_cast<int>(word.size()), 0,
                        static_cast<int>(word.size()));
    hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, is_common_script(script) ? HB_SCRIPT_COMMON : static_cast<hb_script_t>(script));
    hb_shape(font, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    const unsigned upem = hb_face_get_upem(hb_font_get_face(font));
    const double per_unit = 1.0 / (upem == 0 ? 1000.0 : upem);

    CachedWord cached;
    cached.text = std::make_unique<std::u32string>(word);
    std::vector<WordGlyph>& glyphs = cached.shaped.glyphs;
    glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        glyphs.push_back({info[i].codepoint, position[i].x_advance * per_unit, position[i].x_offset * per_unit,
                          position[i].y_offset * per_unit, info[i].cluster});
    }
    cached.shaped.plain = !right_to_left && reads_as_characters(used, word, cached.shaped);
    s.cached_glyphs += count + 1;
    const WordKey key{font_index, script, right_to_left, *cached.text};
    return s.words.emplace(key, std::move(cached)).first->second.shaped;
}

}  // namespace deckforge::typeset::flow
