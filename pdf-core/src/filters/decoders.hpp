// The individual stream decoders behind decode_stream, one per file in this
// folder. Each returns a fresh buffer of at most `limit` bytes or an error,
// and counts what it produced when the limit carries a counter; none of them
// throws or reads outside its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "filters/bounded_output.hpp"
#include "pdf-core/error.hpp"
#include "pdf-core/object.hpp"

namespace deckforge::pdf::filters {

[[nodiscard]] Result<std::string> flate_decode(std::string_view input, OutputLimit limit);
// `early_change` widens codes one code early, as most writers do.
[[nodiscard]] Result<std::string> lzw_decode(std::string_view input, bool early_change, OutputLimit limit);
[[nodiscard]] Result<std::string> ascii_hex_decode(std::string_view input, OutputLimit limit);
[[nodiscard]] Result<std::string> ascii85_decode(std::string_view input, OutputLimit limit);
[[nodiscard]] Result<std::string> run_length_decode(std::string_view input, OutputLimit limit);

// Undoes a PNG or TIFF predictor when `params` holds /Predictor above 1;
// otherwise hands `data` back untouched. `filter` names the filter whose
// parameters these are, for error messages.
[[nodiscard]] Result<std::string> apply_predictor(std::string data, const Dictionary& params,
                                                  std::string_view filter, std::uint64_t limit);

}  // namespace deckforge::pdf::filters
