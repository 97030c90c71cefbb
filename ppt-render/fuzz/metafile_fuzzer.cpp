// Fuzz target: play arbitrary bytes as an EMF or WMF picture and write the
// page it draws. Whatever the records hold, playing and writing must finish
// without a crash, within the players' budgets; bytes that are neither
// format draw nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "metafile/metafile.hpp"
#include "pdf-typeset/context.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge;
    auto context = typeset::create_document_context(typeset::HostPlatform::Linux, false);
    if (!context) std::abort();
    render::RenderState state;
    render::Items items =
        render::metafile::draw(std::span(data, size), {10.0, 10.0, 410.0, 310.0}, *context, state);
    std::vector<typeset::DrawPage> pages{{std::move(items), 420.0, 320.0}};
    const auto pdf = typeset::finish_document(std::move(*context), pages);
    // Writing fails only on internal faults, never on what a picture draws.
    if (!pdf) std::abort();
    return 0;
}
