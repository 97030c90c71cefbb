// The operating system's fonts, from fontconfig's cache: no directory walk
// and no font parsing here, so the cost is one list query. Only TrueType and
// OpenType files are taken (what the embedder can write), and only the
// default instance of a variable font.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <fontconfig/fontconfig.h>

#include "faces/database_access.hpp"

namespace deckforge::typeset {
namespace {

struct PatternSet {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, FC_INDEX, FC_FILE,
                                            FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = nullptr;
    ~PatternSet() {
        if (fonts != nullptr) FcFontSetDestroy(fonts);
        if (objects != nullptr) FcObjectSetDestroy(objects);
        if (pattern != nullptr) FcPatternDestroy(pattern);
    }
};

std::optional<std::string> string_of(FcPattern* font, const char* object, int n = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, n, &value) != FcResultMatch || value == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value));
}

bool embeddable_format(const std::optional<std::string>& format) {
    return format && (*format == "TrueType" || *format == "CFF");
}

std::optional<FaceEntry> describe(FcPattern* font) {
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index < 0) return std::nullopt;
    // Named instances of a variable font carry their number above bit 16.
    if ((index >> 16) != 0) return std::nullopt;
    if (!embeddable_format(string_of(font, FC_FONTFORMAT))) return std::nullopt;
    auto file = string_of(font, FC_FILE);
    if (!file || file->empty()) return std::nullopt;

    FaceEntry entry;
    for (int n = 0;; ++n) {
        auto family = string_of(font, FC_FAMILY, n);
        if (!family) break;
        if (std::find(entry.families.begin(), entry.families.end(), *family) == entry.families.end())
            entry.families.push_back(std::move(*family));
    }
    if (entry.families.empty()) return std::nullopt;
    entry.postscript_name = string_of(font, FC_POSTSCRIPT_NAME).value_or("");
    double weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(font, FC_WEIGHT, 0, &weight) == FcResultMatch) {
        entry.weight = static_cast<std::uint16_t>(std::clamp(std::lround(FcWeightToOpenTypeDouble(weight)), 1L, 1000L));
    }
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    entry.style = slant == FC_SLANT_OBLIQUE  ? FaceStyle::Oblique
                  : slant == FC_SLANT_ITALIC ? FaceStyle::Italic
                                             : FaceStyle::Normal;
    entry.face_index = static_cast<std::uint32_t>(index);
    entry.path = std::move(*file);
    return entry;
}

}  // namespace

void FaceDatabase::load_system_fonts() {
    // The current configuration is fontconfig's own process-wide cache of
    // the font directories; the list below is built fresh for each call.
    if (FcConfigGetCurrent() == nullptr) return;
    PatternSet query;
    if (query.pattern == nullptr || query.objects == nullptr) return;
    query.fonts = FcFontList(nullptr, query.pattern, query.objects);
    if (query.fonts == nullptr) return;

    std::vector<FaceEntry> entries;
    entries.reserve(static_cast<std::size_t>(query.fonts->nfont));
    for (int i = 0; i < query.fonts->nfont; ++i) {
        if (auto entry = describe(query.fonts->fonts[i])) entries.push_back(std::move(*entry));
    }
    // The cache's order depends on how it was built; file and face order
    // does not, and ties in face selection then fall the same way everywhere.
    std::sort(entries.begin(), entries.end(), [](const FaceEntry& a, const FaceEntry& b) {
        return std::tie(a.path, a.face_index) < std::tie(b.path, b.face_index);
    });
    for (auto& entry : entries) FaceDatabaseAccess::append(*this, std::move(entry));
}

}  // namespace deckforge::typeset
