/*
 * Checks that each degradation variant renders its exact one-line display message, and that a
 * FeatureDegraded built with empty fields still reports its matching kind. Each row pairs a
 * Degradation built from one degrade:: alternative with the text display() must return.
 */
#include "pdf-typeset/degradation.hpp"

#include <gtest/gtest.h>

namespace deckforge::typeset {
namespace {

// One table row: a degradation and the exact string its display() must produce.
struct DisplayCase {
    Degradation degradation;
    const char* text;
};

// The FontStyleMissing rows vary the two flags to cover the bold-italic, italic and regular
// wordings. The GlyphMissing rows cover a BMP character, one beyond the BMP and plain ASCII, each
// shown as UTF-8 followed by a U+ code of at least four hex digits.
TEST(Degradation, DisplayTexts) {
    const DisplayCase cases[] = {
        {{degrade::FontSubstituted{"Calibri", "Carlito"}}, "font 'Calibri' not available; substituted 'Carlito'"},
        {{degrade::FontStyleMissing{true, true, "Foo"}},
         "font 'Foo' has no bold-italic face; using the nearest style (no synthetic bold)"},
        {{degrade::FontStyleMissing{false, true, "Foo"}},
         "font 'Foo' has no italic face; using the nearest style (no synthetic bold)"},
        {{degrade::FontStyleMissing{false, false, "Foo"}},
         "font 'Foo' has no regular face; using the nearest style (no synthetic bold)"},
        {{degrade::GlyphMissing{U'\u4e2d', "Liberation Sans"}},
         "font 'Liberation Sans' has no glyph for \xe4\xb8\xad (U+4E2D); using fallback"},
        {{degrade::GlyphMissing{U'\U0001F600', "X"}},
         "font 'X' has no glyph for \xf0\x9f\x98\x80 (U+1F600); using fallback"},
        {{degrade::GlyphMissing{U'A', "X"}}, "font 'X' has no glyph for A (U+0041); using fallback"},
        {{degrade::UnsupportedPreset{"gear9"}}, "unsupported shape preset 'gear9'; drawn as its bounding box"},
        {{degrade::GradientDegraded{"bgFill"}}, "bgFill gradient fill degraded to a solid color"},
        {{degrade::ImageDropped{"pdf-typeset: image has no frames"}}, "image dropped: pdf-typeset: image has no frames"},
        {{degrade::FeatureDegraded{"table-grid", "m"}}, "table-grid: m"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.degradation.display(), c.text);
    // kind() is checked on an alternative whose fields are all empty.
    EXPECT_EQ(Degradation{degrade::FeatureDegraded{}}.kind(), DegradationKind::FeatureDegraded);
}

}  // namespace
}  // namespace deckforge::typeset
