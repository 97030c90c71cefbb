// Fuzz target: load a presentation from arbitrary bytes and run the text
// exports over whatever loaded.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "ppt-core/graphic_parts.hpp"
#include "ppt-core/model.hpp"
#include "ppt-core/ppt_core.hpp"
#include "ppt-core/rich_export.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge;
    auto model = load_presentation(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!model) return 0;
    (void)presentation_text(model->slides);
    (void)presentation_markdown(model->slides);
    const SharedPresentation shared = share_model(std::move(*model));
    (void)rich_presentation_text(*shared.slide_data, *shared.graphic_parts);
    (void)rich_presentation_markdown(*shared.slide_data, *shared.graphic_parts);
    return 0;
}
