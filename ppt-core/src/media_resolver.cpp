/*
 * Looks up relationship ids in the optional relationship map and resolves their targets. Media
 * lengths come from a separate map keyed by bare file name.
 */
#include "media_resolver.hpp"

namespace deckforge {

std::optional<std::string> MediaResolver::media_name(std::string_view rel_id) const {
    auto part = part_name(rel_id);
    if (!part) return std::nullopt;
    return std::string(last_segment(*part));
}

std::optional<std::string> MediaResolver::part_name(std::string_view rel_id) const {
    if (relationships_ == nullptr) return std::nullopt;
    const auto found = relationships_->find(rel_id);
    if (found == relationships_->end()) return std::nullopt;
    return resolve_target(found->second.target);
}

std::uint64_t MediaResolver::length(std::string_view media_name) const {
    const auto found = media_.find(media_name);
    return found == media_.end() ? 0 : found->second;
}

}  // namespace deckforge
