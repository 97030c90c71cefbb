// CFF INDEX structures: a counted array of byte strings with offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace deckforge::edit {

class CffIndex {
public:
    // Nothing when the INDEX does not fit in the table or its offsets do not
    // start at 1 and never decrease.
    static std::optional<CffIndex> read(std::string_view table, std::size_t at);

    std::uint32_t count() const { return count_; }
    std::string_view item(std::uint32_t i) const;
    // Table offset just past the INDEX.
    std::size_t end() const { return end_; }

private:
    std::uint32_t offset(std::uint32_t i) const;

    std::string_view table_;
    std::size_t offsets_ = 0;
    std::size_t data_ = 0;  // offsets count from 1, so object bytes start at data_ + 1
    std::uint8_t offset_size_ = 0;
    std::uint32_t count_ = 0;
    std::size_t end_ = 0;
};

// The size write_cff_index will produce.
std::size_t cff_index_size(std::span<const std::string_view> items);
void write_cff_index(std::string& out, std::span<const std::string_view> items);

}  // namespace deckforge::edit
