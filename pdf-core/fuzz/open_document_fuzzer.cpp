// Fuzz target: open a document from arbitrary bytes, with and without repair,
// load every object its cross-reference lists, resolve the catalog and save.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf-core/document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge::pdf;
    auto source = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    // Small limits keep each run fast; the code paths are the same.
    ReaderLimits limits;
    limits.objects = 4096;
    limits.decompressed_stream = 1 << 20;
    limits.decoded_total = 8 << 20;
    limits.objstm_objects = 1024;
    for (const bool repair : {false, true}) {
        auto document = Document::open(source, repair, limits);
        if (!document) continue;
        for (const auto& [num, entry] : document->xref()) (void)document->get(num);
        if (const Object* root = document->trailer().find("Root")) {
            if (const auto* reference = root->get_if<Reference>()) (void)document->resolve(*reference);
        }
        (void)document->save({});
    }
    return 0;
}
