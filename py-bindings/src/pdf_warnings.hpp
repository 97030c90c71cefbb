// The warnings a PDF export raises for what it could not draw faithfully.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf-typeset/degradation.hpp"

namespace deckforge::py {

// One message per degradation kind, from the first degradation of that kind,
// in the order collected: a deck that substitutes the same font on every
// slide should say so once, not once per slide.
std::vector<std::string> degradation_warnings(const std::vector<typeset::Degradation>& degradations);

// The same selection as kind names ("font_substituted", ...) with their
// display texts, for callers that collect degradations instead of warning.
struct KindMessage {
    std::string_view kind;
    std::string message;
};
std::vector<KindMessage> degradation_kinds(const std::vector<typeset::Degradation>& degradations);

}  // namespace deckforge::py
