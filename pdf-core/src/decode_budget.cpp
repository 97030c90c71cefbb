#include "decode_budget.hpp"

#include <algorithm>

namespace deckforge::pdf {

Result<DecodedStream> DecodeBudget::decode(const Dictionary& dict, std::string_view data, const ReaderLimits& limits) {
    const std::uint64_t left = remaining();
    ReaderLimits held = limits;
    held.decompressed_stream = std::min(limits.decompressed_stream, left);
    // Everything produced is paid for, also by a decode that fails: a stream
    // that inflates far and then turns out corrupt costs what it cost.
    std::uint64_t produced = 0;
    auto decoded = decode_stream(dict, data, held, &produced);
    use(produced);
    const Error spent = Error::limit_exceeded(LimitKind::DecodedTotal);
    if (!decoded) {
        const Error& error = decoded.error();
        const bool budget_hit = left < limits.decompressed_stream && error.kind() == ErrorKind::LimitExceeded &&
                                error.limit() == LimitKind::DecompressedStream;
        if (budget_hit) return std::unexpected(spent);
        return decoded;
    }
    // Several stages, or data without filters (copied whatever the limit),
    // can produce more than was left.
    if (produced > left) return std::unexpected(spent);
    return decoded;
}

void DecodeBudget::use(std::uint64_t bytes) {
    std::uint64_t current = remaining_.load(std::memory_order_relaxed);
    while (!remaining_.compare_exchange_weak(current, current > bytes ? current - bytes : 0,
                                             std::memory_order_relaxed)) {
    }
}

}  // namespace deckforge::pdf
