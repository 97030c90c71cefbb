#include "ppt-core/resolve.hpp"

namespace deckforge {

ResolvedColor resolve_color(const Color&, const ColorMap&, const Theme*, const std::optional<ResolvedColor>&) {
    return {};
}

ResolvedFill resolve_fill(const std::optional<Fill>&, const std::optional<StyleRef>&, const ColorMap&, const Theme*) {
    return NoColor{};
}

std::optional<ResolvedLine> resolve_line(const std::optional<Line>&, const std::optional<StyleRef>&, const ColorMap&,
                                         const Theme*) {
    return std::nullopt;
}

}  // namespace deckforge
