// Fuzz entry for decode_stream. The first byte picks a filter chain and
// predictor parameters; the rest is the stream data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters.hpp"

namespace {

using deckforge::pdf::Array;
using deckforge::pdf::Dictionary;
using deckforge::pdf::Name;
using deckforge::pdf::Object;

// Small enough that bombs are cut short quickly, large enough for real
// multi-step inflation.
constexpr std::uint64_t kFuzzOutputLimit = 1 << 20;

constexpr const char* kFilters[8] = {"FlateDecode", "LZWDecode", "ASCIIHexDecode", "ASCII85Decode",
                                     "RunLengthDecode", "Fl", "LZW", "DCTDecode"};

Dictionary chain_for(std::uint8_t selector) {
    Dictionary dict;
    const unsigned first = selector & 7;
    const unsigned shape = (selector >> 3) & 3;
    const unsigned predictor = (selector >> 5) & 7;

    Dictionary params;
    // 0 and 1 mean no predictor; the rest cover TIFF and several PNG shapes.
    constexpr std::int64_t kPredictors[8] = {0, 1, 2, 10, 12, 15, 2, 12};
    params.set("Predictor", kPredictors[predictor]);
    params.set("Colors", std::int64_t{1 + (predictor & 1) * 2});
    params.set("BitsPerComponent", std::int64_t{predictor >= 6 ? 16 : 8});
    params.set("Columns", std::int64_t{1 + predictor * 3});
    params.set("EarlyChange", std::int64_t{predictor & 1});

    switch (shape) {
    case 0: dict.set("Filter", Name{kFilters[first]}); break;
    case 1:
        // A text filter feeding a binary one.
        dict.set("Filter", Array{Name{"AHx"}, Name{kFilters[first]}});
        dict.set("DecodeParms", Array{Object{}, params});
        return dict;
    case 2: dict.set("Filter", Array{Name{kFilters[first]}, Name{kFilters[(first + 1) & 7]}}); break;
    default: dict.set("Filter", Array{Name{"A85"}, Name{kFilters[first]}, Name{"RL"}}); break;
    }
    dict.set("DecodeParms", params);
    return dict;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Dictionary dict = chain_for(data[0]);
    deckforge::pdf::ReaderLimits limits;
    limits.decompressed_stream = kFuzzOutputLimit;
    const auto result = deckforge::pdf::decode_stream(
        dict, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), limits);
    // Decoded output stays within the limit; only a chain that stops at an
    // image codec before decoding anything hands back more (the input).
    if (result && result->bytes.size() > kFuzzOutputLimit && result->bytes.size() > size) __builtin_trap();
    return 0;
}
