// Choosing one face of a family for a bold/italic request.
#include <cstdlib>
#include <tuple>

#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset {

bool face_is_bold(const FaceEntry& face) { return face.weight >= 600; }
bool face_is_italic(const FaceEntry& face) { return face.style != FaceStyle::Normal; }

std::optional<FaceId> select_face(const FaceDatabase& database, std::span<const FaceId> family, bool bold,
                                  bool italic) {
    const int target = bold ? 700 : 400;
    // Style first (exact, then oblique, then the opposite), then weight
    // distance; the name and face index only make ties deterministic.
    const auto rank = [&](const FaceEntry& face) {
        const bool exact = italic ? face.style == FaceStyle::Italic : face.style == FaceStyle::Normal;
        const int style = exact ? 0 : face.style == FaceStyle::Oblique ? 1 : 2;
        return std::tuple(style, std::abs(face.weight - target), std::string_view(face.postscript_name),
                          face.face_index);
    };
    const FaceEntry* best = nullptr;
    for (const FaceId id : family) {
        const FaceEntry* face = database.face(id);
        if (face == nullptr) continue;
        if (best == nullptr || rank(*face) < rank(*best)) best = face;
    }
    if (best == nullptr) return std::nullopt;
    return best->id;
}

}  // namespace deckforge::typeset
