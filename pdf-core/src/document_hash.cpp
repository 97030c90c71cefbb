/*
 * Produces a 16-byte digest of a byte buffer from two 64-bit accumulators that share one
 * multiplier. The first folds in each byte and then the total length. The second adds each byte's
 * index first, so equal bytes at different positions mix differently.
 */
#include "pdf-core/document.hpp"

namespace deckforge::pdf {

std::array<std::uint8_t, 16> document_hash(std::string_view bytes) {
    constexpr std::uint64_t kPrime = 0x100000001B3ULL;
    std::uint64_t h1 = 0xCBF29CE484222325ULL;
    std::uint64_t h2 = 0x10000000000001B3ULL;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Going through unsigned char keeps bytes above 0x7F from sign-extending into the upper
        // bits.
        const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
        h1 = (h1 ^ byte) * kPrime;
        h2 = ((byte + i) ^ h2) * kPrime;
    }
    h1 = (h1 ^ static_cast<std::uint64_t>(bytes.size())) * kPrime;
    std::array<std::uint8_t, 16> hash{};
    for (int i = 0; i < 8; ++i) {
        // h1 fills bytes 0 to 7 and h2 bytes 8 to 15, each most significant byte first.
        hash[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(h1 >> (56 - 8 * i));
        hash[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(h2 >> (56 - 8 * i));
    }
    return hash;
}

}  // namespace deckforge::pdf
