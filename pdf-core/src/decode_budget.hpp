// The bytes one document may still decode, all its streams together. Each
// stream is already held to the decompressed-stream limit; this caps the
// sum, which is both what the document's decoded object streams can hold
// and the time hostile data can cost, however many streams a file has.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "filters.hpp"

namespace deckforge::pdf {

class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t total) : remaining_(total) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // decode_stream, held to what is left as well as to the per-stream
    // limit; what it produces is used up. Running out fails with
    // LimitExceeded (DecodedTotal). Decodes running at the same time each
    // see what was left when they began, so together they may overshoot by
    // at most one stream each.
    [[nodiscard]] Result<DecodedStream> decode(const Dictionary& dict, std::string_view data,
                                               const ReaderLimits& limits);

    std::uint64_t remaining() const { return remaining_.load(std::memory_order_relaxed); }

private:
    void use(std::uint64_t bytes);

    std::atomic<std::uint64_t> remaining_;
};

}  // namespace deckforge::pdf
