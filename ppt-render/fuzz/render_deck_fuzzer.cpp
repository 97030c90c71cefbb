// Fuzz target: load a presentation from arbitrary bytes and export every
// slide that loaded to PDF. Whatever the deck holds, the export must finish
// without a crash; degradations are fine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ppt-core/ppt_core.hpp"
#include "ppt-render/render.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge;
    auto model = load_presentation(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!model) return 0;
    const SharedPresentation shared = share_model(std::move(*model));
    const auto pdf = render::render_presentation(*shared.slide_data, *shared.media, shared.render_context->get(), {});
    // Assembly fails only on internal faults, never on deck content.
    if (!pdf || !std::string_view(pdf->pdf).starts_with("%PDF-1.7")) std::abort();
    return 0;
}
