// Decoding of every format and colour type against the expected RGB8 pixels
// written beside each fixture, and failure on damaged or hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.hpp"
#include "pdf-image/raster.hpp"

namespace {

using deckforge::image::decode_rgb8;
using deckforge::image::ImageFormat;
using deckforge::image::RgbImage;
using deckforge::image::sniff_image_format;
using deckforge::image::testing::Bytes;
using deckforge::image::testing::fixture_images;
using deckforge::image::testing::read_expected;
using deckforge::image::testing::read_fixture;

// Forwards to decode_rgb8 with a byte budget. The DecodeLimits tests below show that this budget
// is checked against the decoded size of the native samples, not the RGB8 output.
std::expected<RgbImage, std::string> decode(const Bytes& bytes,
                                            std::size_t limit = deckforge::image::default_decode_limit) {
    return decode_rgb8(std::span<const std::uint8_t>(bytes), limit);
}

// One image fixture in a table. read_expected(file) supplies the reference RGB8 pixels that its
// decode is compared against.
struct Fixture {
    const char* file;
    // Zero means an exact match. Only the JPEG and lossy WebP entries use a positive value.
    int tolerance;  // largest sample difference allowed; lossy codecs only
};

class DecodesFixture : public ::testing::TestWithParam<Fixture> {};

// Width, height and buffer length must match before samples are compared. Then only the single
// largest per-sample difference is checked against the tolerance and reported.
TEST_P(DecodesFixture, GivesTheExpectedPixels) {
    const auto [file, tolerance] = GetParam();
    const auto image = decode(read_fixture(file));
    ASSERT_TRUE(image) << image.error();
    const RgbImage expected = read_expected(file);
    ASSERT_EQ(image->width, expected.width);
    ASSERT_EQ(image->height, expected.height);
    ASSERT_EQ(image->samples.size(), expected.samples.size());
    // Because the comparison is a strict greater-than, worst_at keeps the first index at which the
    // largest difference appears.
    int worst = 0;
    std::size_t worst_at = 0;
    for (std::size_t i = 0; i < expected.samples.size(); ++i) {
        const int difference = std::abs(int{image->samples[i]} - int{expected.samples[i]});
        if (difference > worst) {
            worst = difference;
            worst_at = i;
        }
    }
    // Samples are stored three per pixel, row by row. For example, with width 7 and worst_at 50,
    // the pixel index is 16, so x = 16 % 7 = 2, y = 16 / 7 = 2 and the channel is 50 % 3 = 2.
    EXPECT_LE(worst, tolerance) << "pixel " << worst_at / 3 % expected.width << "," << worst_at / 3 / expected.width
                                << " channel " << worst_at % 3 << ": got " << int{image->samples[worst_at]}
                                << ", expected " << int{expected.samples[worst_at]};
}

// Builds the test parameter name by dropping everything from the last dot and turning each
// non-alphanumeric character into an underscore, so "png-grey1.png" becomes "png_grey1". A name
// without a dot is kept whole, because rfind returns npos.
std::string fixture_name(const ::testing::TestParamInfo<Fixture>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.rfind('.'));
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// One table per format. Each table is instantiated separately below, so a failing case is reported
// under its format's suite prefix.
constexpr Fixture kPng[] = {
    {"png-grey1.png", 0}, {"png-grey2.png", 0},    {"png-grey8.png", 0},      {"png-grey16.png", 0},
    {"png-grey-alpha.png", 0}, {"png-palette4.png", 0}, {"png-rgb.png", 0}, {"png-rgb-trns.png", 0},
    {"png-rgba.png", 0}, {"png-rgb16.png", 0},     {"png-rgba16.png", 0},     {"png-interlaced.png", 0},
};
constexpr Fixture kJpeg[] = {
    {"jpeg-rgb.jpg", 6}, {"jpeg-grey.jpg", 4}, {"jpeg-progressive.jpg", 14}, {"jpeg-cmyk.jpg", 6},
};
constexpr Fixture kGif[] = {{"gif-interlaced.gif", 0}, {"gif-offset-frame.gif", 0}, {"gif-animated.gif", 0}};
constexpr Fixture kWebp[] = {
    {"webp-lossless.webp", 0}, {"webp-lossless-alpha.webp", 0}, {"webp-lossy.webp", 14}, {"webp-animated.webp", 0},
};
constexpr Fixture kTiff[] = {
    {"tiff-grey8.tif", 0},   {"tiff-miniswhite1.tif", 0}, {"tiff-rgb16-be.tif", 0}, {"tiff-float32.tif", 0},
    {"tiff-float16.tif", 0}, {"tiff-rgba-planar.tif", 0}, {"tiff-palette4.tif", 0}, {"tiff-tiled.tif", 0},
    {"tiff-lzw.tif", 0},     {"tiff-deflate.tif", 0},     {"tiff-cmyk.tif", 0},
};
constexpr Fixture kBmp[] = {
    {"bmp-palette1.bmp", 0}, {"bmp-palette4.bmp", 0},       {"bmp-palette8.bmp", 0},        {"bmp-core.bmp", 0},
    {"bmp-rgb24.bmp", 0},    {"bmp-rgb24-top-down.bmp", 0}, {"bmp-rgb555.bmp", 0},          {"bmp-bitfields565.bmp", 0},
    {"bmp-rgb32.bmp", 0},    {"bmp-bitfields32-v5.bmp", 0}, {"bmp-rle8.bmp", 0},            {"bmp-rle4.bmp", 0},
};

INSTANTIATE_TEST_SUITE_P(Png, DecodesFixture, ::testing::ValuesIn(kPng), fixture_name);
INSTANTIATE_TEST_SUITE_P(Jpeg, DecodesFixture, ::testing::ValuesIn(kJpeg), fixture_name);
INSTANTIATE_TEST_SUITE_P(Gif, DecodesFixture, ::testing::ValuesIn(kGif), fixture_name);
INSTANTIATE_TEST_SUITE_P(Webp, DecodesFixture, ::testing::ValuesIn(kWebp), fixture_name);
INSTANTIATE_TEST_SUITE_P(Tiff, DecodesFixture, ::testing::ValuesIn(kTiff), fixture_name);
INSTANTIATE_TEST_SUITE_P(Bmp, DecodesFixture, ::testing::ValuesIn(kBmp), fixture_name);

// The sorted names from every table are compared with fixture_images(false) as whole vectors. The
// comparison fails on a missing name, an extra name, a name listed twice, or a list from
// fixture_images that is not in the same sorted order.
TEST(DecodeFixtures, EveryImageFixtureIsChecked) {
    // A fixture the generator writes but no table names would test nothing.
    std::vector<std::string> listed;
    for (const auto& table : {std::span<const Fixture>(kPng), std::span<const Fixture>(kJpeg),
                              std::span<const Fixture>(kGif), std::span<const Fixture>(kWebp),
                              std::span<const Fixture>(kTiff), std::span<const Fixture>(kBmp)})
        for (const Fixture& fixture : table) listed.emplace_back(fixture.file);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, fixture_images(false));
}

// Copies the first size bytes. The caller must keep size at or below bytes.size(), because nothing
// here checks it.
Bytes prefix(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Integer division, so for an odd length the cut falls one byte short of the middle.
Bytes half_of(const std::string& name) {
    const Bytes bytes = read_fixture(name);
    return prefix(bytes, bytes.size() / 2);
}

// Appends 96 bytes from a fixed formula truncated to eight bits, so each run feeds the decoder the
// same input after a valid signature.
Bytes magic_then_garbage(Bytes magic) {
    for (int i = 0; i < 96; ++i) magic.push_back(static_cast<std::uint8_t>(i * 73 + 41));
    return magic;
}

// A hostile or damaged input, paired with the text its error must contain.
struct BadInput {
    const char* what;
    Bytes bytes;
    const char* message;  // a piece the error must contain
};

// Each message is matched as a substring. Entries such as "png: " only require the error to come
// from the named codec, while others pin the exact wording.
std::vector<BadInput> bad_inputs() {
    const std::string text = "Quarterly results, second draft\n";
    return {
        {"text file", Bytes(text.begin(), text.end()), "unrecognised image format"},
        {"empty input", {}, "unrecognised image format"},
        {"truncated png", half_of("png-rgb.png"), "png: "},
        {"truncated interlaced png", half_of("png-interlaced.png"), "png: "},
        {"png image data ends early", read_fixture("bad-png-short-data.png"), "png: "},
        {"20000x20000 png header", read_fixture("bad-png-huge.png"), "png: 20000x20000 image exceeds the memory limit"},
        {"zero-width png", read_fixture("bad-png-zero.png"), "png: "},
        {"truncated jpeg", half_of("jpeg-rgb.jpg"), "jpeg: premature end of JPEG file"},
        {"truncated progressive jpeg", half_of("jpeg-progressive.jpg"), "jpeg: "},
        {"gif without frames", read_fixture("bad-gif-no-frames.gif"), "gif: no image frames"},
        {"zero-sized gif screen", read_fixture("bad-gif-zero-screen.gif"), "gif: zero-sized image"},
        {"truncated gif", half_of("gif-interlaced.gif"), "gif: "},
        {"truncated webp", half_of("webp-lossless.webp"), "webp: "},
        {"truncated animated webp", half_of("webp-animated.webp"), "webp: "},
        {"tiff directory loop", read_fixture("bad-tiff-loop.tif"), "tiff: directory chain loops"},
        {"truncated tiff", half_of("tiff-rgb16-be.tif"), "tiff: "},
        {"zero-sized bmp", read_fixture("bad-bmp-zero.bmp"), "bmp: zero-sized image"},
        {"truncated bmp", half_of("bmp-rgb24.bmp"), "bmp: "},
        {"truncated run-length bmp", read_fixture("bad-bmp-rle-truncated.bmp"), "bmp: truncated run-length data"},
        {"garbage after png magic", magic_then_garbage({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}), "png: "},
        {"garbage after jpeg magic", magic_then_garbage({0xFF, 0xD8, 0xFF}), "jpeg: "},
        {"garbage after gif magic", magic_then_garbage({'G', 'I', 'F', '8', '9', 'a'}), "gif: "},
        {"garbage after webp magic", magic_then_garbage({'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'E', 'B', 'P'}),
         "webp: "},
        {"garbage after tiff magic", magic_then_garbage({'I', 'I', 42, 0}), "tiff: "},
        {"garbage after bigtiff magic", magic_then_garbage({'M', 'M', 0, 43}), "tiff: "},
        {"garbage after bmp magic", magic_then_garbage({'B', 'M'}), "bmp: "},
    };
}

// The streamed width and height are evaluated only when the assertion fails, which means a value
// is present, so dereferencing is valid there.
TEST(DecodeFailures, DamagedAndHostileInputGivesTheDecodersMessage) {
    for (const auto& [what, bytes, message] : bad_inputs()) {
        SCOPED_TRACE(what);
        const auto image = decode(bytes);
        ASSERT_FALSE(image) << "decoded " << image->width << "x" << image->height;
        EXPECT_NE(image.error().find(message), std::string::npos) << image.error();
    }
}

// Entries are matched by content, not by name. A damaged fixture written by the generator but
// absent from bad_inputs fails here, with its name reported.
TEST(DecodeFailures, EveryDamagedFixtureIsInTheTable) {
    const auto table = bad_inputs();
    for (const auto& name : fixture_images(true)) {
        const Bytes bytes = read_fixture(name);
        const auto in_table = [&](const BadInput& input) { return input.bytes == bytes; };
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), in_table)) << name;
    }
}

// One byte below the RGB8 size must be refused with the memory-limit message. A budget of eight
// bytes per pixel must succeed. For example, at 7x5 the output is 105 bytes, 104 is refused and
// 280 is accepted.
TEST(DecodeLimits, OutputLargerThanTheLimitFailsBeforeDecoding) {
    for (const char* name : {"png-rgb.png", "jpeg-rgb.jpg", "gif-interlaced.gif", "webp-lossless.webp",
                             "webp-animated.webp", "tiff-tiled.tif", "tiff-cmyk.tif", "bmp-rgb24.bmp"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = read_fixture(name);
        const RgbImage expected = read_expected(name);
        const std::size_t output = std::size_t{expected.width} * expected.height * 3;
        const auto refused = decode(bytes, output - 1);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().find("exceeds the memory limit"), std::string::npos) << refused.error();
        // Native samples may be wider than RGB8 (alpha, 16-bit), so the
        // image fits comfortably in eight bytes a pixel.
        EXPECT_TRUE(decode(bytes, output / 3 * 8)) << name;
    }
}

// The passing 280 and the failing 279 show that the limit is inclusive: a decoded size equal to
// the budget is allowed.
TEST(DecodeLimits, WideSamplesCountAtTheirDecodedSize) {
    // 7x5 RGBA at 16 bits is 280 bytes decoded, though RGB8 needs only 105.
    const Bytes bytes = read_fixture("png-rgba16.png");
    EXPECT_FALSE(decode(bytes, 279));
    EXPECT_TRUE(decode(bytes, 280));
}

// Any result is either an error naming its codec or a complete image: cut
// and corrupted files must never crash or return a short buffer.
void expect_well_formed(const std::expected<RgbImage, std::string>& result) {
    // An error only has to be non-empty here. The codec name is checked by the DecodeFailures
    // test, not by this helper.
    if (!result) {
        EXPECT_FALSE(result.error().empty());
        return;
    }
    EXPECT_GT(result->width, 0u);
    EXPECT_GT(result->height, 0u);
    EXPECT_EQ(result->samples.size(), std::size_t{result->width} * result->height * 3);
}

// Prefix sizes run from zero, which is the empty input, up to one byte short of the whole file.
// The 1 << 20 budget keeps a header damaged by truncation from driving a large allocation.
TEST(DecodeRobustness, EveryPrefixOfEveryFixture) {
    for (const auto& name : fixture_images(false)) {
        SCOPED_TRACE(name);
        const Bytes bytes = read_fixture(name);
        for (std::size_t size = 0; size < bytes.size(); ++size)
            expect_well_formed(decode(prefix(bytes, size), 1 << 20));
    }
}

// Each byte is inverted and then restored before the next, so every decode sees the fixture with
// exactly one byte changed.
TEST(DecodeRobustness, EveryByteOfEveryFixtureFlipped) {
    for (const auto& name : fixture_images(false)) {
        SCOPED_TRACE(name);
        Bytes bytes = read_fixture(name);
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            bytes[at] ^= 0xFF;
            expect_well_formed(decode(bytes, 1 << 20));
            bytes[at] ^= 0xFF;
        }
    }
}

// Two cuts per file, at two thirds and five sixths of its length, both meant to land inside pixel
// data, so a decoder that pads missing rows instead of failing is caught.
TEST(DecodeRobustness, TruncatedFirstFramesFail) {
    // Cut inside the pixel data of the only (or first) frame, every one of
    // these must fail rather than come back partly filled.
    for (const char* name : {"png-rgb.png", "png-interlaced.png", "jpeg-rgb.jpg", "jpeg-progressive.jpg",
                             "gif-interlaced.gif", "webp-lossless.webp", "webp-lossy.webp", "tiff-deflate.tif",
                             "bmp-rgb24.bmp", "bmp-rle8.bmp"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = read_fixture(name);
        for (const std::size_t cut : {bytes.size() * 2 / 3, bytes.size() * 5 / 6}) {
            const auto image = decode(prefix(bytes, cut));
            EXPECT_FALSE(image) << "cut at " << cut << " of " << bytes.size();
        }
    }
}

// The reference decodes run on one thread first. value() throws if any fixture fails to decode,
// which ends the test before any thread starts.
TEST(DecodeConcurrency, ThreadsDecodingAtOnceAgreeWithOneThread) {
    const auto names = fixture_images(false);
    std::vector<Bytes> inputs;
    std::vector<std::vector<std::uint8_t>> reference;
    for (const auto& name : names) {
        inputs.push_back(read_fixture(name));
        reference.push_back(decode(inputs.back()).value().samples);
    }
    // One counter per thread, and each thread increments only its own slot, so no counter is
    // shared. inputs and reference are only read while the threads run.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t) {
        // t is captured by value, so each thread keeps its own start offset after the loop moves
        // on.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (std::size_t i = 0; i < inputs.size(); ++i) {
                    // Start each thread at a different file.
                    const std::size_t k = (i + t * 7) % inputs.size();
                    const auto image = decode(inputs[k]);
                    if (!image || image->samples != reference[k]) ++mismatches[t];
                }
        });
    }
    // All threads are joined before the counters are read, so every increment is visible to the
    // checks.
    for (auto& thread : threads) thread.join();
    for (const int count : mismatches) EXPECT_EQ(count, 0);
}

// Each negative case sits one step away from a match: a signature one byte short, an unknown GIF
// version, a RIFF file of another form type, TIFF bytes in the wrong order, or empty input.
TEST(SniffImageFormat, RecognisesMagicBytesOnly) {
    const struct {
        Bytes bytes;
        std::optional<ImageFormat> format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ImageFormat::png},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, std::nullopt},
        {{0xFF, 0xD8, 0xFF, 0xE0}, ImageFormat::jpeg},
        {{0xFF, 0xD8, 0x00}, std::nullopt},
        {{'G', 'I', 'F', '8', '7', 'a'}, ImageFormat::gif},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageFormat::gif},
        {{'G', 'I', 'F', '8', '8', 'a'}, std::nullopt},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, ImageFormat::webp},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
        {{'I', 'I', 42, 0}, ImageFormat::tiff},
        {{'M', 'M', 0, 42}, ImageFormat::tiff},
        {{'I', 'I', 43, 0}, ImageFormat::tiff},
        {{'I', 'I', 0, 42}, std::nullopt},
        {{'B', 'M'}, ImageFormat::bmp},
        {{'%', 'P', 'D', 'F'}, std::nullopt},
        {{}, std::nullopt},
    };
    // The input length is printed with a failure so that the failing case can be told apart from
    // its neighbours.
    for (const auto& [bytes, format] : cases) EXPECT_EQ(sniff_image_format(bytes), format) << bytes.size();
}

}  // namespace
