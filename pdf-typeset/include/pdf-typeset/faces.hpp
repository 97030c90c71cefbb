// Font faces for one export: the face database (system fonts, the
// compiled-in faces, font files given by the caller), face selection inside
// a family, and the used-font record that layout measures with and font
// embedding writes out.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf-core/error.hpp"

namespace deckforge::typeset {

// The bytes of a font file, shared: a compiled-in array, a mapped file or an
// owned buffer. A collection file stays whole.
class FontBytes {
public:
    FontBytes() = default;
    FontBytes(std::shared_ptr<const void> owner, std::string_view bytes) : owner_(std::move(owner)), bytes_(bytes) {}
    static FontBytes owned(std::string bytes) {
        auto holder = std::make_shared<const std::string>(std::move(bytes));
        const std::string_view view(*holder);
        return FontBytes(std::move(holder), view);
    }
    // Bytes that live as long as the program (compiled-in data).
    static FontBytes static_bytes(std::string_view bytes) { return FontBytes(nullptr, bytes); }

    std::string_view view() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

private:
    std::shared_ptr<const void> owner_;
    std::string_view bytes_;
};

// A database slot and the generation it was filled in; stable for the life
// of the database.
struct FaceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    friend bool operator==(const FaceId&, const FaceId&) = default;
    friend auto operator<=>(const FaceId&, const FaceId&) = default;
};

enum class FaceStyle : std::uint8_t { Normal, Italic, Oblique };

struct FaceEntry {
    FaceId id;
    std::vector<std::string> families;  // as stored in the font, localised names included
    std::string postscript_name;
    std::uint16_t weight = 400;  // OS/2 weight class, 100-900
    FaceStyle style = FaceStyle::Normal;
    std::uint32_t face_index = 0;  // inside a collection file
    std::string path;              // file source; empty for in-memory sources
    FontBytes data;                // in-memory source
};

class FaceDatabase {
public:
    FaceDatabase();
    ~FaceDatabase();
    FaceDatabase(FaceDatabase&&) noexcept;
    FaceDatabase& operator=(FaceDatabase&&) noexcept;

    // Adds the operating system's fonts (fontconfig's cache).
    void load_system_fonts();
    // Adds the fifteen compiled-in faces, in their fixed order.
    void register_compiled_in_faces();
    // Adds every face found in the bytes; bytes without a parseable face add
    // nothing. Returns how many faces were added.
    std::size_t add_font_file(FontBytes bytes);

    const std::vector<FaceEntry>& faces() const;
    // Null when the id is not (or no longer) valid.
    const FaceEntry* face(FaceId id) const;
    // The face's file bytes: mapped for file sources, shared for in-memory
    // ones; nothing when the file cannot be read.
    std::optional<FontBytes> face_data(FaceId id) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    friend struct FaceDatabaseAccess;
};

bool face_is_bold(const FaceEntry& face);    // weight >= 600
bool face_is_italic(const FaceEntry& face);  // italic or oblique

// Chooses within one family for a bold/italic request; none for an empty
// family. Invalid ids are skipped.
std::optional<FaceId> select_face(const FaceDatabase& database, std::span<const FaceId> family, bool bold,
                                  bool italic);

// The facts of one face that font embedding needs.
struct FontFile {
    FontBytes bytes;
    std::uint32_t face_index = 0;
    std::string postscript_name;
    std::uint16_t glyph_count = 0;
    std::vector<double> advance_widths;  // per glyph, 1/1000 em
    double ascent = 0.0;                 // 1/1000 em
    double descent = 0.0;                // negative below the baseline
    double cap_height = 0.0;
    std::array<double, 4> bbox{};  // xMin, yMin, xMax, yMax
    double italic_angle = 0.0;
    bool fixed_pitch = false;
    bool embed_whole = false;
};

// Fails with Unsupported "fontfile: not a parseable TTF/OTF or face index out
// of bounds".
pdf::Result<FontFile> load_font_file(FontBytes bytes, std::uint32_t face_index);

// The face's Unicode character map with a lookup cache; private to faces.
class CharMap;

// A face the document draws with; referred to by its index in the
// document's used-font list.
struct UsedFont {
    FaceId face;
    std::uint16_t units_per_em = 0;
    double ascent = 0.0;     // em
    double descent = 0.0;    // em, positive
    double line_gap = 0.0;   // em
    double underline_position = -0.1;
    double underline_thickness = 0.05;
    double strikeout_position = 0.28;
    double strikeout_size = 0.05;
    FontFile file;  // advance widths live here
    std::shared_ptr<CharMap> cmap;
};

// Glyph id of a character, 0 when unmapped; cached per used font.
std::uint16_t glyph_for(const UsedFont& font, char32_t character);
// Advance in points at `size`; 0 for a glyph beyond the width list.
double advance(const UsedFont& font, std::uint16_t glyph, double size);

// The sixteenth compiled-in file: Liberation Sans Regular, never registered,
// parsed when a chosen face does not parse.
FontBytes last_resort_font();

}  // namespace deckforge::typeset
