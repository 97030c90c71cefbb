// The directory chain of a classic TIFF file, each directory re-packed into
// a TIFF file of its own so that a decoder sees exactly one image.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tiff_header.hpp"

namespace deckforge::image {

class TiffContainer {
public:
    // Reads the header, walks the chain and checks that every directory can
    // be re-packed; fails with "malformed TIFF container". Keeps a view of
    // bytes, which must outlive the container.
    static std::expected<TiffContainer, std::string> open(std::span<const std::uint8_t> bytes);

    std::size_t size() const { return directories_.size(); }

    // The image size the directory at index (below size()) declares, when it
    // says, so that it can be held to the limits before the re-packing.
    std::optional<TiffImageSize> image_size(std::size_t index) const;

    // The directory at index (below size()), in chain order, as a file of
    // its own.
    std::expected<std::vector<std::uint8_t>, std::string> repack(std::size_t index) const;

private:
    TiffContainer(std::span<const std::uint8_t> bytes, bool little, std::vector<std::uint32_t> directories)
        : bytes_(bytes), little_(little), directories_(std::move(directories)) {}

    std::span<const std::uint8_t> bytes_;
    bool little_ = true;
    std::vector<std::uint32_t> directories_;  // offsets in the source file
};

}  // namespace deckforge::image
