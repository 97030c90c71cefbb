// Font resolution: requested family text to a face of the database, with
// substitution, a last resort and per-character fallback.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf-typeset/faces.hpp"

namespace deckforge::typeset {

enum class HostPlatform : std::uint8_t { MacOs, Windows, Linux };

// The platform this module was built for.
HostPlatform build_platform();

// NFKC, full lower-casing, white space runs collapsed to one blank, trimmed.
std::string normalize_family(std::string_view family);

struct ResolvedFace {
    std::string family;  // the chosen face's first family name as stored
    std::string postscript_name;
    FaceId face;
    std::uint32_t face_index = 0;
    bool bold = false;    // as requested
    bool italic = false;  // as requested
};

// Which of a run's typefaces is requested: east-asian text prefers the
// east-asian face, text in a complex script (Arabic, Hebrew, Indic, Thai...)
// the complex-script face when there is one, other text the latin one;
// "Calibri" when none is given.
std::string run_family(std::string_view text, const std::optional<std::string>& latin,
                       const std::optional<std::string>& east_asian, const std::optional<std::string>& complex_script);

}  // namespace deckforge::typeset

namespace deckforge::typeset {

// One per export: the database, the family index, the substitution table,
// the fallback list and the pinned last-resort face. Over the system's fonts
// it also consults fontconfig's configured substitutions, between the
// substitution table and the last resort.
class FontResolver {
public:
    // Registers the compiled-in faces and builds the tables for the platform.
    // Fails (Unsupported, "bundled Liberation faces must load (build-time
    // asset invariant)") only when the compiled-in assets are broken.
    static pdf::Result<FontResolver> create(FaceDatabase database, HostPlatform platform);

    FontResolver(FontResolver&&) noexcept;
    FontResolver& operator=(FontResolver&&) noexcept;
    ~FontResolver();

    const FaceDatabase& database() const;
    // Adds every face of a font file and rebuilds the family index.
    std::size_t add_font_file(FontBytes bytes);
    // A substitution override: the normalised family maps to the single
    // candidate, replacing any built-in row.
    void set_substitution(std::string_view family, std::string_view candidate);

    // The faces listed under a normalised family name; empty when none.
    std::span<const FaceId> family_faces(std::string_view normalized) const;
    // A run's text as Unicode when its family is a symbol font (Symbol,
    // Wingdings, Wingdings 2, Wingdings 3, Webdings) that the database has
    // no face of: each code the font's chart knows becomes its Unicode
    // character. Nothing for any other family, or when the font is there to
    // draw its own glyphs.
    std::optional<std::string> symbol_text(std::string_view family, std::string_view text);
    const std::vector<std::string>& fallback_list() const;
    FaceId pinned_face() const;

private:
    FontResolver();
    struct State;
    std::unique_ptr<State> state_;
    friend class DocumentContext;
};

}  // namespace deckforge::typeset
