// Object streams: many objects stored compressed inside one stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf-core/document.hpp"

namespace deckforge::pdf {

struct ObjectStreamContents {
    // Object number and offset (relative to /First) of each object, in order.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> entries;
    std::uint64_t first = 0;
    std::string data;  // decoded
};

// Checks /N and /First, decodes the data (spending from `budget`) and reads
// the header.
Result<ObjectStreamContents> read_object_stream(const Stream& stream, std::string_view source,
                                                const ReaderLimits& limits, DecodeBudget& budget);

// Object `index` of a read object stream, which the stream's header must
// list as object `num`.
Result<Object> object_in_stream(const ObjectStreamContents& contents, std::uint32_t index, std::uint32_t num,
                                const ReaderLimits& limits);

}  // namespace deckforge::pdf
