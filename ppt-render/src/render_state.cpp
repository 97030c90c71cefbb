#include "render_state.hpp"

#include <algorithm>
#include <string>
#include <variant>

namespace deckforge::render {

void report_feature_once(RenderState& state, std::string_view tag, std::string_view message) {
    const bool reported = std::any_of(state.degradations.begin(), state.degradations.end(), [&](const auto& d) {
        const auto* feature = std::get_if<typeset::degrade::FeatureDegraded>(&d.payload);
        return feature != nullptr && feature->tag == tag;
    });
    if (!reported) {
        state.degradations.push_back({typeset::degrade::FeatureDegraded{std::string(tag), std::string(message)}});
    }
}

}  // namespace deckforge::render
