// Decoding stream data through the filter chain its dictionary names. Data
// that ends in an image codec is decoded up to the codec and handed back
// with the codec's name, so callers with their own image decoder can go on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pdf-core/document.hpp"
#include "pdf-core/error.hpp"
#include "pdf-core/object.hpp"

namespace deckforge::pdf {

struct DecodedStream {
    std::string bytes;
    // The canonical name of the image codec the chain stopped at, e.g.
    // "DCTDecode"; absent when every filter was applied.
    std::optional<std::string> image_codec;
};

// Applies /Filter with /DecodeParms to `data`. Every stage, the predictor
// included, is held to `limits.decompressed_stream` bytes of output. With
// `produced`, every byte produced is added to it, the output of every stage
// and of a stage that fails included.
[[nodiscard]] Result<DecodedStream> decode_stream(const Dictionary& dict, std::string_view data,
                                                  const ReaderLimits& limits, std::uint64_t* produced = nullptr);

}  // namespace deckforge::pdf
