// fontconfig's own substitutions for a family the database lacks: the
// metric-compatible aliases its configuration lists (Palatino Linotype ->
// P052, Cambria -> Caladea) and the class its rules give a name (Consolas
// is monospace, Georgia serif), so that a serif or monospace request does
// not come out in the sans-serif last resort.
//
// FcConfigSubstitute rewrites a pattern's family list into the order
// fontconfig would try: the name, its aliases, then the families of its
// generic class, with the generic name itself among them. The first family
// of that list the database has is the candidate. fontconfig answers every
// name, an unknown one with its default sans-serif; a candidate that is no
// more than that default is not taken, so such names keep the last resort.
#include <fontconfig/fontconfig.h>

#include "fontres/resolver_state.hpp"

namespace deckforge::typeset {
namespace {

// A configuration's list holds a few hundred names at most; the bound keeps
// a pathological one cheap.
constexpr int kMaxConfiguredFamilies = 1024;

// Serif and monospace are the classes the sans-serif last resort gets wrong;
// the first generic name in the list is the class the rules gave.
bool serif_or_monospace(const std::vector<std::string>& families) {
    for (const auto& family : families) {
        const std::string name = normalize_family(family);
        if (name == "serif" || name == "monospace") return true;
        if (name == "sans-serif" || name == "system-ui") return false;
    }
    return false;
}

}  // namespace

std::vector<std::string> configured_families(const std::string& family) {
    std::vector<std::string> out;
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr) return out;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return out;
    if (FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) &&
        FcConfigSubstitute(config, pattern, FcMatchPattern)) {
        FcChar8* value = nullptr;
        for (int n = 0; n < kMaxConfiguredFamilies; ++n) {
            if (FcPatternGetString(pattern, FC_FAMILY, n, &value) != FcResultMatch) break;
            out.emplace_back(reinterpret_cast<const char*>(value));
        }
    }
    FcPatternDestroy(pattern);
    return out;
}

std::optional<std::string> FontResolver::State::first_indexed(const std::vector<std::string>& families) const {
    for (const auto& family : families) {
        std::string name = normalize_family(family);
        if (family_index.contains(name)) return name;
    }
    return std::nullopt;
}

std::optional<std::string> FontResolver::State::configured_choice(const std::string& normalized) {
    const auto families = configured_families(normalized);
    auto chosen = first_indexed(families);
    if (!chosen || serif_or_monospace(families)) return chosen;
    if (!default_sans) default_sans = first_indexed(configured_families("sans-serif"));
    if (chosen == *default_sans) return std::nullopt;
    return chosen;
}

std::optional<FaceId> FontResolver::State::configured_substitute(const std::string& normalized, bool bold,
                                                                 bool italic) {
    // A symbol font's codes are read as Unicode and drawn from text faces;
    // the configuration's stand-in (Standard Symbols PS for Symbol) has no
    // Unicode character map to draw them with.
    if (!use_configuration || symbol_font(normalized)) return std::nullopt;
    auto it = configured.find(normalized);
    if (it == configured.end()) it = configured.emplace(normalized, configured_choice(normalized)).first;
    if (!it->second) return std::nullopt;
    return lookup(*it->second, bold, italic);
}

}  // namespace deckforge::typeset
