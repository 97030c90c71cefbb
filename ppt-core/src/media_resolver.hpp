// Resolving a part's relationship ids: pictures to their media files, graphic
// frames to the parts holding their content.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package.hpp"
#include "relationships.hpp"

namespace deckforge {

class MediaResolver {
public:
    // `relationships` is null for parts read without relationships (layouts
    // and masters): nothing resolves then.
    MediaResolver(const Relationships* relationships, const MediaLengths& media)
        : relationships_(relationships), media_(media) {}

    // Bare file name of the relationship's target (the media map key), or
    // nothing when the id has no relationship.
    std::optional<std::string> media_name(std::string_view rel_id) const;
    // Full name of the relationship's target part, or nothing when the id
    // has no relationship.
    std::optional<std::string> part_name(std::string_view rel_id) const;
    // Byte length of a media file; 0 when it is not in the package.
    std::uint64_t length(std::string_view media_name) const;

private:
    const Relationships* relationships_;
    const MediaLengths& media_;
};

}  // namespace deckforge
