// The face database of one export. Faces are only ever appended, so a face
// id (its slot) stays valid for the database's life.
//
// Font files given as bytes are read with FreeType: every face of a
// collection is described (families, PostScript name, weight, style);
// faces FreeType cannot open, faces that are not TrueType/OpenType and faces
// without a family name are skipped without a word.
#include <algorithm>

#include "faces/database_access.hpp"
#include "faces/face_tables.hpp"
#include "faces/mapped_file.hpp"

namespace deckforge::typeset {
namespace {

// Collections in the wild hold a few dozen faces; a header claiming more is
// damage, and each face costs a parse.
constexpr FT_Long kMaxFacesPerFile = 256;

// Every id of a database carries this generation; the default FaceId (0)
// is never valid.
constexpr std::uint32_t kGeneration = 1;

}  // namespace

struct FaceDatabase::State {
    std::shared_ptr<ft::Library> library;
    bool library_tried = false;
    std::vector<FaceEntry> faces;
};

FaceDatabase::FaceDatabase() : state_(std::make_unique<State>()) {}
FaceDatabase::~FaceDatabase() = default;
FaceDatabase::FaceDatabase(FaceDatabase&&) noexcept = default;
FaceDatabase& FaceDatabase::operator=(FaceDatabase&&) noexcept = default;

std::shared_ptr<ft::Library> FaceDatabaseAccess::library(const FaceDatabase& database) {
    auto& state = *database.state_;
    if (!state.library_tried) {
        state.library = ft::Library::create();
        state.library_tried = true;
    }
    return state.library;
}

void FaceDatabaseAccess::append(FaceDatabase& database, FaceEntry entry) {
    auto& faces = database.state_->faces;
    entry.id = FaceId{static_cast<std::uint32_t>(faces.size()), kGeneration};
    faces.push_back(std::move(entry));
}

void FaceDatabaseAccess::add_family(FaceDatabase& database, std::size_t slot, std::string family) {
    auto& faces = database.state_->faces;
    if (slot >= faces.size()) return;
    auto& families = faces[slot].families;
    if (std::find(families.begin(), families.end(), family) == families.end()) families.push_back(std::move(family));
}

std::size_t FaceDatabase::add_font_file(FontBytes bytes) {
    auto library = FaceDatabaseAccess::library(*this);
    const auto first = ft::Face::open(library, bytes, 0);
    if (!first) return 0;
    const FT_Long count = std::min(first->get()->num_faces, kMaxFacesPerFile);
    std::size_t added = 0;
    for (FT_Long index = 0; index < count; ++index) {
        auto opened = index == 0 ? std::nullopt : ft::Face::open(library, bytes, static_cast<std::uint32_t>(index));
        const ft::Face* face = index == 0 ? &*first : opened ? &*opened : nullptr;
        if (face == nullptr || !face->is_sfnt()) continue;
        const auto names = ft::name_records(face->get());
        FaceEntry entry;
        entry.families = family_names(names);
        if (entry.families.empty()) continue;
        const auto metrics = read_metrics(*face);
        entry.postscript_name = clean_postscript_name(names);
        entry.weight = metrics.weight;
        entry.style = metrics.style;
        entry.face_index = static_cast<std::uint32_t>(index);
        entry.data = bytes;
        FaceDatabaseAccess::append(*this, std::move(entry));
        ++added;
    }
    return added;
}

const std::vector<FaceEntry>& FaceDatabase::faces() const { return state_->faces; }

const FaceEntry* FaceDatabase::face(FaceId id) const {
    if (id.generation != kGeneration || id.slot >= state_->faces.size()) return nullptr;
    return &state_->faces[id.slot];
}

std::optional<FontBytes> FaceDatabase::face_data(FaceId id) const {
    const FaceEntry* entry = face(id);
    if (entry == nullptr) return std::nullopt;
    if (!entry->path.empty()) return map_font_file(entry->path);
    if (entry->data.empty()) return std::nullopt;
    return entry->data;
}

}  // namespace deckforge::typeset
