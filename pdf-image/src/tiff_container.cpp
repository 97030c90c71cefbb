// Walking and re-packing TIFF directories. The contract:
// - checked: the header (byte order, 42, a first directory), that every
//   directory with its entries and next offset lies inside the file, that
//   the chain neither loops nor runs past kMaxDirectories, that every value
//   longer than four bytes and every strip or tile lies inside the file,
//   that strip and tile offsets and their byte counts are SHORT or LONG
//   arrays of the same length, and that a directory's data stays within
//   kMaxDataArea;
// - not checked: what the tags mean. The decoder judges the re-packed file.
// Each re-packed file is: the 8-byte header, the directory at offset 8 with
// its entries in source order and no next directory, then the data area:
// long values first, then for each offsets entry its strips or tiles and,
// when they do not fit in the entry, the new offsets.
#include "tiff_container.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace deckforge::image {
namespace {

// Far more pages than any document has; bounds the walk.
constexpr std::size_t kMaxDirectories = 4096;
// 512 MiB: the most one directory may carry into its re-packed file.
constexpr std::uint64_t kMaxDataArea = std::uint64_t{1} << 29;

constexpr std::uint16_t kStripOffsets = 273;
constexpr std::uint16_t kStripByteCounts = 279;
constexpr std::uint16_t kTileOffsets = 324;
constexpr std::uint16_t kTileByteCounts = 325;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::size_t kEntrySize = 12;

const std::string kMalformed = "malformed TIFF container";

std::unexpected<std::string> malformed() { return std::unexpected(kMalformed); }

// Bytes per value of the field types 1 to 12; others count 0.
std::uint64_t type_size(std::uint16_t type) {
    constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

bool inside(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// Integers in the file's byte order; callers check the range first.
struct Order {
    bool little;

    std::uint32_t read(const std::uint8_t* at, unsigned size) const {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < size; ++i) value |= std::uint32_t{at[little ? i : size - 1 - i]} << (8 * i);
        return value;
    }

    void write(std::uint8_t* at, std::uint32_t value, unsigned size) const {
        for (unsigned i = 0; i < size; ++i) at[little ? i : size - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
};

struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint8_t raw[kEntrySize];  // as stored, patched when re-packed

    std::uint64_t value_size() const { return std::uint64_t{count} * type_size(type); }
};

// The data area of a re-packed file: copied into out when there is one,
// only measured when validating.
class DataArea {
public:
    DataArea(std::vector<std::uint8_t>* out, std::uint64_t start) : out_(out), start_(start) {}

    // Appends bytes and returns their offset in the re-packed file.
    std::optional<std::uint32_t> append(std::span<const std::uint8_t> bytes) {
        if (bytes.size() > kMaxDataArea - size_) return std::nullopt;
        const std::uint64_t offset = start_ + size_;
        size_ += bytes.size();
        if (out_ != nullptr) out_->insert(out_->end(), bytes.begin(), bytes.end());
        return static_cast<std::uint32_t>(offset);
    }

private:
    std::vector<std::uint8_t>* out_;
    std::uint64_t start_;
    std::uint64_t size_ = 0;
};

// Where an entry's values are in the source: inside the entry or at its
// value offset.
std::optional<const std::uint8_t*> source_values(std::span<const std::uint8_t> bytes, const Order& order,
                                                 const Entry& entry) {
    const std::uint64_t size = entry.value_size();
    if (size <= 4) return entry.raw + 8;
    const std::uint32_t offset = order.read(entry.raw + 8, 4);
    if (!inside(bytes, offset, size)) return std::nullopt;
    return bytes.data() + offset;
}

bool short_or_long(const Entry& entry) { return entry.type == kShort || entry.type == kLong; }

// Copies the strips or tiles an offsets entry names and points the entry at
// the copies.
std::expected<void, std::string> repack_pieces(std::span<const std::uint8_t> bytes, const Order& order,
                                               Entry& entry, const std::vector<Entry>& entries, DataArea& area) {
    const std::uint16_t counts_tag = entry.tag == kStripOffsets ? kStripByteCounts : kTileByteCounts;
    const auto counts = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& candidate) { return candidate.tag == counts_tag; });
    if (entry.count == 0 || !short_or_long(entry) || counts == entries.end() || counts->count != entry.count ||
        !short_or_long(*counts))
        return malformed();
    const auto offsets_at = source_values(bytes, order, entry);
    const auto counts_at = source_values(bytes, order, *counts);
    if (!offsets_at || !counts_at) return malformed();

    const auto offset_size = static_cast<unsigned>(type_size(entry.type));
    const auto count_size = static_cast<unsigned>(type_size(counts->type));
    std::vector<std::uint8_t> moved(std::size_t{entry.count} * offset_size);
    for (std::uint32_t i = 0; i < entry.count; ++i) {
        const std::uint32_t offset = order.read(*offsets_at + std::size_t{i} * offset_size, offset_size);
        const std::uint32_t size = order.read(*counts_at + std::size_t{i} * count_size, count_size);
        if (!inside(bytes, offset, size) || size > kMaxDataArea) return malformed();
        const auto position = area.append(bytes.subspan(offset, size));
        if (!position || (entry.type == kShort && *position > 0xFFFF)) return malformed();
        order.write(moved.data() + std::size_t{i} * offset_size, *position, offset_size);
    }
    if (moved.size() <= 4) {
        std::fill(entry.raw + 8, entry.raw + kEntrySize, 0);
        std::copy(moved.begin(), moved.end(), entry.raw + 8);
        return {};
    }
    const auto position = area.append(moved);
    if (!position) return malformed();
    order.write(entry.raw + 8, *position, 4);
    return {};
}

// Re-packs the directory at offset into out, or only validates it when out
// is null. The caller has checked that the directory lies inside the file.
std::expected<void, std::string> repack_directory(std::span<const std::uint8_t> bytes, const Order& order,
                                                  std::uint32_t offset, std::vector<std::uint8_t>* out) {
    const std::uint32_t count = order.read(bytes.data() + offset, 2);
    std::vector<Entry> entries(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry& entry = entries[i];
        std::copy_n(bytes.data() + offset + 2 + std::size_t{i} * kEntrySize, kEntrySize, entry.raw);
        entry.tag = static_cast<std::uint16_t>(order.read(entry.raw, 2));
        entry.type = static_cast<std::uint16_t>(order.read(entry.raw + 2, 2));
        entry.count = order.read(entry.raw + 4, 4);
    }
    const std::size_t head = 8 + 2 + std::size_t{count} * kEntrySize + 4;
    if (out != nullptr) out->assign(head, 0);
    DataArea area(out, head);

    // Byte counts are read where the source file has them, before patching.
    const std::vector<Entry> source_entries = entries;
    const auto is_offsets = [](const Entry& entry) { return entry.tag == kStripOffsets || entry.tag == kTileOffsets; };
    for (Entry& entry : entries) {
        const std::uint64_t size = entry.value_size();
        if (is_offsets(entry) || size <= 4) continue;
        const std::uint32_t source = order.read(entry.raw + 8, 4);
        if (!inside(bytes, source, size)) return malformed();
        const auto position = area.append(bytes.subspan(source, size));
        if (!position) return malformed();
        order.write(entry.raw + 8, *position, 4);
    }
    for (Entry& entry : entries) {
        if (!is_offsets(entry)) continue;
        if (auto moved = repack_pieces(bytes, order, entry, source_entries, area); !moved) return moved;
    }

    if (out == nullptr) return {};
    std::uint8_t* at = out->data();
    at[0] = at[1] = order.little ? 'I' : 'M';
    order.write(at + 2, 42, 2);
    order.write(at + 4, 8, 4);
    order.write(at + 8, count, 2);
    for (std::uint32_t i = 0; i < count; ++i) std::copy_n(entries[i].raw, kEntrySize, at + 10 + i * kEntrySize);
    // The next-directory offset after the entries stays 0.
    return {};
}

}  // namespace

std::expected<TiffContainer, std::string> TiffContainer::open(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8) return malformed();
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) return malformed();
    const Order order{little};
    if (order.read(bytes.data() + 2, 2) != 42) return malformed();
    std::uint32_t next = order.read(bytes.data() + 4, 4);
    if (next == 0) return malformed();

    std::vector<std::uint32_t> directories;
    std::unordered_set<std::uint32_t> visited;
    while (next != 0) {
        if (directories.size() >= kMaxDirectories || !visited.insert(next).second) return malformed();
        if (!inside(bytes, next, 2)) return malformed();
        const std::uint64_t entries_end = std::uint64_t{next} + 2 + order.read(bytes.data() + next, 2) * kEntrySize;
        if (!inside(bytes, entries_end, 4)) return malformed();
        directories.push_back(next);
        next = order.read(bytes.data() + entries_end, 4);
    }
    // Every directory is checked before any is decoded: a fault anywhere
    // fails the whole file.
    for (const std::uint32_t directory : directories)
        if (auto valid = repack_directory(bytes, order, directory, nullptr); !valid)
            return std::unexpected(std::move(valid.error()));
    return TiffContainer(bytes, little, std::move(directories));
}

std::optional<TiffImageSize> TiffContainer::image_size(std::size_t index) const {
    return tiff_image_size(bytes_, TiffHeader{little_, false, directories_.front()}, directories_[index]);
}

std::expected<std::vector<std::uint8_t>, std::string> TiffContainer::repack(std::size_t index) const {
    std::vector<std::uint8_t> file;
    if (auto done = repack_directory(bytes_, Order{little_}, directories_[index], &file); !done)
        return std::unexpected(std::move(done.error()));
    return file;
}

}  // namespace deckforge::image
