// The resolver's tables, shared with the document context that resolves
// families and characters against them.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf-typeset/fontres.hpp"

namespace deckforge::typeset {

struct FontResolver::State {
    FaceDatabase database;
    // Normalised family name -> faces, in database order.
    std::unordered_map<std::string, std::vector<FaceId>> family_index;
    // Faces of the database already entered in the family index.
    std::size_t indexed = 0;
    // Normalised family name -> normalised candidates, tried in order.
    std::unordered_map<std::string, std::vector<std::string>> substitutions;
    std::vector<std::string> fallback;
    FaceId pinned;

    // Enters the faces added since the last call; the index never shrinks.
    void index_new_faces();
    // select_face among the faces listed under a normalised name.
    std::optional<FaceId> lookup(const std::string& normalized, bool bold, bool italic) const;
};

}  // namespace deckforge::typeset
