#include "pdf_warnings.hpp"

#include <bitset>

namespace deckforge::py {

namespace {

constexpr std::string_view kWarningPrefix = "deckforge PDF export: ";
constexpr std::size_t kKindCount = std::variant_size_v<typeset::Degradation::Payload>;

}  // namespace

std::vector<std::string> degradation_warnings(const std::vector<typeset::Degradation>& degradations) {
    std::vector<std::string> messages;
    std::bitset<kKindCount> warned;
    for (const typeset::Degradation& degradation : degradations) {
        const auto kind = static_cast<std::size_t>(degradation.kind());
        if (warned.test(kind)) continue;
        warned.set(kind);
        messages.push_back(std::string(kWarningPrefix) + degradation.display());
    }
    return messages;
}

}  // namespace deckforge::py
