// Images whose headers declare more than the limits allow are refused from
// the header, with the size-limit failure, before any codec allocates a
// buffer of that size. Each file is a few dozen bytes; a decoder that let its
// codec go first would reserve gigabytes for some of them, or fail with the
// codec's own "out of memory" or dimension message.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "built_images.hpp"
#include "frames.hpp"
#include "pdf-image/raster.hpp"

namespace {

using namespace deckforge::image;
using namespace deckforge::image::testing;
using deckforge::image::testing::Bytes;  // not the decoders' byte view

// A little-endian BigTIFF whose only directory holds the size as LONG8 and
// SHORT values and nothing else.
Bytes bigtiff_header_only(std::uint64_t width, std::uint16_t height) {
    Bytes tiff = {'I', 'I', 43, 0, 8, 0, 0, 0};
    const auto put64 = [&](std::uint64_t value) {
        put32(tiff, static_cast<std::uint32_t>(value), false);
        put32(tiff, static_cast<std::uint32_t>(value >> 32), false);
    };
    put64(16);  // the first directory
    put64(2);   // entries
    put16(tiff, 256, false);
    put16(tiff, 16, false);
    put64(1);
    put64(width);
    put16(tiff, 257, false);
    put16(tiff, 3, false);
    put64(1);
    put64(height);
    put64(0);  // no next directory
    return tiff;
}

// A grey directory of width x height whose single strip is one byte, but
// which says it holds one row a strip.
Directory grey_directory_of_one_row_strips(std::uint32_t width, std::uint32_t height) {
    Directory directory = grey_directory(width, height, {0});
    directory.fields.back() = {278, kLong, {1}};
    return directory;
}

struct OversizedHeader {
    const char* what;
    Bytes bytes;
    const char* ocr_error;     // decode_rgb8 under its default limit; nullptr: not refused by size
    const char* embed_reason;  // decode_frames; nullptr: not an embeddable format
};

std::vector<OversizedHeader> oversized_headers() {
    return {
        {"PNG 10^9 x 1 grey", png_header_only(1'000'000'000, 1, 8, 0),
         "png: 1000000000x1 image exceeds the memory limit", "image dimension exceeds cap"},
        {"PNG (2^31 - 1) x 1 grey", png_header_only(0x7FFF'FFFF, 1, 8, 0),
         "png: 2147483647x1 image exceeds the memory limit", "image dimension exceeds cap"},
        {"PNG 10^9 x 1 RGBA of 16 bits", png_header_only(1'000'000'000, 1, 16, 6),
         "png: 1000000000x1 image exceeds the memory limit", "image dimension exceeds cap"},
        {"PNG past 2^28 pixels", png_header_only(16385, 16384, 8, 2), "png: 16385x16384 image exceeds the memory limit",
         "image pixel count exceeds cap"},
        {"JPEG 65535 x 65535", jpeg({jpeg_app0(), jpeg_sof(0xC0, 65535, 65535, 3)}),
         "jpeg: 65535x65535 image exceeds the memory limit", "image pixel count exceeds cap"},
        {"GIF screen 65535 x 65535", gif_header_only(65535, 65535, 1, 1),
         "gif: 65535x65535 image exceeds the memory limit", "image pixel count exceeds cap"},
        {"GIF frame 65535 x 65535 on a 1 x 1 screen", gif_header_only(1, 1, 65535, 65535),
         "gif: 65535x65535 image exceeds the memory limit", "image pixel count exceeds cap"},
        {"TIFF 1 x 10^9 in strips of one row", tiff({grey_directory_of_one_row_strips(1, 1'000'000'000)}),
         "tiff: 1x1000000000 image exceeds the memory limit", "image dimension exceeds cap"},
        {"TIFF whose second directory is 1 x 10^9",
         tiff({grey_directory(1, 1, {0}), grey_directory_of_one_row_strips(1, 1'000'000'000)}), nullptr,
         "image dimension exceeds cap"},
        {"BigTIFF 10^9 x 1", bigtiff_header_only(1'000'000'000, 1), "tiff: 1000000000x1 image exceeds the memory limit",
         nullptr},
        {"BMP (2^31 - 1) x 1", bmp_header_only(0x7FFF'FFFF, 1), "bmp: 2147483647x1 image exceeds the memory limit",
         "image dimension exceeds cap"},
        {"WebP canvas 60000 x 60000", webp_animation_header_only(60000, 60000),
         "webp: 60000x60000 image exceeds the memory limit", "image pixel count exceeds cap"},
        {"WebP canvas 200001 x 1", webp_animation_header_only(200'001, 1), nullptr, "image dimension exceeds cap"},
    };
}

TEST(OversizedHeaders, FailWithTheSizeLimitOnBothPaths) {
    for (const auto& [what, bytes, ocr_error, embed_reason] : oversized_headers()) {
        SCOPED_TRACE(what);
        if (ocr_error != nullptr) {
            const auto image = decode_rgb8(bytes);
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), ocr_error);
        }
        if (embed_reason != nullptr) {
            const auto frames = decode_frames(bytes, sniff_format(bytes));
            ASSERT_FALSE(frames);
            EXPECT_EQ(frames.error(), embed_reason);
        }
    }
}

}  // namespace
