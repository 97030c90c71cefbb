// Images prepared for embedding: format sniffing, the JPEG header scan, the
// frames of every format (GIF disposal, TIFF directories re-packed one by
// one), the size limits and the flattening of alpha onto white, on fixtures
// and on small files built so that each case shows exactly one fault.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "built_images.hpp"
#include "fixture_files.hpp"
#include "frames.hpp"
#include "pdf-image/imagedoc.hpp"

namespace {

using namespace deckforge::image;
using namespace deckforge::image::testing;
using deckforge::image::testing::Bytes;  // not the decoders' byte view

// Copies raw bytes into a std::string; it serves two purposes: it labels failing cases with the
// input, and it matches record data and alpha, which are held as strings.
std::string text_of(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// --- Sniffing and the JPEG header ---------------------------------------------

TEST(SniffFormat, NeedsTheWholeSignature) {
    // Each accepted signature is paired with the same bytes one byte short, which must give
    // Unknown, so sniff_format may not accept a partial match. TIFF needs the byte order mark and
    // the 42 in the matching byte order: "II" with 43 is refused. WebP needs both the RIFF tag and
    // the WEBP tag, with any four size bytes between them. An empty input is Unknown too.
    const struct {
        Bytes bytes;
        SniffedFormat format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, SniffedFormat::Png},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, SniffedFormat::Unknown},
        {{0xFF, 0xD8, 0xFF}, SniffedFormat::Jpeg},
        {{0xFF, 0xD8}, SniffedFormat::Unknown},
        {{'I', 'I', 42, 0}, SniffedFormat::Tiff},
        {{'M', 'M', 0, 42}, SniffedFormat::Tiff},
        {{'I', 'I', 43, 0}, SniffedFormat::Unknown},
        {{'G', 'I', 'F', '8', '7', 'a'}, SniffedFormat::Gif},
        {{'G', 'I', 'F', '8', '9', 'a'}, SniffedFormat::Gif},
        {{'G', 'I', 'F', '8', '9'}, SniffedFormat::Unknown},
        {{'B', 'M'}, SniffedFormat::Bmp},
        {{'B'}, SniffedFormat::Unknown},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, SniffedFormat::Webp},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B'}, SniffedFormat::Unknown},
        {{}, SniffedFormat::Unknown},
    };
    // The binary bytes are streamed as they are, so a failure prints the raw signature bytes
    // beside the expectation.
    for (const auto& [bytes, format] : cases) EXPECT_EQ(sniff_format(bytes), format) << text_of(bytes);
}

// read_jpeg_header must take the first start-of-frame segment for several marker bytes, not just
// one. Along the way it must step over other segments by their length fields, skip fill bytes and
// the length-free markers, and refuse headers with a zero width, height or component count or more
// than 2^28 pixels.
TEST(JpegHeader, ReadsTheFirstStartOfFrame) {
    // A whole segment whose length field, 0x0003, counts its own two bytes plus one payload byte;
    // the scan must skip it rather than read it as a frame.
    const Bytes dht = {0xFF, 0xC4, 0x00, 0x03, 0x00};
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<std::array<std::uint32_t, 3>> header;  // width, height, components
    } cases[] = {
        {"baseline after an APP0 segment", jpeg({jpeg_app0(), jpeg_sof(0xC0, 640, 480, 3)}), {{640, 480, 3}}},
        {"progressive C2", jpeg({jpeg_app0(), jpeg_sof(0xC2, 17, 9, 1)}), {{17, 9, 1}}},
        {"fill bytes before the marker", jpeg({{0xFF, 0xFF, 0xFF}, jpeg_sof(0xC1, 5, 6, 4)}), {{5, 6, 4}}},
        {"DHT is not a frame", jpeg({dht, jpeg_sof(0xCF, 3, 2, 2)}), {{3, 2, 2}}},
        {"restart markers carry no length", jpeg({{0xFF, 0xD0, 0xFF, 0xD7}, jpeg_sof(0xC3, 1, 1, 1)}), {{1, 1, 1}}},
        {"2^28 pixels", jpeg({jpeg_sof(0xC0, 16384, 16384, 3)}), {{16384, 16384, 3}}},
        {"one row past 2^28 pixels", jpeg({jpeg_sof(0xC0, 16384, 16385, 3)}), std::nullopt},
        {"height 0", jpeg({jpeg_sof(0xC0, 8, 0, 3)}), std::nullopt},
        {"width 0", jpeg({jpeg_sof(0xC0, 0, 8, 3)}), std::nullopt},
        {"no components", jpeg({jpeg_sof(0xC0, 8, 8, 0)}), std::nullopt},
        {"no start of frame", jpeg({jpeg_app0(), dht}), std::nullopt},
        {"segment length below two", jpeg({{0xFF, 0xE1, 0x00, 0x01}, jpeg_sof(0xC0, 8, 8, 3)}), std::nullopt},
        {"segment running off the end", jpeg({{0xFF, 0xE1, 0x40, 0x00}, jpeg_sof(0xC0, 8, 8, 3)}), std::nullopt},
        {"start of frame cut short", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08},
         std::nullopt},
        {"five bytes", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00}, std::nullopt},
    };
    // Each case compares presence first; width, height and components are checked only when both
    // sides hold a header.
    for (const auto& [what, bytes, expected] : cases) {
        SCOPED_TRACE(what);
        const auto header = read_jpeg_header(bytes);
        // ASSERT ends this case on a mismatch so that *expected is never read when it is empty.
        ASSERT_EQ(header.has_value(), expected.has_value());
        if (!header) continue;
        EXPECT_EQ(header->width, (*expected)[0]);
        EXPECT_EQ(header->height, (*expected)[1]);
        EXPECT_EQ(header->components, (*expected)[2]);
    }
}

// --- decode_image ---------------------------------------------------------------

TEST(DecodeImage, PassesJpegThroughWithItsColourSpace) {
    // colour is the record's colour code. For the fixtures it equals the component count (3, 1,
    // 4), but a two-component frame is expected to come out as 3.
    const struct {
        const char* what;
        Bytes bytes;
        std::uint8_t colour;
        std::uint32_t width, height;
    } cases[] = {
        {"rgb", read_fixture("jpeg-rgb.jpg"), 3, 16, 12},
        {"grey", read_fixture("jpeg-grey.jpg"), 1, 16, 12},
        {"cmyk", read_fixture("jpeg-cmyk.jpg"), 4, 16, 12},
        {"progressive", read_fixture("jpeg-progressive.jpg"), 3, 16, 12},
        {"two components", jpeg({jpeg_sof(0xC0, 7, 3, 2)}), 3, 7, 3},
    };
    // kind 0 means the JPEG is embedded as it is: data must equal the input bytes exactly, with
    // width and height taken from the header.
    for (const auto& [what, bytes, colour, width, height] : cases) {
        SCOPED_TRACE(what);
        const auto record = decode_image(bytes);
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(record->kind, 0);
        EXPECT_EQ(record->colour, colour);
        EXPECT_EQ(record->width, width);
        EXPECT_EQ(record->height, height);
        EXPECT_EQ(record->data, text_of(bytes));
    }
}

// decode_image reports failures at three levels. Inputs that no signature matches give
// "unrecognized image format", and JPEGs whose header scan fails give "unparseable JPEG image".
// Every other decoder failure, from PNG, GIF, TIFF, BMP and WebP alike, collapses to "image decode
// failed", hiding the decoder's own reason.
TEST(DecodeImage, FailsWithTheMessageOfTheCause) {
    const std::string text = "Quarterly results";
    // A two-by-two PNG header, followed by an IDAT chunk that is given 0xFFFFFFF0 beside a
    // two-byte payload; the case list calls this a bogus chunk length.
    Bytes bogus_length = png_signature_and_header(2, 2, 8, 2);
    chunk(bogus_length, "IDAT", {0x78, 0x01}, 0xFFFFFFF0);
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty input", {}, "pdf-typeset: unrecognized image format"},
        {"one byte", {0x89}, "pdf-typeset: unrecognized image format"},
        {"seven bytes of PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, "pdf-typeset: unrecognized image format"},
        {"text", Bytes(text.begin(), text.end()), "pdf-typeset: unrecognized image format"},
        {"JPEG with height 0", jpeg({jpeg_app0(), jpeg_sof(0xC0, 8, 0, 3)}), "pdf-typeset: unparseable JPEG image"},
        {"JPEG without a frame", jpeg({jpeg_app0()}), "pdf-typeset: unparseable JPEG image"},
        {"PNG with a bogus chunk length", bogus_length, "pdf-typeset: image decode failed"},
        {"PNG of 200001 x 1", png_header_only(200'001, 1, 8, 2), "pdf-typeset: image decode failed"},
        {"zero-sized PNG", read_fixture("bad-png-zero.png"), "pdf-typeset: image decode failed"},
        {"GIF without frames", read_fixture("bad-gif-no-frames.gif"), "pdf-typeset: image decode failed"},
        {"TIFF directory loop", read_fixture("bad-tiff-loop.tif"), "pdf-typeset: image decode failed"},
        {"palette TIFF", read_fixture("tiff-palette4.tif"), "pdf-typeset: image decode failed"},
        {"truncated BMP", Bytes{'B', 'M', 0, 0}, "pdf-typeset: image decode failed"},
        {"truncated WebP", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, "pdf-typeset: image decode failed"},
    };
    for (const auto& [what, bytes, message] : cases) {
        SCOPED_TRACE(what);
        const auto record = decode_image(bytes);
        ASSERT_FALSE(record);
        EXPECT_EQ(record.error(), message);
    }
}

// kind 1 records hold raw pixels. Colour samples are kept unchanged (not blended) and opacity goes
// to a separate alpha plane.
TEST(DecodeImage, KeepsAlphaBesideUnchangedColours) {
    // Three RGB palette entries: black, (10,20,30) and (200,100,50).
    const Bytes palette = {0, 0, 0, 10, 20, 30, 200, 100, 50};
    const struct {
        const char* what;
        Bytes bytes;
        std::uint8_t colour;
        Bytes expected;
        // 16-bit RGBA keeps the high byte: 0x8080 becomes 0x80. For palette tRNS, the two entries
        // give indices 0 and 1 alpha 128 and 0, while index 2, past the list, stays 255. A grey
        // tRNS of level 7 makes only sample 7 transparent. When every pixel is opaque the alpha
        // plane is dropped, so alpha is empty. Palette index 9, past the three entries, comes out
        // as the last entry's colour.
        Bytes alpha;  // empty: no alpha plane
    } cases[] = {
        {"RGBA",
         png(4, 8, 6, {{0, 0, 0, 128, 10, 20, 30, 0, 200, 100, 50, 255, 100, 100, 100, 64}}),
         0,
         {0, 0, 0, 10, 20, 30, 200, 100, 50, 100, 100, 100},
         {128, 0, 255, 64}},
        {"16-bit RGBA", png(1, 16, 6, {{0, 0, 0, 0, 0, 0, 0x80, 0x80}}), 0, {0, 0, 0}, {0x80}},
        {"grey with alpha", png(3, 8, 4, {{0, 128, 0, 0, 90, 255}}), 1, {0, 0, 90}, {128, 0, 255}},
        {"palette with tRNS", png(3, 8, 3, {{0, 1, 2}}, {{"PLTE", palette}, {"tRNS", {128, 0}}}), 0,
         {0, 0, 0, 10, 20, 30, 200, 100, 50}, {128, 0, 255}},
        {"grey with a tRNS grey level", png(2, 8, 0, {{7, 8}}, {{"tRNS", {0, 7}}}), 1, {7, 8}, {0, 255}},
        {"RGBA opaque everywhere", png(2, 8, 6, {{1, 2, 3, 255, 4, 5, 6, 255}}), 0, {1, 2, 3, 4, 5, 6}, {}},
        {"opaque RGB", png(1, 8, 2, {{1, 2, 3}}), 0, {1, 2, 3}, {}},
        {"palette index past the palette", png(2, 8, 3, {{0, 9}}, {{"PLTE", palette}}), 0,
         {0, 0, 0, 200, 100, 50}, {}},
    };
    // Each case checks the record's kind, colour code, samples and alpha plane; an empty expected
    // alpha means the record must carry none.
    for (const auto& [what, bytes, colour, expected, alpha] : cases) {
        SCOPED_TRACE(what);
        const auto record = decode_image(bytes);
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(record->kind, 1);
        EXPECT_EQ(record->colour, colour);
        EXPECT_EQ(record->data, text_of(expected));
        EXPECT_EQ(record->alpha, text_of(alpha));
    }
}

// Grey sources must stay single-channel (colour 1). The .ppm files store grey widened to RGB, so
// every third sample recovers the grey level to compare with.
TEST(DecodeImage, KeepsGreyImagesGrey) {
    for (const char* name : {"png-grey8.png", "png-grey16.png", "png-grey1.png", "tiff-grey8.tif"}) {
        SCOPED_TRACE(name);
        const auto record = decode_image(read_fixture(name));
        ASSERT_TRUE(record) << record.error();
        EXPECT_EQ(record->colour, 1);
        const RgbImage expected = read_expected(name);
        std::string grey;
        for (std::size_t i = 0; i < expected.samples.size(); i += 3) grey.push_back(static_cast<char>(expected.samples[i]));
        EXPECT_EQ(record->data, grey);
    }
    // The JPEG route is checked at frame level: a grey JPEG's first frame must be flagged grey.
    const auto frames = decode_frames(read_fixture("jpeg-grey.jpg"), SniffedFormat::Jpeg);
    ASSERT_TRUE(frames) << frames.error();
    EXPECT_TRUE(frames->front().grey);
}

// Runs once for grey (colour 1, one channel) and once for RGB (colour 0, three channels). It
// checks that jpeg_encoded gives a kind 0 record whose colour is the channel count, and that
// raw_pixels decodes it back within 12 of every sample.
TEST(JpegEncoded, RoundTripsGreyAndRgbAndRefusesWhatItCannotCarry) {
    for (const std::uint8_t colour : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(colour);
        const std::size_t channels = colour == 1 ? 1 : 3;
        // The fields are, in order, kind, colour, width, height, data and alpha, matching the
        // members read elsewhere in this file.
        ImageRecord raw{1, colour, 32, 16, {}, {}};
        // Every channel of a pixel gets (pixel index mod 32) * 8, so each 32-pixel row is a ramp
        // from 0 to 248. For example, pixel 5 gets 40 in all channels.
        for (std::size_t i = 0; i < 32 * 16 * channels; ++i) raw.data.push_back(static_cast<char>(i / channels % 32 * 8));
        const auto encoded = jpeg_encoded(raw, 90);
        ASSERT_TRUE(encoded) << encoded.error();
        EXPECT_EQ(encoded->kind, 0);
        EXPECT_EQ(encoded->colour, channels);
        const auto back = raw_pixels(*encoded);
        ASSERT_TRUE(back) << back.error();
        ASSERT_EQ(back->data.size(), raw.data.size());
        for (std::size_t i = 0; i < raw.data.size(); ++i) {
            EXPECT_NEAR(static_cast<std::uint8_t>(back->data[i]), static_cast<std::uint8_t>(raw.data[i]), 12) << i;
        }
        // Encoding the same record twice must give identical bytes, so the output is deterministic
        // for equal input.
        EXPECT_EQ(jpeg_encoded(raw, 90)->data, encoded->data);  // the same bytes every time
    }
    // Two records must be refused. One has a non-empty alpha plane, which JPEG cannot carry. The
    // other has 5 data bytes where 4 x 4 x 3 = 48 are needed.
    ImageRecord with_alpha{1, 1, 2, 1, std::string(2, '\x80'), std::string(2, '\x10')};
    ImageRecord short_rows{1, 0, 4, 4, std::string(5, '\0'), {}};
    for (const ImageRecord& refused : {with_alpha, short_rows}) {
        EXPECT_EQ(jpeg_encoded(refused, 90).error(), "pdf-typeset: image encode failed");
    }
}

// decode_image keeps only frame 0 of the four-frame GIF; the record's size is that of the 4 x 3
// screen.
TEST(DecodeImage, AnimatedGifGivesItsFirstFrame) {
    const auto record = decode_image(read_fixture("gif-animated.gif"));
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->width, 4u);
    EXPECT_EQ(record->height, 3u);
    // Transparent pixels of the first frame are transparent in the alpha
    // plane; the others show the frame.
    std::string alpha(12, '\xFF');
    // Pixels 3, 4 and 9 are the ones whose base index is 3, the transparent index (see kBase
    // below).
    for (const int pixel : {3, 4, 9}) alpha[pixel] = '\0';
    EXPECT_EQ(record->alpha, alpha);
    const RgbImage first = read_expected("gif-animated.gif");
    // Only opaque pixels are compared with the .ppm; transparent ones are skipped.
    for (int pixel = 0; pixel < 12; ++pixel) {
        if (alpha[pixel] == '\0') continue;
        EXPECT_EQ(record->data.substr(pixel * 3, 3),
                  std::string(first.samples.begin() + pixel * 3, first.samples.begin() + pixel * 3 + 3))
            << pixel;
    }
}

// A frame's pixels must agree with the OCR path's RGB8 where the two meet:
// opaque frames, grey widened to RGB.
TEST(DecodeImage, OpaqueFramesAgreeWithTheRgb8Decoder) {
    // Every undamaged fixture whose first frame decodes without alpha must match decode_rgb8 byte
    // for byte. Failing or alpha-carrying files are skipped before the trace is set.
    for (const auto& name : fixture_images(false)) {
        const Bytes bytes = read_fixture(name);
        const SniffedFormat format = sniff_format(bytes);
        const auto frames = decode_frames(bytes, format);
        if (!frames || frames->front().alpha) continue;
        SCOPED_TRACE(name);
        const Frame& frame = frames->front();
        // A frame that decodes must also decode on the RGB8 path; ASSERT stops this fixture if it
        // does not.
        const auto rgb = decode_rgb8(bytes);
        ASSERT_TRUE(rgb) << rgb.error();
        // Grey frames are widened by repeating each sample three times. For colour frames the copy
        // is built but unused, and the frame's own samples are compared.
        std::vector<std::uint8_t> widened;
        for (const std::uint8_t sample : frame.samples)
            widened.insert(widened.end(), frame.grey ? 3 : 1, sample);
        EXPECT_EQ(frame.grey ? widened : frame.samples, rgb->samples);
    }
}

// Whatever the damage, the result is an error or a whole record.
void expect_well_formed(const std::expected<ImageRecord, std::string>& record, std::size_t input_size) {
    // Errors are acceptable only with the "pdf-typeset: " prefix that decode_image puts on every
    // message it returns.
    if (!record) {
        EXPECT_TRUE(record.error().starts_with("pdf-typeset: ")) << record.error();
        return;
    }
    // A record must never have a zero dimension. Passthrough records (kind 0) must hold exactly
    // the input given, whether prefix or full buffer.
    ASSERT_GT(record->width, 0u);
    ASSERT_GT(record->height, 0u);
    if (record->kind == 0) {
        EXPECT_EQ(record->data.size(), input_size);
        return;
    }
    const std::size_t channels = record->colour == 1 ? 1 : 3;
    // std::size_t{width} widens before multiplying, so width * height * channels cannot wrap in 32
    // bits.
    EXPECT_EQ(record->data.size(), std::size_t{record->width} * record->height * channels);
}

// Feeds decode_image every strict prefix of each undamaged fixture, from empty to one byte short,
// and then the whole file with each byte inverted in turn. Every result must satisfy
// expect_well_formed. The work grows with the square of each fixture's size.
TEST(DecodeImage, EveryPrefixAndFlippedByteOfEveryFixture) {
    for (const auto& name : fixture_images(false)) {
        SCOPED_TRACE(name);
        Bytes bytes = read_fixture(name);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const auto prefix = std::span<const std::uint8_t>(bytes).first(size);
            expect_well_formed(decode_image(prefix), size);
        }
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            // XOR with 0xFF inverts the byte, and the second XOR restores it, so each run damages
            // exactly one byte.
            bytes[at] ^= 0xFF;
            expect_well_formed(decode_image(bytes), bytes.size());
            bytes[at] ^= 0xFF;
        }
    }
}

// --- decode_frames: GIF -------------------------------------------------------------

TEST(DecodeFrames, GifFramesAreComposedWithDisposal) {
    // Checks all four composed frames pixel by pixel against a base frame with listed
    // replacements.
    const auto frames = decode_frames(read_fixture("gif-animated.gif"), SniffedFormat::Gif);
    ASSERT_TRUE(frames) << frames.error();
    ASSERT_EQ(frames->size(), 4u);
    constexpr std::array<std::array<std::uint8_t, 3>, 4> kPalette = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};
    // Palette indices of the 12 pixels of frame 0, row by row over the 4 x 3 screen.
    constexpr std::array<int, 12> kBase = {0, 1, 2, 3, 3, 0, 1, 2, 2, 3, 0, 1};
    // Each frame as the base frame with some pixels replaced: palette index,
    // or -1 for cleared to transparent.
    const std::vector<std::vector<std::pair<int, int>>> changes = {
        {},
        {{5, 1}, {6, 1}, {9, 1}, {10, 1}},
        {{0, 2}, {1, 2}},
        {{0, -1}, {1, -1}, {11, 0}},
    };
    for (std::size_t f = 0; f < frames->size(); ++f) {
        SCOPED_TRACE(f);
        const Frame& frame = (*frames)[f];
        ASSERT_FALSE(frame.grey);
        ASSERT_TRUE(frame.alpha);
        for (int pixel = 0; pixel < 12; ++pixel) {
            int index = kBase[pixel];
            std::uint8_t alpha = index == 3 ? 0 : 255;  // index 3 is transparent in the base frame
            for (const auto& [at, value] : changes[f])
                if (at == pixel) {
                    index = value;
                    alpha = value < 0 ? 0 : 255;
                }
            // Cleared pixels read as black with alpha 0. Base pixels of the transparent index
            // still carry palette entry 3's colour (255,255,0), only with alpha 0.
            const std::array<std::uint8_t, 3> colour = index < 0 ? std::array<std::uint8_t, 3>{} : kPalette[index];
            EXPECT_EQ((*frame.alpha)[pixel], alpha) << "pixel " << pixel;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(frame.samples[pixel * 3 + c], colour[c]) << "pixel " << pixel;
        }
    }
}

// A 4 x 3 RGBA frame takes 4 * 3 * 4 = 48 bytes. The budget of 96 holds two frames, so the third
// must fail. The error is the decoder's own reason, without the prefix. A budget of 1024 covers
// all 192 bytes.
TEST(DecodeFrames, GifFramesShareTheMemoryBudget) {
    const Bytes bytes = read_fixture("gif-animated.gif");
    // Four 4 x 3 RGBA frames take 192 bytes; room for two fails.
    DecodeLimits limits = kEmbedLimits;
    limits.memory = 2 * 48;
    const auto frames = decode_frames_within(bytes, SniffedFormat::Gif, limits);
    ASSERT_FALSE(frames);
    EXPECT_EQ(frames.error(), "GIF frame decode failed");
    limits.memory = 1024;
    EXPECT_TRUE(decode_frames_within(bytes, SniffedFormat::Gif, limits));
}

// At frame level the GIF decoder gives distinct reasons: a file without frames, a zero-sized
// logical screen, and a signature plus one byte that cannot even be opened.
TEST(DecodeFrames, GifFailureReasons) {
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"no frames", read_fixture("bad-gif-no-frames.gif"), "no GIF frames"},
        {"zero-sized screen", read_fixture("bad-gif-zero-screen.gif"), "zero-sized image"},
        {"header only", Bytes{'G', 'I', 'F', '8', '9', 'a', 1}, "GIF open failed"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        SCOPED_TRACE(what);
        const auto frames = decode_frames(bytes, SniffedFormat::Gif);
        ASSERT_FALSE(frames);
        EXPECT_EQ(frames.error(), reason);
    }
}

// --- decode_frames: TIFF directories ---------------------------------------------

Bytes grey_samples(std::size_t count) {
    // The samples step by 37 modulo 256 (5, 42, 79, 116, ...), so any misplaced or repeated sample
    // changes the result.
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::uint8_t>(i * 37 + 5);
    return samples;
}

// A grey 3 x 2 directory followed by an RGBA 2 x 1 one must give two frames of different layouts.
// RGBA is split into RGB samples and a separate alpha plane.
TEST(DecodeFrames, EveryTiffDirectoryIsAFrame) {
    const Bytes rgba = {10, 20, 30, 255, 40, 50, 60, 0};
    const Bytes bytes = tiff({grey_directory(3, 2, grey_samples(6)), rgba_directory(2, 1, 8, rgba)});
    const auto frames = decode_frames(bytes, SniffedFormat::Tiff);
    ASSERT_TRUE(frames) << frames.error();
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_TRUE((*frames)[0].grey);
    EXPECT_EQ((*frames)[0].samples, grey_samples(6));
    EXPECT_FALSE((*frames)[0].alpha);
    EXPECT_FALSE((*frames)[1].grey);
    EXPECT_EQ((*frames)[1].samples, (Bytes{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ((*frames)[1].alpha, (Bytes{255, 0}));

    // decode_image takes only the first directory, so the record is the grey 3 x 2 image.
    const auto record = decode_image(bytes);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->colour, 1);
    EXPECT_EQ(record->width, 3u);
    EXPECT_EQ(record->data, text_of(grey_samples(6)));
}

// Six supported layouts (8-bit grey, 16-bit big-endian RGB, planar RGBA, tiles, LZW, deflate) must
// each give one frame. Palette, CMYK, float and min-is-white files share one reason.
TEST(DecodeFrames, TiffSampleLayouts) {
    const struct {
        const char* name;
        const char* reason;  // nullptr: decodes
    } cases[] = {
        {"tiff-grey8.tif", nullptr},
        {"tiff-rgb16-be.tif", nullptr},
        {"tiff-rgba-planar.tif", nullptr},
        {"tiff-tiled.tif", nullptr},
        {"tiff-lzw.tif", nullptr},
        {"tiff-deflate.tif", nullptr},
        {"tiff-palette4.tif", "unsupported TIFF color type"},
        {"tiff-cmyk.tif", "unsupported TIFF color type"},
        {"tiff-float32.tif", "unsupported TIFF color type"},
        {"tiff-float16.tif", "unsupported TIFF color type"},
        {"tiff-miniswhite1.tif", "unsupported TIFF color type"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const auto frames = decode_frames(read_fixture(name), SniffedFormat::Tiff);
        if (reason == nullptr) {
            ASSERT_TRUE(frames) << frames.error();
            ASSERT_EQ(frames->size(), 1u);
        } else {
            ASSERT_FALSE(frames);
            EXPECT_EQ(frames.error(), reason);
        }
    }
    // The planar file's fourth plane is unassociated alpha.
    const auto planar = decode_frames(read_fixture("tiff-rgba-planar.tif"), SniffedFormat::Tiff);
    // For the planar file, the colour samples must match the .ppm and the alpha must be kept as a
    // separate plane.
    ASSERT_TRUE(planar);
    EXPECT_TRUE(planar->front().alpha);
    EXPECT_EQ(planar->front().samples, read_expected("tiff-rgba-planar.tif").samples);
}

TEST(DecodeFrames, AssociatedAlphaIsDividedOut) {
    // The directory's last field is replaced with tag 338 set to 1, which the test treats as
    // associated alpha. Colour must then be divided by alpha: 50 * 255 / 128 ≈ 99.6 gives 100, and
    // 100 * 255 / 128 ≈ 199.2 gives 199.
    Directory directory = rgba_directory(1, 1, 8, {50, 0, 100, 128});
    directory.fields.back() = {338, kShort, {1}};
    const auto frames = decode_frames(tiff({directory}), SniffedFormat::Tiff);
    ASSERT_TRUE(frames) << frames.error();
    EXPECT_EQ(frames->front().samples, (Bytes{100, 0, 199}));
}

// Each case damages one thing of a valid two-directory file.
TEST(DecodeFrames, MalformedTiffContainers) {
    // Each call builds a fresh valid pair, so the cases below never share edits.
    const auto valid = [] {
        return std::vector<Directory>{grey_directory(2, 2, grey_samples(4)), grey_directory(1, 1, {9})};
    };
    // Applies one edit to a fresh valid pair and serialises the result with tiff().
    const auto with = [&](auto change) {
        auto directories = valid();
        change(directories);
        return tiff(directories);
    };
    // Turns off the strip fields tiff() would add itself and appends the given offset and count
    // fields instead, so their type and length can be wrong.
    const auto manual_strips = [](Directory& directory, Field offsets, Field counts) {
        directory.strip_fields = false;
        directory.fields.push_back(offsets);
        directory.fields.push_back(counts);
    };
    Bytes first_offset_zero = tiff(valid());
    // Bytes 4 to 7 of a TIFF header hold the first directory's offset; zeroing them leaves no
    // directory.
    first_offset_zero[4] = first_offset_zero[5] = first_offset_zero[6] = first_offset_zero[7] = 0;
    Bytes first_offset_past_end = tiff(valid());
    // Sets one byte of the first directory's offset to 0x10; the case list calls the result past
    // the end of the file.
    first_offset_past_end[6] = 0x10;
    Bytes cut_in_second_directory = tiff(valid());
    // Drops the last 30 bytes of the file, cutting the second directory short.
    cut_in_second_directory.erase(cut_in_second_directory.end() - 30, cut_in_second_directory.end());
    Bytes second_points_back = tiff(valid());
    // The last four bytes of the second directory are its next offset.
    std::copy_n(second_points_back.begin() + 4, 4, second_points_back.end() - 4);
    // Ends the file inside the second directory's last long value.
    const auto cut_last_value = [](Bytes bytes) {
        // The bytes are taken by value, so each case cuts its own copy.
        bytes.erase(bytes.end() - 4, bytes.end());
        return bytes;
    };
    // Two strips whose SHORT offsets fit the source but not the copy, where
    // the second lands after the first's 70000 bytes.
    Directory short_offsets = grey_directory(1, 1, Bytes(70'000, 1));
    manual_strips(short_offsets, {273, kShort, {8, 10}}, {279, kLong, {70'000, 2}});

    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"first directory offset 0", first_offset_zero},
        {"first directory past the end", first_offset_past_end},
        {"directory cut short", cut_in_second_directory},
        {"directory loop", read_fixture("bad-tiff-loop.tif")},
        {"second directory points back to the first", second_points_back},
        {"strip offsets as RATIONAL",
         with([&](auto& d) { manual_strips(d[1], {273, kRational, {8, 1}}, {279, kLong, {1}}); })},
        {"no strip byte counts", with([&](auto& d) {
             // Keeps StripOffsets but adds no byte counts.
             d[0].strip_fields = false;
             d[0].fields.push_back({273, kLong, {8}});
         })},
        {"byte counts of another length",
         with([&](auto& d) { manual_strips(d[1], {273, kLong, {8, 8}}, {279, kLong, {1}}); })},
        {"byte counts as BYTE", with([&](auto& d) { manual_strips(d[1], {273, kLong, {8}}, {279, kByte, {1}}); })},
        {"no strips", with([&](auto& d) { manual_strips(d[1], {273, kLong, {}}, {279, kLong, {}}); })},
        {"strip past the end", with([&](auto& d) { manual_strips(d[1], {273, kLong, {8}}, {279, kLong, {1u << 20}}); })},
        {"long value past the end",
         cut_last_value(with([&](auto& d) { d[1].fields.push_back({305, kLong, {1, 2}}); }))},
        {"byte counts array past the end", cut_last_value(with([&](auto& d) {
             manual_strips(d[1], {273, kLong, {8, 8}}, {279, kLong, {1, 1}});
         }))},
        {"SHORT offsets past 65535", tiff({short_offsets})},
    };
    // Every damaged container gives the same frame-level reason, and decode_image reports the
    // generic decode failure.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto frames = decode_frames(bytes, SniffedFormat::Tiff);
        ASSERT_FALSE(frames);
        EXPECT_EQ(frames.error(), "malformed TIFF container");
        EXPECT_EQ(decode_image(bytes).error(), "pdf-typeset: image decode failed");
    }
}

TEST(DecodeFrames, TiffChainOfAtMost4096Directories) {
    // A chain of 4096 one-pixel directories decodes to 4096 frames; the 4097th directory makes the
    // whole file fail rather than being dropped.
    std::vector<Directory> directories(4096, grey_directory(1, 1, {1}));
    const auto frames = decode_frames(tiff(directories), SniffedFormat::Tiff);
    ASSERT_TRUE(frames) << frames.error();
    EXPECT_EQ(frames->size(), 4096u);
    directories.push_back(grey_directory(1, 1, {1}));
    const auto too_many = decode_frames(tiff(directories), SniffedFormat::Tiff);
    ASSERT_FALSE(too_many);
    EXPECT_EQ(too_many.error(), "malformed TIFF container");
}

// --- Limits ---------------------------------------------------------------------

// Headers at and just past each limit. Files at a limit fail later for
// another reason (no data to decode, or the memory budget) so that no test
// allocates gigabytes.
TEST(DecodeFrames, SizeLimits) {
    // The RGBA file carries 4 bytes of samples whatever its declared size, so large headers cost
    // no memory to build. The grey helper writes every sample, so its 200000 x 1 file decodes
    // completely.
    const auto wide_tiff = [](std::uint32_t width, std::uint32_t height, unsigned bits) {
        return tiff({rgba_directory(width, height, bits, {0, 0, 0, 0})});
    };
    const auto grey_tiff = [](std::uint32_t width, std::uint32_t height) {
        return tiff({grey_directory(width, height, grey_samples(std::size_t{width} * height))});
    };
    // Each dimension is capped at 200000 and the pixel count at 2^28 = 16384 * 16384. Files
    // exactly at a cap pass those checks and fail later on missing data or the memory budget. A
    // 16384 x 16384 RGBA file at 16 bits would need 2^28 * 8 bytes, which gives "TIFF image too
    // large". The BMP height of -16384 still counts 16384 rows toward the cap. A zero dimension is
    // refused too.
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;  // nullptr: decodes
    } cases[] = {
        {"PNG 200000 x 1", png_header_only(200'000, 1, 8, 2), "PNG decode failed"},
        {"PNG 200001 x 1", png_header_only(200'001, 1, 8, 2), "image dimension exceeds cap"},
        {"PNG 1 x 200001", png_header_only(1, 200'001, 8, 2), "image dimension exceeds cap"},
        {"PNG of 2^28 pixels over the memory budget", png_header_only(16384, 16384, 8, 2), "PNG decode failed"},
        {"PNG past 2^28 pixels", png_header_only(16385, 16384, 8, 2), "image pixel count exceeds cap"},
        {"PNG of 0 x 1", png_header_only(0, 1, 8, 2), "PNG decode failed"},
        {"grey TIFF 200000 x 1", grey_tiff(200'000, 1), nullptr},
        {"TIFF 200001 x 1", wide_tiff(200'001, 1, 8), "image dimension exceeds cap"},
        {"TIFF of 2^28 pixels over the memory budget", wide_tiff(16384, 16384, 16), "TIFF image too large"},
        {"TIFF past 2^28 pixels", wide_tiff(16385, 16384, 8), "image pixel count exceeds cap"},
        {"BMP 200000 x 1 without pixels", bmp_header_only(200'000, 1), "decode failed"},
        {"BMP 200001 x 1", bmp_header_only(200'001, 1), "image dimension exceeds cap"},
        {"BMP past 2^28 pixels", bmp_header_only(16385, -16384), "image pixel count exceeds cap"},
        {"BMP of 0 x 1", bmp_header_only(0, 1), "zero-sized image"},
    };
    for (const auto& [what, bytes, reason] : cases) {
        SCOPED_TRACE(what);
        // The format comes from sniffing the built bytes, so each case also depends on its builder
        // writing a recognisable signature.
        const auto frames = decode_frames(bytes, sniff_format(bytes));
        if (reason == nullptr) {
            ASSERT_TRUE(frames) << frames.error();
            continue;
        }
        ASSERT_FALSE(frames);
        EXPECT_EQ(frames.error(), reason);
    }
}

TEST(DecodeFrames, MemoryBudgetCountsDecodedData) {
    // 7 x 5 RGBA at 16 bits decodes from 280 bytes of samples.
    const Bytes bytes = read_fixture("png-rgba16.png");
    // 7 x 5 pixels x 4 channels x 2 bytes = 280 bytes. A budget of exactly 280 is accepted and 279
    // is not, so the limit is inclusive. decode_image_within turns the refusal into the prefixed
    // generic message.
    DecodeLimits limits = kEmbedLimits;
    limits.memory = 280;
    EXPECT_TRUE(decode_frames_within(bytes, SniffedFormat::Png, limits));
    limits.memory = 279;
    const auto refused = decode_frames_within(bytes, SniffedFormat::Png, limits);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "PNG decode failed");
    EXPECT_EQ(decode_image_within(bytes, limits).error(), "pdf-typeset: image decode failed");
}

}  // namespace
