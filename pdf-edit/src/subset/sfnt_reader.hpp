// The table directory of one face, from a single font file or a collection.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace deckforge::edit {

struct TableRecord {
    std::uint32_t tag = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct SfntFace {
    std::string_view file;
    std::uint32_t version = 0;        // 0x00010000, 'true' or 'OTTO'
    std::vector<TableRecord> tables;  // in directory order

    std::optional<std::string_view> table(std::uint32_t tag) const;
};

// Nothing when the bytes hold no face at that index or its directory is
// inconsistent with the file.
std::optional<SfntFace> read_sfnt_face(std::string_view file, std::uint32_t face_index);

}  // namespace deckforge::edit
