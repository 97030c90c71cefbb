// The image fixtures written by fixtures/make_fixtures.py: the encoded files
// and the RGB8 pixels expected from each (NAME.ppm beside NAME.EXT).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf-image/raster.hpp"

namespace deckforge::image::testing {

using Bytes = std::vector<std::uint8_t>;

inline const std::filesystem::path kFixtures = DECKFORGE_IMAGE_FIXTURES;

inline Bytes read_fixture(const std::string& name) {
    std::ifstream file(kFixtures / name, std::ios::binary);
    EXPECT_TRUE(file) << "missing fixture " << name;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The fixtures' .ppm files: "P6\n<w> <h>\n255\n" and the samples.
inline RgbImage read_expected(const std::string& image_name) {
    const std::string name = image_name.substr(0, image_name.rfind('.')) + ".ppm";
    const Bytes bytes = read_fixture(name);
    const std::string text(bytes.begin(), bytes.end());
    RgbImage image;
    std::size_t at = 3;
    auto number = [&] {
        std::size_t used = 0;
        const auto value = std::stoul(text.substr(at), &used);
        at += used + 1;
        return static_cast<std::uint32_t>(value);
    };
    image.width = number();
    image.height = number();
    number();
    image.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return image;
}

// Image fixtures in name order: the damaged ones (bad-*) or the others.
inline std::vector<std::string> fixture_images(bool damaged) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension == ".ppm" || extension == ".py") continue;
        if (name.starts_with("bad-") == damaged) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace deckforge::image::testing
