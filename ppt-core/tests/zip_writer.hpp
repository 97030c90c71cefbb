// Builds ZIP archives in memory for tests, including damaged ones.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace deckforge::testing {

struct ZipEntry {
    std::string name;
    std::string data;
    std::uint16_t method = 8;  // 0 stored, 8 deflated, anything else as written
    bool encrypted_flag = false;
};

std::string make_zip(const std::vector<ZipEntry>& entries);

// A package from part name to content, every entry deflated.
std::string make_package(const std::map<std::string, std::string>& parts);

}  // namespace deckforge::testing
