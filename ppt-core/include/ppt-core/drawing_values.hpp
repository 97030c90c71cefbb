// The closed sets of DrawingML attribute values that drawing depends on, as
// enums. The model keeps the attribute text as written; resolution turns it
// into these once, so that the renderer never reads XML words again.
#pragma once

#include <cstdint>

namespace deckforge {

enum class TextAnchor : std::uint8_t { Top, Middle, Bottom };

enum class TextAlign : std::uint8_t { Left, Center, Right, Justify, Distributed };

// bodyPr "vert": how the lines of a text frame run.
enum class VerticalText : std::uint8_t {
    Horizontal,
    Vertical,           // "vert": turned 90 degrees clockwise
    Vertical270,        // "vert270"
    EastAsianVertical,  // "eaVert": upright CJK, turned Latin
    MongolianVertical,  // "mongolianVert"
    WordArtVertical,    // "wordArtVert": stacked letters
    WordArtVerticalRtl  // "wordArtVertRtl"
};

// Preset dashes of a line ("prstDash"); anything unknown is solid.
enum class LineDash : std::uint8_t {
    Solid,
    Dot,
    Dash,
    LongDash,
    DashDot,
    LongDashDot,
    LongDashDotDot,
    SystemDot,
    SystemDash,
    SystemDashDot,
    SystemDashDotDot
};

// How a line ends and bends: "cap", the join element, "cmpd".
enum class LineCap : std::uint8_t { Flat, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };
enum class CompoundLine : std::uint8_t { Single, Double, ThickThin, ThinThick, Triple };

// A line's head or tail ("headEnd", "tailEnd").
enum class LineEndKind : std::uint8_t { None, Triangle, Stealth, Diamond, Oval, Arrow };
enum class LineEndSize : std::uint8_t { Small, Medium, Large };
struct LineEndStyle {
    LineEndKind kind = LineEndKind::None;
    LineEndSize width = LineEndSize::Medium;
    LineEndSize length = LineEndSize::Medium;
    friend bool operator==(const LineEndStyle&, const LineEndStyle&) = default;
};

// An automatic numbering scheme ("buAutoNum type") split into its digits and
// its punctuation: "alphaUcParenR" is upper-case letters followed by ")".
enum class NumberDigits : std::uint8_t { Arabic, AlphaLower, AlphaUpper, RomanLower, RomanUpper };
enum class NumberPunctuation : std::uint8_t { Period, ParenRight, ParenBoth, Plain };

struct NumberScheme {
    NumberDigits digits = NumberDigits::Arabic;
    NumberPunctuation punctuation = NumberPunctuation::Period;
    friend bool operator==(const NumberScheme&, const NumberScheme&) = default;
};

// rPr "u": how a run is underlined; "words" leaves the spaces bare.
enum class UnderlineStyle : std::uint8_t {
    None,
    Single,
    Words,
    Double,
    Heavy,
    Dotted,
    DottedHeavy,
    Dash,
    DashHeavy,
    DashLong,
    DashLongHeavy,
    DotDash,
    DotDashHeavy,
    DotDotDash,
    DotDotDashHeavy,
    Wavy,
    WavyHeavy,
    WavyDouble
};

// rPr "strike".
enum class StrikeStyle : std::uint8_t { None, Single, Double };

// rPr "cap": capitals drawn in place of the letters as written.
enum class TextCaps : std::uint8_t { None, All, Small };

// tab "algn": what lines up at a tab stop (the start, centre or end of the
// text after the tab, or its decimal point).
enum class TabAlign : std::uint8_t { Left, Center, Right, Decimal };

}  // namespace deckforge
