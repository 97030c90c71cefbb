/*
 * Maps the attribute strings of drawing markup onto the resolved enums. Most functions scan a
 * small constant table of name and value pairs through one shared linear lookup; the others
 * compare a few strings directly, and each falls back to a fixed default. An absent attribute and
 * an unknown one can map differently, as with vertical text, underline and strike. A number scheme
 * is split into a digit prefix and a punctuation suffix, which are decided separately.
 */
#include "drawing_values.hpp"

#include <array>
#include <utility>

namespace deckforge {

namespace {

// Linear scan of a table of at most 18 entries: the first exact match wins, and no match gives
// `otherwise`.
template <class Enum, std::size_t N>
Enum lookup(const std::array<std::pair<std::string_view, Enum>, N>& table, std::string_view text, Enum otherwise) {
    for (const auto& [name, value] : table) {
        if (name == text) return value;
    }
    return otherwise;
}

}  // namespace

TextAnchor text_anchor(const std::optional<std::string>& anchor) {
    // Comparing an empty optional with a string is false, so an absent attribute falls through to
    // Top.
    if (anchor == "b") return TextAnchor::Bottom;
    if (anchor == "ctr") return TextAnchor::Middle;
    return TextAnchor::Top;
}

TextAlign text_align(const std::optional<std::string>& align) {
    static constexpr std::array<std::pair<std::string_view, TextAlign>, 4> table{{
        {"ctr", TextAlign::Center},
        {"r", TextAlign::Right},
        {"just", TextAlign::Justify},
        {"dist", TextAlign::Distributed},
    }};
    // An absent value and an unknown one both land on Left.
    return align ? lookup(table, *align, TextAlign::Left) : TextAlign::Left;
}

VerticalText vertical_text(const std::optional<std::string>& vert) {
    static constexpr std::array<std::pair<std::string_view, VerticalText>, 7> table{{
        {"horz", VerticalText::Horizontal},
        {"vert", VerticalText::Vertical},
        {"vert270", VerticalText::Vertical270},
        {"eaVert", VerticalText::EastAsianVertical},
        {"mongolianVert", VerticalText::MongolianVertical},
        {"wordArtVert", VerticalText::WordArtVertical},
        {"wordArtVertRtl", VerticalText::WordArtVerticalRtl},
    }};
    // Only an absent attribute is horizontal; a present unknown string such as "up" becomes
    // Vertical.
    return vert ? lookup(table, *vert, VerticalText::Vertical) : VerticalText::Horizontal;
}

LineCap line_cap(const std::optional<std::string>& cap) {
    if (cap == "rnd") return LineCap::Round;
    if (cap == "sq") return LineCap::Square;
    // "flat", any unknown value and an absent one all end up Flat.
    return LineCap::Flat;
}

LineJoin line_join(const std::optional<std::string>& join) {
    if (join == "round") return LineJoin::Round;
    if (join == "bevel") return LineJoin::Bevel;
    // Miter is the fallback for both absence and unknown values.
    return LineJoin::Miter;
}

CompoundLine compound_line(const std::optional<std::string>& compound) {
    static constexpr std::array<std::pair<std::string_view, CompoundLine>, 4> table{{
        {"dbl", CompoundLine::Double},
        {"thickThin", CompoundLine::ThickThin},
        {"thinThick", CompoundLine::ThinThick},
        {"tri", CompoundLine::Triple},
    }};
    // Single is the default for both absent and unknown values.
    return compound ? lookup(table, *compound, CompoundLine::Single) : CompoundLine::Single;
}

LineEndStyle line_end_style(const std::optional<LineEnd>& end) {
    // An absent end gives a value-initialised LineEndStyle.
    if (!end) return {};
    static constexpr std::array<std::pair<std::string_view, LineEndKind>, 5> kinds{{
        {"triangle", LineEndKind::Triangle},
        {"stealth", LineEndKind::Stealth},
        {"diamond", LineEndKind::Diamond},
        {"oval", LineEndKind::Oval},
        {"arrow", LineEndKind::Arrow},
    }};
    static constexpr std::array<std::pair<std::string_view, LineEndSize>, 2> sizes{{
        {"sm", LineEndSize::Small},
        {"lg", LineEndSize::Large},
    }};
    // Width and length share this rule: absent or unrecognised sizes are Medium.
    const auto size = [&](const std::optional<std::string>& text) {
        return text ? lookup(sizes, *text, LineEndSize::Medium) : LineEndSize::Medium;
    };
    // The type is passed straight to the lookup, so only the kinds table decides, and an unknown
    // type is None.
    return {lookup(kinds, end->type, LineEndKind::None), size(end->width), size(end->length)};
}

LineDash line_dash(const std::optional<std::string>& dash) {
    static constexpr std::array<std::pair<std::string_view, LineDash>, 10> table{{
        {"dot", LineDash::Dot},
        {"dash", LineDash::Dash},
        {"lgDash", LineDash::LongDash},
        {"dashDot", LineDash::DashDot},
        {"lgDashDot", LineDash::LongDashDot},
        {"lgDashDotDot", LineDash::LongDashDotDot},
        {"sysDot", LineDash::SystemDot},
        {"sysDash", LineDash::SystemDash},
        {"sysDashDot", LineDash::SystemDashDot},
        {"sysDashDotDot", LineDash::SystemDashDotDot},
    }};
    // Any unlisted dash, "solid" included, is Solid.
    return dash ? lookup(table, *dash, LineDash::Solid) : LineDash::Solid;
}

NumberScheme number_scheme(const std::optional<std::string>& scheme) {
    if (!scheme) return {};
    const std::string_view text = *scheme;
    static constexpr std::array<std::pair<std::string_view, NumberDigits>, 4> digits{{
        {"alphaLc", NumberDigits::AlphaLower},
        {"alphaUc", NumberDigits::AlphaUpper},
        {"romanLc", NumberDigits::RomanLower},
        {"romanUc", NumberDigits::RomanUpper},
    }};
    NumberScheme out;
    // Every digit name is seven characters, so only the first seven decide. "romanUcParenR" gives
    // RomanUpper and, below, ParenRight; "arabicPeriod" matches no entry and stays Arabic.
    out.digits = lookup(digits, text.substr(0, 7), NumberDigits::Arabic);
    // Any other suffix keeps the punctuation NumberScheme starts with, as for "alphaLcPeriod".
    if (text.ends_with("ParenBoth")) {
        out.punctuation = NumberPunctuation::ParenBoth;
    } else if (text.ends_with("ParenR")) {
        out.punctuation = NumberPunctuation::ParenRight;
    } else if (text.ends_with("Plain")) {
        out.punctuation = NumberPunctuation::Plain;
    }
    return out;
}

UnderlineStyle underline_style(const std::optional<std::string>& underline) {
    static constexpr std::array<std::pair<std::string_view, UnderlineStyle>, 18> table{{
        {"none", UnderlineStyle::None},
        {"sng", UnderlineStyle::Single},
        {"words", UnderlineStyle::Words},
        {"dbl", UnderlineStyle::Double},
        {"heavy", UnderlineStyle::Heavy},
        {"dotted", UnderlineStyle::Dotted},
        {"dottedHeavy", UnderlineStyle::DottedHeavy},
        {"dash", UnderlineStyle::Dash},
        {"dashHeavy", UnderlineStyle::DashHeavy},
        {"dashLong", UnderlineStyle::DashLong},
        {"dashLongHeavy", UnderlineStyle::DashLongHeavy},
        {"dotDash", UnderlineStyle::DotDash},
        {"dotDashHeavy", UnderlineStyle::DotDashHeavy},
        {"dotDotDash", UnderlineStyle::DotDotDash},
        {"dotDotDashHeavy", UnderlineStyle::DotDotDashHeavy},
        {"wavy", UnderlineStyle::Wavy},
        {"wavyHeavy", UnderlineStyle::WavyHeavy},
        {"wavyDbl", UnderlineStyle::WavyDouble},
    }};
    // Absent means None, the listed "none" is also None, and any unlisted value is Single.
    return underline ? lookup(table, *underline, UnderlineStyle::Single) : UnderlineStyle::None;
}

StrikeStyle strike_style(const std::optional<std::string>& strike) {
    static constexpr std::array<std::pair<std::string_view, StrikeStyle>, 3> table{{
        {"noStrike", StrikeStyle::None},
        {"sngStrike", StrikeStyle::Single},
        {"dblStrike", StrikeStyle::Double},
    }};
    // As with underline: absent is None and an unlisted string is Single.
    return strike ? lookup(table, *strike, StrikeStyle::Single) : StrikeStyle::None;
}

TextCaps text_caps(const std::optional<std::string>& caps) {
    static constexpr std::array<std::pair<std::string_view, TextCaps>, 2> table{{
        {"all", TextCaps::All},
        {"small", TextCaps::Small},
    }};
    // Both absent and unlisted values leave the letters as they are.
    return caps ? lookup(table, *caps, TextCaps::None) : TextCaps::None;
}

TabAlign tab_align(const std::optional<std::string>& align) {
    static constexpr std::array<std::pair<std::string_view, TabAlign>, 3> table{{
        {"ctr", TabAlign::Center},
        {"r", TabAlign::Right},
        {"dec", TabAlign::Decimal},
    }};
    // Left is the fallback for absent and unlisted alignments alike.
    return align ? lookup(table, *align, TabAlign::Left) : TabAlign::Left;
}

}  // namespace deckforge
