// The PDF path's decoding with its limits spelled out. decode_frames and
// decode_image run with kEmbedLimits; the fuzz target passes a smaller
// memory bound to stay fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats.hpp"

namespace deckforge::image {

// A side no slide shows usefully, far above any screen or print resolution.
inline constexpr std::uint64_t kMaxEmbedSide = 200'000;
// 2^28 pixels: 1 GiB as RGBA, the most one picture may spread to.
inline constexpr std::uint64_t kMaxEmbedPixels = std::uint64_t{1} << 28;
// Decoded data one image may hold at once, every frame counted.
inline constexpr std::size_t kEmbedDecodeBudget = std::size_t{512} << 20;
inline constexpr DecodeLimits kEmbedLimits{kEmbedDecodeBudget, kMaxEmbedSide, kMaxEmbedPixels};
// The largest buffer one TIFF directory may decode into, whatever the budget.
inline constexpr std::uint64_t kMaxTiffDirectoryBytes = std::uint64_t{1} << 31;

std::expected<std::vector<Frame>, std::string> decode_frames_within(Bytes bytes, SniffedFormat format,
                                                                    const DecodeLimits& limits);

std::expected<ImageRecord, std::string> decode_image_within(Bytes bytes, const DecodeLimits& limits);

}  // namespace deckforge::image
