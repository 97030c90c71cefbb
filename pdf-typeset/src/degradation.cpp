/*
 * Turns each kind of degradation into a one-line English message for the user. Display is a
 * visitor with one overload per payload alternative, and Degradation::display applies it through
 * std::visit, so every alternative needs an overload here for the code to compile. Small helpers
 * quote names and spell out the style and the character.
 */
#include "pdf-typeset/degradation.hpp"

#include <cstdio>

#include "utf8.hpp"

namespace deckforge::typeset {
namespace {

// Maps the two flags to four names; both set gives "bold-italic".
std::string_view style_name(bool bold, bool italic) {
    if (bold && italic) return "bold-italic";
    if (bold) return "bold";
    if (italic) return "italic";
    return "regular";
}

// Gives the character as UTF-8 text, so the message shows the character as well as its code.
std::string character_text(char32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

struct Display {
    std::string operator()(const degrade::FontSubstituted& d) const {
        return "font " + quoted(d.requested) + " not available; substituted " + quoted(d.substitute);
    }
    std::string operator()(const degrade::FontStyleMissing& d) const {
        return "font " + quoted(d.family) + " has no " + std::string(style_name(d.bold, d.italic)) +
               " face; using the nearest style (no synthetic bold)";
    }
    std::string operator()(const degrade::GlyphMissing& d) const {
        char code[16];
        // Prints at least four uppercase hex digits: 0x41 gives "U+0041" and 0x1F600 gives
        // "U+1F600". The 16-byte buffer holds any 32-bit value.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(d.character));
        return "font " + quoted(d.family) + " has no glyph for " + character_text(d.character) + " (" + code +
               "); using fallback";
    }
    std::string operator()(const degrade::UnsupportedPreset& d) const {
        return "unsupported shape preset " + quoted(d.preset) + "; drawn as its bounding box";
    }
    std::string operator()(const degrade::GradientDegraded& d) const {
        return d.source + " gradient fill degraded to a solid color";
    }
    std::string operator()(const degrade::ImageDropped& d) const { return "image dropped: " + d.reason; }
    std::string operator()(const degrade::FeatureDegraded& d) const { return d.tag + ": " + d.message; }
};

}  // namespace

std::string Degradation::display() const { return std::visit(Display{}, payload); }

}  // namespace deckforge::typeset
