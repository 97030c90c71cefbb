/*
 * Derives a six-letter uppercase tag from a glyph use with 64-bit FNV-1a: xor in each byte, then
 * multiply. Equal glyph uses give equal tags.
 */
#include <cstdint>

#include "pdf-edit/subset.hpp"

namespace deckforge::edit {
namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325;
constexpr std::uint64_t kFnvPrime = 0x100000001b3;

void hash_bytes(std::uint64_t& hash, std::uint32_t value, int bytes) {
    // Bytes go in big-endian order: the glyph as 2 bytes and the character as 4.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        hash ^= (value >> shift) & 0xff;
        hash *= kFnvPrime;
    }
}

}  // namespace

std::string subset_tag(const GlyphUse& use) {
    std::uint64_t hash = kFnvOffsetBasis;
    for (const auto& [glyph, ch] : use) {
        hash_bytes(hash, glyph, 2);
        hash_bytes(hash, static_cast<std::uint32_t>(ch), 4);
    }
    std::string tag(6, 'A');
    // Letter i comes from byte i of the hash, low byte first, taken modulo 26.
    for (int i = 0; i < 6; ++i) tag[static_cast<std::size_t>(i)] = static_cast<char>('A' + (hash >> (8 * i)) % 26);
    return tag;
}

}  // namespace deckforge::edit
