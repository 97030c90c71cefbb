// Words shaped into glyphs with HarfBuzz, once per export: each used font's
// HarfBuzz font, opened on first use, and the glyphs of every distinct word
// shaped in it, which every later layout of the same word reuses.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset::flow {

// One glyph of a shaped word; lengths in em.
struct WordGlyph {
    std::uint32_t id = 0;
    double advance = 0.0;
    double x_offset = 0.0;
    double y_offset = 0.0;      // up
    std::uint32_t cluster = 0;  // the word's first character it stands for
};

struct ShapedWord {
    std::vector<WordGlyph> glyphs;  // drawing order, left to right
    // The glyphs are the character map's, one per character in order, at
    // their own advances and unmoved: drawing the characters gives the same.
    bool plain = false;
};

// A script as HarfBuzz names it (an ISO 15924 tag); characters common to
// every script have none of their own.
std::uint32_t script_of(char32_t character);
bool is_common_script(std::uint32_t script);

class ShapingCache {
public:
    ShapingCache();
    ~ShapingCache();
    ShapingCache(const ShapingCache&) = delete;
    ShapingCache& operator=(const ShapingCache&) = delete;

    // The word shaped with the font's default features (kerning, ligatures
    // and what the script requires). Valid until the next call.
    const ShapedWord& shape(const UsedFont& font, std::uint32_t font_index, std::u32string_view word,
                            bool right_to_left, std::uint32_t script);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace deckforge::typeset::flow
