// Attribute text of the model to the enums of the resolved slide.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ppt-core/drawing_values.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

// "b" is bottom, "ctr" middle, anything else (or nothing) top; text bodies
// and table cells use the same values.
TextAnchor text_anchor(const std::optional<std::string>& anchor);
// "ctr", "r", "just", "dist"; anything else (or nothing) is left.
TextAlign text_align(const std::optional<std::string>& align);
// Nothing and "horz" are horizontal; an unknown value counts as "vert".
VerticalText vertical_text(const std::optional<std::string>& vert);
LineDash line_dash(const std::optional<std::string>& dash);
// "rnd" and "sq"; anything else (or nothing) is flat.
LineCap line_cap(const std::optional<std::string>& cap);
// "round" and "bevel"; anything else (or nothing) is a miter.
LineJoin line_join(const std::optional<std::string>& join);
// "dbl", "thickThin", "thinThick", "tri"; anything else (or nothing) is single.
CompoundLine compound_line(const std::optional<std::string>& compound);
// An unknown type draws no end; unknown sizes are medium.
LineEndStyle line_end_style(const std::optional<LineEnd>& end);
// Unknown digits are arabic, unknown endings a period; nothing is
// "arabicPeriod".
NumberScheme number_scheme(const std::optional<std::string>& scheme);

// Nothing and "none" draw no line; a value we do not know is a single line.
UnderlineStyle underline_style(const std::optional<std::string>& underline);
// Nothing and "noStrike" draw no line; a value we do not know is a single line.
StrikeStyle strike_style(const std::optional<std::string>& strike);
// "all" and "small"; anything else (or nothing) leaves the letters as written.
TextCaps text_caps(const std::optional<std::string>& caps);
// "ctr", "r", "dec"; anything else (or nothing) is left.
TabAlign tab_align(const std::optional<std::string>& align);

}  // namespace deckforge
