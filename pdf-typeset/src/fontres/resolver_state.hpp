// The resolver's tables, shared with the document context that resolves
// families and characters against them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fontres/symbol_charts.hpp"
#include "pdf-typeset/fontres.hpp"

namespace deckforge::typeset {

// The family list fontconfig's configuration makes of a request, in the
// order fontconfig would try them; empty when it has no configuration.
std::vector<std::string> configured_families(const std::string& family);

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

    // fontconfig's configuration describes the system's fonts, so it is
    // consulted only over them: a database of compiled-in faces alone
    // resolves alike on every machine.
    bool use_configuration = false;
    // Normalised family -> the normalised family the configuration
    // substitutes for it; nothing when it offers no more than its default.
    std::unordered_map<std::string, std::optional<std::string>> configured;
    // The family the configuration's default sans-serif comes to.
    std::optional<std::optional<std::string>> default_sans;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Requested family text -> its symbol font, when the database has none.
    std::unordered_map<std::string, std::optional<SymbolFont>, TextHash, std::equal_to<>> symbol_families;

    // Enters the faces added since the last call; the index never shrinks.
    void index_new_faces();
    // select_face among the faces listed under a normalised name.
    std::optional<FaceId> lookup(const std::string& normalized, bool bold, bool italic) const;
    // The face of the family that fontconfig's configured substitutions
    // give a normalised name: its metric-compatible alias, or a face of its
    // class (serif, monospace). Nothing when fontconfig knows the name only
    // as its default sans-serif, or is not there.
    std::optional<FaceId> configured_substitute(const std::string& normalized, bool bold, bool italic);

private:
    std::optional<std::string> first_indexed(const std::vector<std::string>& families) const;
    std::optional<std::string> configured_choice(const std::string& normalized);
};

}  // namespace deckforge::typeset
