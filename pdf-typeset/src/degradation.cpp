#include "pdf-typeset/degradation.hpp"

#include <cstdio>

namespace deckforge::typeset {
namespace {

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string_view style_name(bool bold, bool italic) {
    if (bold && italic) return "bold-italic";
    if (bold) return "bold";
    if (italic) return "italic";
    return "regular";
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
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(d.character));
        return "font " + quoted(d.family) + " has no glyph for " + utf8(d.character) + " (" + code +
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
