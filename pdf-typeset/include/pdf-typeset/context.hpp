// The document under construction for one export: the font resolver, the
// fonts used so far, the registered images and the degradations raised by
// font resolution, layout and image registration.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf-core/error.hpp"
#include "pdf-image/imagedoc.hpp"
#include "pdf-typeset/degradation.hpp"
#include "pdf-typeset/faces.hpp"
#include "pdf-typeset/fontres.hpp"
#include "pdf-typeset/page.hpp"
#include "pdf-typeset/timings.hpp"

namespace deckforge::typeset {

namespace flow {
class ShapingCache;
}

class DocumentContext {
public:
    explicit DocumentContext(FontResolver resolver);
    DocumentContext(DocumentContext&&) noexcept;
    DocumentContext& operator=(DocumentContext&&) noexcept;
    ~DocumentContext();

    FontResolver& resolver();
    const FontResolver& resolver() const;

    // Used fonts in order of first use; text items name them by index.
    const std::vector<UsedFont>& fonts() const;
    std::vector<image::ImageRecord>& images();
    const std::vector<image::ImageRecord>& images() const;
    std::vector<Degradation>& degradations();
    ExportTimings& timings();
    // Registers a drawing that pages show through draw::Form items.
    std::uint32_t add_form(SharedForm form);
    const std::vector<SharedForm>& forms() const;

    // Loads a face once per document (the last-resort copy when it does not
    // parse) and returns its used-font index.
    std::uint32_t use_face(FaceId face);
    // True when the face's Unicode map gives a glyph other than 0; memoised.
    bool covers(FaceId face, char32_t character);

    // Requested family to a face, raising FontSubstituted and
    // FontStyleMissing once per distinct (text, bold, italic).
    ResolvedFace resolve_family(std::string_view requested, bool bold, bool italic);
    // The used font that draws `character` for a resolved face, walking the
    // fallback list when the face lacks it (GlyphMissing, once per family
    // and character).
    std::uint32_t face_for_char(const ResolvedFace& resolved, char32_t character);
    // The words shaped so far in the used fonts; private to the text flow.
    flow::ShapingCache& shaping_cache();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Fonts for one export: the system's (when asked), the compiled-in faces and
// the resolver for the platform.
pdf::Result<DocumentContext> create_document_context(HostPlatform platform, bool system_fonts = true);

// A caller's font map, applied in ascending key order: a value naming an
// existing file adds that file's faces; any other value overrides the
// substitution of the key's family.
void apply_font_map(DocumentContext& context, const std::map<std::string, std::string>& font_map);

// Decodes and registers an image; on failure records ImageDropped with the
// decoder's message and returns nothing.
std::optional<std::uint32_t> add_image(DocumentContext& context, std::span<const std::uint8_t> bytes);

struct FinishedDocument {
    std::string pdf;
    std::vector<Degradation> degradations;
    ExportTimings timings;
};

// Assembles and saves the PDF. The context is consumed either way.
pdf::Result<FinishedDocument> finish_document(DocumentContext context, const std::vector<DrawPage>& pages);

}  // namespace deckforge::typeset
