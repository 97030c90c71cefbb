// A face opened for drawing: its Unicode character map with a lookup cache,
// the embedding facts and the used-font record built from it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "faces/freetype.hpp"
#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset {

class CharMap {
public:
    explicit CharMap(ft::Face face);
    // 0 when the face maps nothing to the character.
    std::uint16_t glyph(char32_t character) const;
    const ft::Face& face() const { return face_; }

private:
    ft::Face face_;
    bool has_unicode_map_ = false;
    mutable std::unordered_map<char32_t, std::uint16_t> cache_;
};

// The embedding facts of an open face; fails like load_font_file.
pdf::Result<FontFile> read_font_file(const ft::Face& face);

// Opens a face for drawing; nothing when it does not parse as TrueType or
// OpenType at that index.
std::shared_ptr<CharMap> open_char_map(std::shared_ptr<ft::Library> library, FontBytes bytes,
                                       std::uint32_t face_index);

// The used-font record of an opened face.
pdf::Result<UsedFont> make_used_font(FaceId id, std::shared_ptr<CharMap> cmap);

}  // namespace deckforge::typeset
