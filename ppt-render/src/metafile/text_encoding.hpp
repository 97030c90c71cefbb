// Metafile strings to Unicode: UTF-16 from the wide records, the ANSI code
// page from the narrow ones, and the UTF-8 the page description carries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace deckforge::render::metafile {

// Little-endian UTF-16; an unpaired surrogate becomes U+FFFD.
std::u32string from_utf16le(std::span<const std::uint8_t> bytes);
// Single-byte text in a font's character set: Windows-1252 for the Western
// sets, the bytes themselves for a symbol font (its chart maps them later).
std::u32string from_ansi(std::span<const std::uint8_t> bytes, std::uint8_t charset);

std::string to_utf8(std::u32string_view text);
// Well-formed UTF-8 (as to_utf8 writes it) back to code points; a broken
// sequence gives U+FFFD for its first byte.
std::u32string from_utf8(std::string_view text);

}  // namespace deckforge::render::metafile
