// FreeType behind a small RAII layer: one library per export, faces opened
// from shared bytes, and bounds-checked readers of raw table bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset::ft {

// One FT_Library, shared by every face opened through it so that no face
// outlives the library it was created in.
class Library {
public:
    // Null when FreeType cannot start (out of memory).
    static std::shared_ptr<Library> create();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    FT_Library get() const { return library_; }

private:
    explicit Library(FT_Library library) : library_(library) {}
    FT_Library library_;
};

// An open face; keeps its bytes and its library alive.
class Face {
public:
    // Nothing when the bytes hold no face at that index. Only indexes below
    // 65536 are accepted: FreeType reads the upper bits as a named instance.
    // A face whose head table gives 0 units per em (which FreeType refuses)
    // is opened from a copy that says 1000, the scale its values are read
    // with anyway; units_per_em_was_zero() tells.
    static std::optional<Face> open(std::shared_ptr<Library> library, FontBytes bytes, std::uint32_t index);
    Face(Face&& other) noexcept;
    Face& operator=(Face&& other) noexcept;
    ~Face();

    FT_Face get() const { return face_; }
    const FontBytes& bytes() const { return bytes_; }
    bool is_sfnt() const;
    bool units_per_em_was_zero() const { return units_per_em_was_zero_; }
    // The raw bytes of a table; empty when the face has none.
    std::string table(FT_ULong tag) const;
    bool has_table(FT_ULong tag) const;

private:
    Face(std::shared_ptr<Library> library, FontBytes bytes, FT_Face face)
        : library_(std::move(library)), bytes_(std::move(bytes)), face_(face) {}
    std::shared_ptr<Library> library_;
    FontBytes bytes_;
    FT_Face face_ = nullptr;
    bool units_per_em_was_zero_ = false;
};

// Big-endian reads that yield nothing past the end.
std::optional<std::uint16_t> read_u16(std::string_view data, std::size_t offset);
std::optional<std::int16_t> read_i16(std::string_view data, std::size_t offset);

// The Unicode subtable to look characters up in: among platform 0 and
// platform 3 encodings 1 and 10, formats 0, 4, 6, 10, 12 and 13 only, a
// full-repertoire one before a BMP one; null when there is none.
FT_CharMap unicode_charmap(FT_Face face);

// Name records decoded to UTF-8: platform 0 and 3 (encodings 0, 1, 10) from
// UTF-16BE, platform 1 roman when plain ASCII. Records that do not decode are
// left out.
struct NameRecord {
    std::uint16_t platform = 0;
    std::uint16_t encoding = 0;
    std::uint16_t language = 0;
    std::uint16_t name_id = 0;
    std::string text;
};
std::vector<NameRecord> name_records(FT_Face face);

}  // namespace deckforge::typeset::ft
