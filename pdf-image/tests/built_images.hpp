// Small image files built byte by byte, so that each test case shows exactly
// one fault: PNG with stored deflate blocks, little-endian TIFF with one strip
// per directory, JPEG marker segments, and headers of GIF, BMP and WebP that
// declare a size and carry no image data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "fixture_files.hpp"

namespace deckforge::image::testing {

inline void put16(Bytes& out, std::uint32_t value, bool big = true) {
    const std::uint8_t high = static_cast<std::uint8_t>(value >> 8);
    const std::uint8_t low = static_cast<std::uint8_t>(value);
    out.insert(out.end(), big ? std::initializer_list<std::uint8_t>{high, low}
                              : std::initializer_list<std::uint8_t>{low, high});
}

inline void put32(Bytes& out, std::uint32_t value, bool big = true) {
    put16(out, big ? value >> 16 : value & 0xFFFF, big);
    put16(out, big ? value & 0xFFFF : value >> 16, big);
}

// --- PNG files built with stored (uncompressed) deflate blocks ---------------

inline std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

inline Bytes zlib_stored(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(raw.size() - at, 65535);
        out.push_back(at + size == raw.size() ? 1 : 0);
        put16(out, static_cast<std::uint32_t>(size), false);
        put16(out, static_cast<std::uint32_t>(~size & 0xFFFF), false);
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(out, (b << 16) | a);
    return out;
}

inline void chunk(Bytes& png, const char* type, const Bytes& body, std::optional<std::uint32_t> length = {}) {
    put32(png, length.value_or(static_cast<std::uint32_t>(body.size())));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32(png, crc32(typed));
}

inline Bytes png_signature_and_header(std::uint32_t width, std::uint32_t height, std::uint8_t bits, std::uint8_t type) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {bits, type, 0, 0, 0});
    chunk(png, "IHDR", header);
    return png;
}

// rows: each row's samples as stored, without the filter byte.
inline Bytes png(std::uint32_t width, std::uint8_t bits, std::uint8_t type, const std::vector<Bytes>& rows,
          const std::vector<std::pair<const char*, Bytes>>& before_data = {}) {
    Bytes png = png_signature_and_header(width, static_cast<std::uint32_t>(rows.size()), bits, type);
    for (const auto& [name, body] : before_data) chunk(png, name, body);
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", {});
    return png;
}

// A header and the start of an image data stream: enough for the size
// checks, never enough to decode.
inline Bytes png_header_only(std::uint32_t width, std::uint32_t height, std::uint8_t bits, std::uint8_t type) {
    Bytes png = png_signature_and_header(width, height, bits, type);
    chunk(png, "IDAT", {0x78, 0x01, 0x00});
    return png;
}

// --- TIFF files, little-endian, one strip per directory --------------------

inline constexpr std::uint16_t kByte = 1, kShort = 3, kLong = 4, kRational = 5;

struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::vector<std::uint32_t> values;  // a RATIONAL takes two
};

struct Directory {
    std::vector<Field> fields;
    Bytes strip;
    bool strip_fields = true;  // add StripOffsets and StripByteCounts
};

inline Directory grey_directory(std::uint32_t width, std::uint32_t height, Bytes samples) {
    return {{{256, kLong, {width}},
             {257, kLong, {height}},
             {258, kShort, {8}},
             {259, kShort, {1}},
             {262, kShort, {1}},
             {277, kShort, {1}},
             {278, kLong, {height}}},
            std::move(samples)};
}

inline Directory rgba_directory(std::uint32_t width, std::uint32_t height, unsigned bits, Bytes samples) {
    return {{{256, kLong, {width}},
             {257, kLong, {height}},
             {258, kShort, {bits, bits, bits, bits}},
             {259, kShort, {1}},
             {262, kShort, {2}},
             {277, kShort, {4}},
             {278, kLong, {height}},
             {338, kShort, {2}}},
            std::move(samples)};
}

inline Bytes tiff(std::vector<Directory> directories) {
    Bytes out = {'I', 'I', 42, 0, 0, 0, 0, 0};
    std::size_t link = 4;  // where the offset of the next directory goes
    for (Directory& directory : directories) {
        const auto strip_at = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), directory.strip.begin(), directory.strip.end());
        if (out.size() % 2 != 0) out.push_back(0);
        if (directory.strip_fields) {
            directory.fields.push_back({273, kLong, {strip_at}});
            directory.fields.push_back({279, kLong, {static_cast<std::uint32_t>(directory.strip.size())}});
        }
        std::stable_sort(directory.fields.begin(), directory.fields.end(),
                         [](const Field& a, const Field& b) { return a.tag < b.tag; });
        const auto at = static_cast<std::uint32_t>(out.size());
        for (int i = 0; i < 4; ++i) out[link + i] = static_cast<std::uint8_t>(at >> (8 * i));
        Bytes extra;
        const std::uint32_t extra_at = at + 2 + 12 * static_cast<std::uint32_t>(directory.fields.size()) + 4;
        put16(out, static_cast<std::uint32_t>(directory.fields.size()), false);
        for (const Field& field : directory.fields) {
            Bytes value;
            for (const std::uint32_t v : field.values) {
                if (field.type == kByte) value.push_back(static_cast<std::uint8_t>(v));
                else if (field.type == kShort) put16(value, v, false);
                else put32(value, v, false);
            }
            put16(out, field.tag, false);
            put16(out, field.type, false);
            put32(out, static_cast<std::uint32_t>(field.type == kRational ? field.values.size() / 2 : field.values.size()),
                  false);
            if (value.size() <= 4) {
                value.resize(4, 0);
                out.insert(out.end(), value.begin(), value.end());
            } else {
                put32(out, extra_at + static_cast<std::uint32_t>(extra.size()), false);
                extra.insert(extra.end(), value.begin(), value.end());
            }
        }
        link = out.size();
        put32(out, 0, false);
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

// --- JPEG headers -------------------------------------------------------------

inline Bytes jpeg_app0() { return {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}; }

inline Bytes jpeg_sof(std::uint8_t marker, std::uint32_t width, std::uint32_t height, std::uint8_t components) {
    Bytes sof = {0xFF, marker};
    put16(sof, 8 + 3u * components);
    sof.push_back(8);
    put16(sof, height);
    put16(sof, width);
    sof.push_back(components);
    for (std::uint8_t c = 0; c < components; ++c) sof.insert(sof.end(), {static_cast<std::uint8_t>(c + 1), 0x11, 0});
    return sof;
}

inline Bytes jpeg(std::initializer_list<Bytes> segments) {
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& segment : segments) out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// --- Headers that declare a size and carry no image data ----------------------

// A GIF with a two-colour global table on a screen of screen_width x
// screen_height and one frame of frame_width x frame_height whose data ends
// after a single code.
inline Bytes gif_header_only(std::uint32_t screen_width, std::uint32_t screen_height, std::uint32_t frame_width,
                             std::uint32_t frame_height) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    put16(gif, screen_width, false);
    put16(gif, screen_height, false);
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ','});
    put32(gif, 0, false);  // left, top
    put16(gif, frame_width, false);
    put16(gif, frame_height, false);
    gif.insert(gif.end(), {0, 2, 2, 0x44, 0x01, 0, ';'});
    return gif;
}

// A 24-bit BMP file and info header; a negative height runs top-down.
inline Bytes bmp_header_only(std::int32_t width, std::int32_t height) {
    Bytes bmp = {'B', 'M'};
    put32(bmp, 54, false);
    put32(bmp, 0, false);
    put32(bmp, 54, false);
    put32(bmp, 40, false);
    put32(bmp, static_cast<std::uint32_t>(width), false);
    put32(bmp, static_cast<std::uint32_t>(height), false);
    put16(bmp, 1, false);
    put16(bmp, 24, false);
    bmp.resize(54, 0);
    return bmp;
}

// An extended WebP header announcing an animation on a canvas of width x
// height, without any frame.
inline Bytes webp_animation_header_only(std::uint32_t width, std::uint32_t height) {
    Bytes chunks = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'X'};
    put32(chunks, 10, false);
    chunks.insert(chunks.end(), {0x02, 0, 0, 0});  // the animation flag
    for (const std::uint32_t side : {width - 1, height - 1})
        for (int i = 0; i < 3; ++i) chunks.push_back(static_cast<std::uint8_t>(side >> (8 * i)));
    Bytes webp = {'R', 'I', 'F', 'F'};
    put32(webp, static_cast<std::uint32_t>(chunks.size()), false);
    webp.insert(webp.end(), chunks.begin(), chunks.end());
    return webp;
}

}  // namespace deckforge::image::testing
