// Images registered once per export: pictures and picture backgrounds look
// their media up by a cache key, and every outcome, failures included, is
// remembered so that a missing or broken image is reported once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pdf-typeset/context.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// The image index cached under `key`. On first use the media named
// `media_name` is registered; when it is absent from the package,
// ImageDropped is raised with `missing_reason()`. A failed registration has
// reported itself in the document.
template <class MissingReason>
std::optional<std::uint32_t> cached_image(typeset::DocumentContext& context, RenderState& state,
                                          const std::string& key, const std::string* media_name,
                                          MissingReason&& missing_reason) {
    if (const auto cached = state.image_cache.find(key); cached != state.image_cache.end()) {
        if (!cached->second.registered) return std::nullopt;
        return cached->second.index;
    }
    const std::string* bytes = nullptr;
    if (media_name != nullptr && state.media != nullptr) {
        if (const auto found = state.media->find(*media_name); found != state.media->end()) bytes = &found->second;
    }
    if (bytes == nullptr) {
        state.degradations.push_back({typeset::degrade::ImageDropped{missing_reason()}});
        state.image_cache.emplace(key, CachedImage{});
        return std::nullopt;
    }
    const std::optional<std::uint32_t> index = typeset::add_image(
        context, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    state.image_cache.emplace(key, CachedImage{index.has_value(), index.value_or(0)});
    return index;
}

}  // namespace deckforge::render
