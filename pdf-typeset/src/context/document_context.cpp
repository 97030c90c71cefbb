// The document under construction: used fonts, the per-document memos of
// font resolution, the registered images and the degradations raised on
// the way. Everything here lives for one export.
#include "pdf-typeset/context.hpp"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "faces/database_access.hpp"
#include "faces/loaded_face.hpp"
#include "flow/glyph_shaping.hpp"
#include "fontres/resolver_state.hpp"

namespace deckforge::typeset {
namespace {

// Puts the face's slot in the high 32 bits and its generation in the low 32, then mixes in the
// character, so equal (face, character) pairs always hash alike.
struct FaceCharHash {
    std::size_t operator()(const std::pair<FaceId, char32_t>& key) const {
        const std::uint64_t face = std::uint64_t{key.first.slot} << 32 | key.first.generation;
        return std::hash<std::uint64_t>{}(face * 0x9E3779B97F4A7C15ull ^ key.second);
    }
};

// Uses the same slot and generation packing as FaceCharHash, with no character.
struct FaceHash {
    std::size_t operator()(const FaceId& id) const {
        return std::hash<std::uint64_t>{}(std::uint64_t{id.slot} << 32 | id.generation);
    }
};

// Memo tables keyed by one face and one character, used by the coverage lookup and the
// per-character font lookup.
template <class T>
using FaceCharMemo = std::unordered_map<std::pair<FaceId, char32_t>, T, FaceCharHash>;

// Broken compiled-in assets are a build fault that no input can cause.
[[noreturn]] void asset_invariant_broken(const char* message) {
    std::fprintf(stderr, "pdf-typeset: %s\n", message);
    std::abort();
}

}  // namespace

// Per-export state behind DocumentContext. Every memo here only grows, so a result once computed
// is returned unchanged for the rest of the export.
struct DocumentContext::State {
    explicit State(FontResolver r) : resolver(std::move(r)) {}

    FontResolver resolver;
    std::vector<UsedFont> fonts;
    std::vector<image::ImageRecord> images;
    std::vector<SharedForm> forms;
    std::vector<Degradation> degradations;
    ExportTimings timings;

    // Face -> its opened character map: the face's own, or the last-resort
    // copy's when the face does not parse.
    std::unordered_map<FaceId, std::shared_ptr<CharMap>, FaceHash> opened;
    // Maps a face to its position in fonts, so each face is embedded once however many characters
    // pick it.
    std::unordered_map<FaceId, std::uint32_t, FaceHash> used_index;
    FaceCharMemo<bool> covered;
    // Keyed by the resolved face and the character. The value is an index into fonts and may point
    // to a fallback face.
    FaceCharMemo<std::uint32_t> char_font;
    // Keyed by the requested family string as given, before normalisation, so spellings that
    // normalise alike are resolved and reported separately.
    std::map<std::tuple<std::string, bool, bool>, ResolvedFace> resolved;
    // Holds the (family, character) pairs already reported as GlyphMissing, so each pair is raised
    // once per export.
    std::set<std::pair<std::string, char32_t>> glyph_missing_raised;
    flow::ShapingCache shaping;

    FontResolver::State& tables() { return *resolver.state_; }
    const std::shared_ptr<CharMap>& open(FaceId face);
    ResolvedFace describe(FaceId face, bool bold, bool italic) const;
};

// Opens a face's character map at most once. The last-resort font takes its place when the face is
// not enumerated, its bytes are unavailable or they do not parse. The returned reference stays
// valid because unordered_map keeps element references across later insertions.
const std::shared_ptr<CharMap>& DocumentContext::State::open(FaceId face) {
    if (const auto it = opened.find(face); it != opened.end()) return it->second;
    const FaceDatabase& database = resolver.database();
    auto library = FaceDatabaseAccess::library(database);
    std::shared_ptr<CharMap> map;
    const FaceEntry* entry = database.face(face);
    if (entry != nullptr) {
        if (auto bytes = database.face_data(face)) map = open_char_map(library, std::move(*bytes), entry->face_index);
    }
    if (map == nullptr) map = open_char_map(library, last_resort_font(), 0);
    if (map == nullptr) asset_invariant_broken("bundled Liberation Sans parses (build-time asset invariant)");
    return opened.emplace(face, std::move(map)).first->second;
}

// Expects the face to be enumerated, because the entry is dereferenced unchecked. The family it
// reports is the entry's first family name.
ResolvedFace DocumentContext::State::describe(FaceId face, bool bold, bool italic) const {
    const FaceEntry& entry = *resolver.database().face(face);
    return ResolvedFace{entry.families.front(), entry.postscript_name, face, entry.face_index, bold, italic};
}

DocumentContext::DocumentContext(FontResolver resolver) : state_(std::make_unique<State>(std::move(resolver))) {}
DocumentContext::DocumentContext(DocumentContext&&) noexcept = default;
DocumentContext& DocumentContext::operator=(DocumentContext&&) noexcept = default;
DocumentContext::~DocumentContext() = default;

FontResolver& DocumentContext::resolver() { return state_->resolver; }
const FontResolver& DocumentContext::resolver() const { return state_->resolver; }
const std::vector<UsedFont>& DocumentContext::fonts() const { return state_->fonts; }
std::vector<image::ImageRecord>& DocumentContext::images() { return state_->images; }
const std::vector<image::ImageRecord>& DocumentContext::images() const { return state_->images; }
std::vector<Degradation>& DocumentContext::degradations() { return state_->degradations; }
// Returns the form's position, starting at 0. Assembly uses that number to find and name the form.
std::uint32_t DocumentContext::add_form(SharedForm form) {
    state_->forms.push_back(std::move(form));
    return static_cast<std::uint32_t>(state_->forms.size() - 1);
}
const std::vector<SharedForm>& DocumentContext::forms() const { return state_->forms; }
ExportTimings& DocumentContext::timings() { return state_->timings; }
flow::ShapingCache& DocumentContext::shaping_cache() { return state_->shaping; }

// Returns the face's stable index into fonts. The first call appends the face (first face 0, next
// distinct face 1); later calls return the stored index.
std::uint32_t DocumentContext::use_face(FaceId face) {
    State& s = *state_;
    if (const auto it = s.used_index.find(face); it != s.used_index.end()) return it->second;
    auto font = make_used_font(face, s.open(face));
    if (!font) asset_invariant_broken("bundled Liberation Sans parses (build-time asset invariant)");
    const auto index = static_cast<std::uint32_t>(s.fonts.size());
    s.fonts.push_back(std::move(*font));
    s.used_index.emplace(face, index);
    return index;
}

bool DocumentContext::covers(FaceId face, char32_t character) {
    State& s = *state_;
    const auto key = std::pair(face, character);
    if (const auto it = s.covered.find(key); it != s.covered.end()) return it->second;
    // A glyph index of 0 means the map has no glyph for the character. For an unparsable face the
    // answer comes from the last-resort copy opened in its place.
    const bool covered = s.open(face)->glyph(character) != 0;
    s.covered.emplace(key, covered);
    return covered;
}

// Tries the normalised name, then each substitution candidate in table order, then the configured
// substitute, then Liberation Sans, then the pinned face. Reaching any fallback raises
// FontSubstituted, and a face whose bold or italic flag differs from the request raises
// FontStyleMissing. Later calls return the memo, so each is raised once per memo key.
ResolvedFace DocumentContext::resolve_family(std::string_view requested, bool bold, bool italic) {
    State& s = *state_;
    auto key = std::tuple(std::string(requested), bold, italic);
    if (const auto it = s.resolved.find(key); it != s.resolved.end()) return it->second;

    const FontResolver::State& tables = s.tables();
    const std::string name = normalize_family(requested);
    std::optional<FaceId> face = tables.lookup(name, bold, italic);
    if (!face) {
        if (const auto row = tables.substitutions.find(name); row != tables.substitutions.end()) {
            for (const auto& candidate : row->second) {
                if ((face = tables.lookup(candidate, bold, italic))) break;
            }
        }
        if (!face) face = s.tables().configured_substitute(name, bold, italic);
        if (!face) face = tables.lookup("liberation sans", bold, italic);
        if (!face) {
            if (tables.database.face(tables.pinned) == nullptr)
                asset_invariant_broken("pinned bundled fallback face must stay enumerated");
            face = tables.pinned;
        }
        s.degradations.push_back(
            {degrade::FontSubstituted{std::string(requested), tables.database.face(*face)->families.front()}});
    }
    ResolvedFace result = s.describe(*face, bold, italic);
    const FaceEntry& entry = *tables.database.face(*face);
    if (face_is_bold(entry) != bold || face_is_italic(entry) != italic) {
        s.degradations.push_back({degrade::FontStyleMissing{bold, italic, result.family}});
    }
    s.resolved.emplace(std::move(key), result);
    return result;
}

// Keeps the resolved face when it covers the character; otherwise takes the first fallback family,
// in table order, that does. If none covers it, the resolved face is kept. GlyphMissing is raised
// whenever the resolved face lacks the glyph, even when a fallback covers it.
std::uint32_t DocumentContext::face_for_char(const ResolvedFace& resolved, char32_t character) {
    State& s = *state_;
    const auto key = std::pair(resolved.face, character);
    if (const auto it = s.char_font.find(key); it != s.char_font.end()) return it->second;

    FaceId chosen = resolved.face;
    if (!covers(resolved.face, character)) {
        const FontResolver::State& tables = s.tables();
        for (const auto& family : tables.fallback) {
            const auto candidate = tables.lookup(family, resolved.bold, resolved.italic);
            if (!candidate || *candidate == resolved.face) continue;
            if (covers(*candidate, character)) {
                chosen = *candidate;
                break;
            }
        }
        if (s.glyph_missing_raised.emplace(resolved.family, character).second) {
            s.degradations.push_back({degrade::GlyphMissing{character, resolved.family}});
        }
    }
    const std::uint32_t index = use_face(chosen);
    s.char_font.emplace(key, index);
    return index;
}

// Enumerates system fonts only on request. If the resolver cannot be created, its error is
// returned.
pdf::Result<DocumentContext> create_document_context(HostPlatform platform, bool system_fonts) {
    FaceDatabase database;
    if (system_fonts) database.load_system_fonts();
    auto resolver = FontResolver::create(std::move(database), platform);
    if (!resolver) return std::unexpected(resolver.error());
    return DocumentContext(std::move(*resolver));
}

}  // namespace deckforge::typeset
