// The package container: every ZIP entry inflated once into an ordered map
// of part names to bytes. After open_package no ZIP structure is consulted.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ppt-core/core_error.hpp"
#include "ppt-core/model.hpp"
#include "text_decode.hpp"

namespace deckforge::workpool {
class Pool;
}

namespace deckforge {

// Part name (exactly as stored in the archive) to content, in byte order.
using Package = std::map<std::string, std::string, std::less<>>;

CoreResult<Package> open_package(std::string_view archive_bytes);

// The pool for a loop over `bytes` of input: the shared workers when there is
// enough to repay waking them, else the caller alone (most decks are small).
workpool::Pool& work_pool(std::uint64_t bytes);

// The part decoded as UTF-8 (invalid sequences replaced); nothing when the
// part does not exist. The text may point into the package.
std::optional<PartText> part_text(const Package& package, std::string_view part_name);

// ppt/presentation.xml as text, or the Zip error "missing ppt/presentation.xml".
CoreResult<PartText> presentation_xml(const Package& package);

// Name of a part's relationships part: ppt/slides/slide3.xml has its
// relationships in ppt/slides/_rels/slide3.xml.rels.
std::string rels_path(std::string_view part_name);

std::optional<PartText> part_rels_text(const Package& package, std::string_view part_name);

// Every part directly inside ppt/media/, keyed by its bare file name.
MediaMap media_map(const Package& package);
// The same map, moving the bytes out of the package instead of copying them;
// those parts are left empty.
MediaMap take_media_map(Package& package);
// Bare media file name to byte length, for resolving pictures.
using MediaLengths = std::map<std::string, std::uint64_t, std::less<>>;
MediaLengths media_lengths(const Package& package);

}  // namespace deckforge
