#include "pdf_warnings.hpp"

#include <array>
#include <bitset>

namespace deckforge::py {

namespace {

constexpr std::string_view kWarningPrefix = "deckforge PDF export: ";
constexpr std::size_t kKindCount = std::variant_size_v<typeset::Degradation::Payload>;

// In DegradationKind order.
constexpr std::array<std::string_view, kKindCount> kKindNames = {
    "font_substituted", "font_style_missing", "glyph_missing",   "unsupported_preset",
    "gradient_degraded", "image_dropped",     "feature_degraded",
};

}  // namespace

std::vector<KindMessage> degradation_kinds(const std::vector<typeset::Degradation>& degradations) {
    std::vector<KindMessage> found;
    std::bitset<kKindCount> seen;
    for (const typeset::Degradation& degradation : degradations) {
        const auto kind = static_cast<std::size_t>(degradation.kind());
        if (seen.test(kind)) continue;
        seen.set(kind);
        found.push_back({kKindNames[kind], degradation.display()});
    }
    return found;
}

std::vector<std::string> degradation_warnings(const std::vector<typeset::Degradation>& degradations) {
    std::vector<std::string> messages;
    for (KindMessage& found : degradation_kinds(degradations)) {
        messages.push_back(std::string(kWarningPrefix) + found.message);
    }
    return messages;
}

}  // namespace deckforge::py
