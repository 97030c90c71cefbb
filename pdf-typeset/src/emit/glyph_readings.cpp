#include "emit/glyph_readings.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

#include <utf8proc.h>

#include "utf8.hpp"

namespace deckforge::typeset {
namespace {

std::u32string characters(std::string_view text, std::size_t from, std::size_t to) {
    std::u32string out;
    // A cluster that starts inside a character decodes its stray bytes as
    // replacement characters; reading never runs past `to` by more than one
    // character.
    for (std::size_t pos = from; pos < to;) out += next_code_point(text, pos);
    return out;
}

// Shares a cluster's characters among its glyphs: each glyph that is a
// character's own glyph takes that character, the first other glyph takes
// what is left.
void share_cluster(const std::vector<std::size_t>& members, const std::u32string& chars, const draw::Text& text,
                   const UsedFont& font, std::vector<std::u32string>& readings) {
    std::map<std::uint16_t, std::deque<std::size_t>> by_glyph;
    for (std::size_t k = 0; k < chars.size(); ++k) by_glyph[glyph_for(font, chars[k])].push_back(k);
    std::vector<bool> claimed(chars.size(), false);
    std::optional<std::size_t> first_other;
    for (const std::size_t index : members) {
        const std::uint16_t glyph = drawn_glyph(font, text.glyphs[index].id);
        const auto found = by_glyph.find(glyph);
        // .notdef is no character's own glyph, whatever the map says.
        if (glyph != 0 && found != by_glyph.end() && !found->second.empty()) {
            const std::size_t k = found->second.front();
            found->second.pop_front();
            claimed[k] = true;
            readings[index] = chars.substr(k, 1);
        } else if (!first_other) {
            first_other = index;
        }
    }
    if (!first_other) return;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        if (!claimed[k]) readings[*first_other] += chars[k];
    }
}

bool right_to_left(const draw::Text& text) {
    for (std::size_t pos = 0; pos < text.text.size();) {
        const char32_t c = next_code_point(text.text, pos);
        switch (utf8proc_get_property(static_cast<utf8proc_int32_t>(c))->bidi_class) {
            case UTF8PROC_BIDI_CLASS_L: return false;
            case UTF8PROC_BIDI_CLASS_R:
            case UTF8PROC_BIDI_CLASS_AL: return true;
            default: break;
        }
    }
    return text.glyphs.size() > 1 && text.glyphs.front().cluster > text.glyphs.back().cluster;
}

}  // namespace

std::uint16_t drawn_glyph(const UsedFont& font, std::uint32_t id) {
    return id < font.file.glyph_count ? static_cast<std::uint16_t>(id) : 0;
}

std::vector<std::u32string> glyph_readings(const draw::Text& text, const UsedFont& font) {
    std::vector<std::u32string> readings(text.glyphs.size());
    // Cluster start -> its glyphs in drawing order; a start past the text
    // stands for nothing.
    std::map<std::size_t, std::vector<std::size_t>> clusters;
    for (std::size_t i = 0; i < text.glyphs.size(); ++i) {
        clusters[std::min<std::size_t>(text.glyphs[i].cluster, text.text.size())].push_back(i);
    }
    for (auto it = clusters.begin(); it != clusters.end(); ++it) {
        const auto next = std::next(it);
        const std::size_t end = next == clusters.end() ? text.text.size() : next->first;
        const std::u32string chars = characters(text.text, it->first, end);
        if (it->second.size() == 1) {
            readings[it->second.front()] = chars;
        } else {
            share_cluster(it->second, chars, text, font, readings);
        }
    }
    return readings;
}

void record_glyphs(const draw::Text& text, const UsedFont& font, FontUse& use) {
    if (text.glyphs.empty()) {
        for (std::size_t pos = 0; pos < text.text.size();) {
            const char32_t character = next_code_point(text.text, pos);
            const std::uint16_t glyph = glyph_for(font, character);
            use.glyphs[glyph] = character;
            use.texts[glyph] = std::u32string(1, character);
        }
        return;
    }
    const std::vector<std::u32string> readings = glyph_readings(text, font);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const std::uint16_t glyph = drawn_glyph(font, text.glyphs[i].id);
        const std::u32string& reading = readings[i];
        if (reading.size() == 1 && glyph_for(font, reading.front()) == glyph) {
            use.glyphs[glyph] = reading.front();
            use.texts[glyph] = reading;
        } else {
            // A ligature or a contextual form: kept in the subset, but the
            // subset's character map keeps the nominal glyphs.
            use.glyphs.try_emplace(glyph, 0);
            if (!reading.empty()) use.texts.try_emplace(glyph, reading);
        }
    }
}

bool reads_back_through_glyphs(const draw::Text& text, const UsedFont& font, const GlyphTexts* texts) {
    std::size_t index = 0;
    for (std::size_t pos = 0; pos < text.text.size(); ++index) {
        if (index >= text.glyphs.size() || text.glyphs[index].cluster != pos) return false;
        const char32_t character = next_code_point(text.text, pos);
        if (texts == nullptr) continue;
        const auto found = texts->find(drawn_glyph(font, text.glyphs[index].id));
        if (found == texts->end() || found->second.size() != 1 || found->second.front() != character) return false;
    }
    return index == text.glyphs.size();
}

std::string actual_text(const draw::Text& text) {
    if (!right_to_left(text)) return text.text;
    const std::u32string drawn = characters(text.text, 0, text.text.size());
    std::string out;
    out.reserve(text.text.size());
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) append_utf8(out, *it);
    return out;
}

}  // namespace deckforge::typeset
