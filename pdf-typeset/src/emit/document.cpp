// The two ends of an export's document: images registered while pages are
// built, and the finished file.
#include "pdf-typeset/context.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {

std::optional<std::uint32_t> add_image(DocumentContext& context, std::span<const std::uint8_t> bytes) {
    auto record = [&] {
        PhaseTimer timer(context.timings().images);
        return image::decode_image(bytes);
    }();
    if (!record) {
        context.degradations().push_back(Degradation{degrade::ImageDropped{std::move(record.error())}});
        return std::nullopt;
    }
    auto& images = context.images();
    images.push_back(std::move(*record));
    return static_cast<std::uint32_t>(images.size() - 1);
}

pdf::Result<FinishedDocument> finish_document(DocumentContext context, const std::vector<DrawPage>& pages) {
    ExportTimings& timings = context.timings();
    auto bytes = emit_pdf(pages, context.fonts(), context.images(), &timings, context.forms());
    if (!bytes) return std::unexpected(bytes.error());
    return FinishedDocument{std::move(*bytes), std::move(context.degradations()), timings};
}

}  // namespace deckforge::typeset
