// Validation contract: the archive is opened with libzip from memory; each
// entry is read by index in central-directory order. Encrypted entries and
// compression methods libzip cannot read fail the open, as does any entry
// whose data cannot be inflated, does not match its declared size or fails
// its CRC. Memory is bounded: no entry may declare more than kMaxPartBytes
// and the package as a whole no more than kMaxPackageBytes, checked before
// allocating. Stored and deflated entries, nearly all of a deck, are read raw
// and inflated with libdeflate in one call, which is several times faster
// than streaming them through zlib.
#include "package.hpp"

#include <libdeflate.h>
#include <zip.h>

#include <memory>
#include <vector>

#include "ppt-core/ppt_core.hpp"
#include "workpool/pool.hpp"

namespace deckforge {

namespace {

// Larger than any real slide part or embedded image; a declared size above
// it is a decompression bomb, not a deck.
constexpr std::uint64_t kMaxPartBytes = std::uint64_t{1} << 30;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryHandle = std::unique_ptr<zip_file_t, EntryCloser>;

std::string libzip_message(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text != nullptr ? text : "unknown error";
}

bool is_directory_name(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorFree>;

// For buffers that are filled completely right after: skips zero-filling.
// The size is captured rather than taken from the callback's argument,
// which some standard libraries pass as the capacity.
void resize_uninitialised(std::string& buffer, std::size_t size) {
    buffer.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
}

bool is_plain_entry(const zip_stat_t& stat) {
    constexpr zip_uint64_t needed = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    return (stat.valid & needed) == needed && stat.encryption_method == ZIP_EM_NONE &&
           (stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE);
}

CoreError entry_failure(std::string_view name, std::string_view message) {
    return CoreError::zip("read " + std::string(name) + ": " + std::string(message));
}

// Reads the compressed bytes of a stored or deflated entry opened raw.
CoreResult<std::string> read_raw_entry(zip_file_t* file, const zip_stat_t& stat, std::uint64_t archive_size) {
    // The compressed data lies inside the archive, so it cannot be larger.
    if (stat.comp_size > archive_size) return std::unexpected(entry_failure(stat.name, "compressed size exceeds the archive"));
    std::string raw;
    resize_uninitialised(raw, static_cast<std::size_t>(stat.comp_size));
    std::uint64_t filled = 0;
    while (filled < stat.comp_size) {
        const zip_int64_t got = zip_fread(file, raw.data() + filled, stat.comp_size - filled);
        if (got < 0) return std::unexpected(entry_failure(stat.name, zip_file_strerror(file)));
        if (got == 0) return std::unexpected(entry_failure(stat.name, "entry is shorter than its declared size"));
        filled += static_cast<std::uint64_t>(got);
    }
    return raw;
}

// Turns the raw bytes of a stored or deflated entry into its content and
// checks its size and CRC. Safe to call from several threads at once.
CoreResult<std::string> inflate_entry(std::string_view name, const zip_stat_t& stat, std::string& raw) {
    const auto fail = [&](std::string_view message) { return std::unexpected(entry_failure(name, message)); };
    std::string content;
    if (stat.comp_method == ZIP_CM_STORE) {
        if (stat.comp_size != stat.size) return fail("stored entry size mismatch");
        content = std::move(raw);
    } else {
        // Deflate cannot expand data by more than 1032 to 1: a larger
        // declared size is a lie, found without allocating for it.
        constexpr std::uint64_t max_deflate_ratio = 1032;
        if (stat.size / max_deflate_ratio > raw.size() + 1) return fail("entry is shorter than its declared size");
        thread_local Decompressor decompressor(libdeflate_alloc_decompressor());
        if (!decompressor) return fail("Malloc failure");
        resize_uninitialised(content, static_cast<std::size_t>(stat.size));
        std::size_t produced = 0;
        switch (libdeflate_deflate_decompress(decompressor.get(), raw.data(), raw.size(), content.data(),
                                              content.size(), &produced)) {
        case LIBDEFLATE_SUCCESS: break;
        case LIBDEFLATE_INSUFFICIENT_SPACE: return fail("entry is longer than its declared size");
        default: return fail("Compressed data invalid");
        }
        if (produced != content.size()) return fail("entry is shorter than its declared size");
        std::string().swap(raw);
    }
    if (libdeflate_crc32(0, content.data(), content.size()) != stat.crc) return fail("CRC error");
    return content;
}

// Reads exactly `declared` bytes; more or fewer is an inconsistent entry.
CoreResult<std::string> read_entry(zip_file_t* file, std::string_view name, std::uint64_t declared) {
    const auto fail = [&](std::string_view message) { return std::unexpected(entry_failure(name, message)); };
    std::string content;
    content.resize(static_cast<std::size_t>(declared));
    std::uint64_t filled = 0;
    while (filled < declared) {
        const zip_int64_t got = zip_fread(file, content.data() + filled, declared - filled);
        if (got < 0) return fail(zip_file_strerror(file));
        if (got == 0) return fail("entry is shorter than its declared size");
        filled += static_cast<std::uint64_t>(got);
    }
    char probe = 0;
    const zip_int64_t extra = zip_fread(file, &probe, 1);
    if (extra < 0) return fail(zip_file_strerror(file));
    if (extra > 0) return fail("entry is longer than its declared size");
    return content;
}

}  // namespace

CoreResult<Package> open_package(std::string_view archive_bytes) {
    zip_error_t error;
    // libzip reads zero bytes as a new, empty archive; for us it is no archive.
    if (archive_bytes.empty()) {
        zip_error_init_with_code(&error, ZIP_ER_NOZIP);
        std::string message = libzip_message(&error);
        zip_error_fini(&error);
        return std::unexpected(CoreError::zip("open archive: " + message));
    }
    // Password-protected decks and legacy .ppt files are OLE compound
    // documents; say so rather than just "not a zip".
    if (archive_bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        return std::unexpected(CoreError::zip(
            "open archive: Not a zip archive: an OLE compound document (an encrypted presentation or a legacy "
            "binary .ppt), not a ZIP package"));
    }
    zip_error_init(&error);
    // The source does not own the bytes: the caller keeps them alive for the
    // whole open, and nothing is read after it.
    zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
    if (source == nullptr) {
        std::string message = libzip_message(&error);
        zip_error_fini(&error);
        return std::unexpected(CoreError::zip("open archive: " + message));
    }
    ArchiveHandle archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        std::string message = libzip_message(&error);
        zip_error_fini(&error);
        return std::unexpected(CoreError::zip("open archive: " + message));
    }
    zip_error_fini(&error);

    // Entries are read from the archive in order on this thread; the
    // stored and deflated ones are then inflated and checked in parallel.
    struct Entry {
        std::string name;
        zip_stat_t stat;
        bool plain = false;
        std::string data;  // raw bytes when plain, else the content
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const auto entry_error = [&](std::string_view message) {
            return std::unexpected(
                CoreError::zip("entry " + std::to_string(index) + ": " + std::string(message)));
        };
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
            return entry_error(zip_strerror(archive.get()));
        }
        const bool plain = is_plain_entry(stat);
        EntryHandle file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), plain ? ZIP_FL_COMPRESSED : 0));
        if (!file) return entry_error(zip_strerror(archive.get()));
        if ((stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            return entry_error("entry has no name or size");
        }
        const std::string_view name = stat.name;
        if (is_directory_name(name)) continue;
        if (stat.size > kMaxPartBytes || stat.size > kMaxPackageBytes - total) {
            return std::unexpected(CoreError::zip("read " + std::string(name) +
                                                  ": uncompressed size exceeds the package limit"));
        }
        auto data = plain ? read_raw_entry(file.get(), stat, archive_bytes.size())
                          : read_entry(file.get(), name, stat.size);
        if (!data) return std::unexpected(std::move(data.error()));
        total += stat.size;
        entries.push_back({std::string(name), stat, plain, std::move(*data)});
        entries.back().stat.name = nullptr;  // owned by the archive; the copy above is kept
    }

    std::vector<std::optional<CoreError>> failures(entries.size());
    std::uint64_t plain_bytes = 0;
    for (const Entry& entry : entries) {
        if (entry.plain) plain_bytes += entry.stat.size;
    }
    auto loop = work_pool(plain_bytes).for_each_index(entries.size(), [&](std::size_t i) {
        Entry& entry = entries[i];
        if (!entry.plain) return true;
        auto content = inflate_entry(entry.name, entry.stat, entry.data);
        if (content) {
            entry.data = std::move(*content);
        } else {
            failures[i] = std::move(content.error());
        }
        return true;
    });
    if (!loop) return std::unexpected(CoreError::zip("inflate entries: " + loop.error().message));
    // The first damaged entry in archive order decides the error, however
    // the work was shared out.
    for (auto& failure : failures) {
        if (failure) return std::unexpected(std::move(*failure));
    }
    Package package;
    for (Entry& entry : entries) {
        // A later entry with the same name replaces the earlier one.
        package.insert_or_assign(std::move(entry.name), std::move(entry.data));
    }
    return package;
}

workpool::Pool& work_pool(std::uint64_t bytes) {
    // Below this, inflating or parsing on one thread beats handing work out.
    constexpr std::uint64_t parallel_threshold = 512 * 1024;
    return bytes >= parallel_threshold ? workpool::shared_pool() : workpool::caller_only_pool();
}

std::optional<PartText> part_text(const Package& package, std::string_view part_name) {
    const auto found = package.find(part_name);
    if (found == package.end()) return std::nullopt;
    return PartText::decode(found->second);
}

CoreResult<PartText> presentation_xml(const Package& package) {
    auto text = part_text(package, "ppt/presentation.xml");
    if (!text) return std::unexpected(CoreError::zip("missing ppt/presentation.xml"));
    return std::move(*text);
}

std::string rels_path(std::string_view part_name) {
    const auto slash = part_name.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part_name) + ".rels";
    std::string path(part_name.substr(0, slash));
    path += "/_rels/";
    path += part_name.substr(slash + 1);
    path += ".rels";
    return path;
}

std::optional<PartText> part_rels_text(const Package& package, std::string_view part_name) {
    return part_text(package, rels_path(part_name));
}

namespace {

constexpr std::string_view kMediaFolder = "ppt/media/";

// Calls visit(bare_name, content) for each part directly inside ppt/media/.
template <class PackageRef, class Visitor>
void for_each_media_part(PackageRef& package, Visitor&& visit) {
    for (auto it = package.lower_bound(kMediaFolder); it != package.end(); ++it) {
        const std::string_view name = it->first;
        if (!name.starts_with(kMediaFolder)) break;
        const std::string_view bare = name.substr(kMediaFolder.size());
        if (bare.empty() || bare.find('/') != std::string_view::npos) continue;
        visit(bare, it->second);
    }
}

}  // namespace

MediaMap media_map(const Package& package) {
    MediaMap media;
    for_each_media_part(package, [&](std::string_view bare, const std::string& content) {
        media.emplace_hint(media.end(), std::string(bare), content);
    });
    return media;
}

MediaMap take_media_map(Package& package) {
    MediaMap media;
    for_each_media_part(package, [&](std::string_view bare, std::string& content) {
        media.emplace_hint(media.end(), std::string(bare), std::move(content));
    });
    return media;
}

MediaLengths media_lengths(const Package& package) {
    MediaLengths lengths;
    for_each_media_part(package, [&](std::string_view bare, const std::string& content) {
        lengths.emplace_hint(lengths.end(), std::string(bare), content.size());
    });
    return lengths;
}

}  // namespace deckforge
