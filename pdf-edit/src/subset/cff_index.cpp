/*
 * Reads and writes CFF INDEX structures: a two-byte count, an offset size, count + 1 big-endian
 * offsets starting at 1, and then the item bytes. read checks the whole layout once, so offset and
 * item can index it without further checks. cff_index_size returns the exact length
 * write_cff_index will produce, so a table can be laid out before its offsets are known.
 */
#include "subset/cff_index.hpp"

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

// Returns the fewest bytes that hold the value. For example, 0xFF fits in 1 byte and 0x100 needs
// 2.
std::uint8_t offset_size_for(std::size_t largest) {
    if (largest < 0x100) return 1;
    if (largest < 0x10000) return 2;
    if (largest < 0x1000000) return 3;
    return 4;
}

std::size_t data_size(std::span<const std::string_view> items) {
    std::size_t total = 0;
    for (const std::string_view item : items) total += item.size();
    return total;
}

}  // namespace

std::optional<CffIndex> CffIndex::read(std::string_view table, std::size_t at) {
    // An empty INDEX is only its two-byte count, with no offset size and no offsets.
    if (at > table.size() || table.size() - at < 2) return std::nullopt;
    CffIndex index;
    index.table_ = table;
    index.count_ = read_u16(table, at);
    if (index.count_ == 0) {
        index.end_ = at + 2;
        return index;
    }
    if (table.size() - at < 3) return std::nullopt;
    index.offset_size_ = read_u8(table, at + 2);
    if (index.offset_size_ < 1 || index.offset_size_ > 4) return std::nullopt;
    index.offsets_ = at + 3;
    const std::size_t offsets_size = (std::size_t{index.count_} + 1) * index.offset_size_;
    if (table.size() - index.offsets_ < offsets_size) return std::nullopt;
    // Set one byte before the data, because offset 1 names the first data byte.
    index.data_ = index.offsets_ + offsets_size - 1;
    if (index.offset(0) != 1) return std::nullopt;
    std::uint32_t previous = 1;
    for (std::uint32_t i = 1; i <= index.count_; ++i) {
        const std::uint32_t next = index.offset(i);
        if (next < previous) return std::nullopt;
        previous = next;
    }
    // Offsets never decrease, so checking only the last one against the table keeps every item
    // inside it.
    if (previous > table.size() - index.data_) return std::nullopt;
    index.end_ = index.data_ + previous;
    return index;
}

std::uint32_t CffIndex::offset(std::uint32_t i) const {
    const std::size_t at = offsets_ + std::size_t{i} * offset_size_;
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < offset_size_; ++k) value = value << 8 | read_u8(table_, at + k);
    return value;
}

std::string_view CffIndex::item(std::uint32_t i) const {
    const std::uint32_t start = offset(i);
    // Both offsets were range-checked by read, as long as i is below count.
    return table_.substr(data_ + start, offset(i + 1) - start);
}

std::size_t cff_index_size(std::span<const std::string_view> items) {
    if (items.empty()) return 2;
    const std::size_t data = data_size(items);
    // The last offset is data + 1, and it sets the offset size. For example, 254 data bytes give a
    // last offset of 255, so each offset takes one byte.
    return 3 + (items.size() + 1) * offset_size_for(data + 1) + data;
}

void write_cff_index(std::string& out, std::span<const std::string_view> items) {
    put_u16(out, static_cast<std::uint32_t>(items.size()));
    if (items.empty()) return;
    const std::uint8_t size = offset_size_for(data_size(items) + 1);
    put_u8(out, size);
    const auto put_offset = [&](std::size_t value) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) put_u8(out, static_cast<std::uint32_t>(value >> shift));
    };
    std::size_t offset = 1;
    put_offset(offset);
    for (const std::string_view item : items) {
        offset += item.size();
        put_offset(offset);
    }
    for (const std::string_view item : items) out += item;
}

}  // namespace deckforge::edit
