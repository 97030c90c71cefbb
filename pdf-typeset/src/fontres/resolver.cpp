// The font resolver of one export: the family index over the database, the
// substitution table and fallback list of the platform, and the pinned
// last-resort face.
#include <algorithm>

#include "fontres/platform_tables.hpp"
#include "fontres/resolver_state.hpp"

namespace deckforge::typeset {

HostPlatform build_platform() {
#if defined(__APPLE__)
    return HostPlatform::MacOs;
#elif defined(_WIN32)
    return HostPlatform::Windows;
#else
    return HostPlatform::Linux;
#endif
}

void FontResolver::State::index_new_faces() {
    const auto& faces = database.faces();
    for (; indexed < faces.size(); ++indexed) {
        const FaceEntry& face = faces[indexed];
        for (const auto& family : face.families) {
            auto& list = family_index[normalize_family(family)];
            // Two names of one face may normalise alike; list the face once.
            if (list.empty() || list.back() != face.id) list.push_back(face.id);
        }
    }
}

std::optional<FaceId> FontResolver::State::lookup(const std::string& normalized, bool bold, bool italic) const {
    const auto it = family_index.find(normalized);
    if (it == family_index.end()) return std::nullopt;
    return select_face(database, it->second, bold, italic);
}

FontResolver::FontResolver() : state_(std::make_unique<State>()) {}
FontResolver::FontResolver(FontResolver&&) noexcept = default;
FontResolver& FontResolver::operator=(FontResolver&&) noexcept = default;
FontResolver::~FontResolver() = default;

pdf::Result<FontResolver> FontResolver::create(FaceDatabase database, HostPlatform platform) {
    FontResolver resolver;
    State& state = *resolver.state_;
    state.database = std::move(database);
    // System faces are the ones read from files; compiled-in and caller
    // faces live in memory.
    const auto& faces = state.database.faces();
    state.use_configuration =
        std::any_of(faces.begin(), faces.end(), [](const FaceEntry& face) { return !face.path.empty(); });
    state.database.register_compiled_in_faces();
    state.index_new_faces();
    for (const auto& row : substitution_rows(platform)) {
        std::vector<std::string> candidates;
        for (const auto& candidate : row.candidates) candidates.push_back(normalize_family(candidate));
        for (const auto& name : row.requested) state.substitutions[normalize_family(name)] = candidates;
    }
    for (const auto& family : fallback_families(platform)) state.fallback.push_back(normalize_family(family));
    const auto pinned = state.lookup("liberation sans", false, false);
    if (!pinned) return std::unexpected(pdf::Error::unsupported("bundled Liberation faces must load (build-time asset invariant)"));
    state.pinned = *pinned;
    return resolver;
}

const FaceDatabase& FontResolver::database() const { return state_->database; }

std::size_t FontResolver::add_font_file(FontBytes bytes) {
    const std::size_t added = state_->database.add_font_file(std::move(bytes));
    state_->index_new_faces();
    // A symbol font may have arrived.
    state_->symbol_families.clear();
    return added;
}

void FontResolver::set_substitution(std::string_view family, std::string_view candidate) {
    state_->substitutions[normalize_family(family)] = {normalize_family(candidate)};
}

std::span<const FaceId> FontResolver::family_faces(std::string_view normalized) const {
    const auto it = state_->family_index.find(std::string(normalized));
    if (it == state_->family_index.end()) return {};
    return it->second;
}

const std::vector<std::string>& FontResolver::fallback_list() const { return state_->fallback; }

FaceId FontResolver::pinned_face() const { return state_->pinned; }

}  // namespace deckforge::typeset
