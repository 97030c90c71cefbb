// What the rest of the library reaches inside a face database: the FreeType
// library its faces are opened with (one per database, so one per export)
// and the append of a described face.
#pragma once

#include <memory>
#include <string>

#include "faces/freetype.hpp"
#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset {

struct FaceDatabaseAccess {
    // Null only when FreeType cannot start.
    static std::shared_ptr<ft::Library> library(const FaceDatabase& database);
    // Gives the entry the next id and appends it.
    static void append(FaceDatabase& database, FaceEntry entry);
    // Lists one more family name for the face in `slot`, unless it has it.
    static void add_family(FaceDatabase& database, std::size_t slot, std::string family);
};

}  // namespace deckforge::typeset
