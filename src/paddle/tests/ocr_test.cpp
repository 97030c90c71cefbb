/*
 * Tests recognize_image against fake plans: undecodable bytes fail with a Decode error before any
 * detection request, a blank detection map yields no lines and asks neither the classifier nor the
 * recognizer, and a map with one text line is recognized. A recognition failure turns the whole
 * call into an error. The fake plans record every detection size, classifier request and
 * recognition width, so the tests check which models were asked for as well as the result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_plans.hpp"
#include "paddle/ocr.hpp"
#include "workpool/pool.hpp"

namespace deckforge::paddle {
namespace {

using testing::FakePlans;
using testing::one_hot_rows;

// A white 24-bit BMP, the simplest encoded image to write by hand.
std::vector<std::uint8_t> white_bmp(std::uint32_t width, std::uint32_t height) {
    // Each BMP row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16,
    // while width 64 gives 192, which is already aligned.
    const std::uint32_t row = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixels = row * height;
    std::vector<std::uint8_t> out;
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    out.push_back('B');
    out.push_back('M');
    put(54 + pixels, 4);
    put(0, 4);
    // Pixel data starts at byte 54, after the 14-byte file header and the 40-byte info header
    // written next.
    put(54, 4);
    put(40, 4);
    put(width, 4);
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixels, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    // Every pixel byte is 0xFF, padding included, so every pixel is white.
    out.insert(out.end(), pixels, 0xFF);
    return out;
}

// A detection map of the model's input size for a 64 x 32 image
// (1472 x 736) with one text line of probability 0.9.
Tensor one_line_map() {
    // Each side is 23 times the image's: 64 x 23 = 1472 and 32 x 23 = 736.
    constexpr std::int64_t height = 736;
    constexpr std::int64_t width = 1472;
    Tensor map{{1, 1, height, width}, std::vector<float>(height * width, 0.0F)};
    // Rows 200 to 399 and columns 100 to 1299 hold the line; everything else stays 0.
    for (std::int64_t y = 200; y < 400; ++y) {
        for (std::int64_t x = 100; x < 1300; ++x) map.data[y * width + x] = 0.9F;
    }
    return map;
}

TEST(RecognizeImage, UndecodableBytesFailBeforeAnyModelIsNeeded) {
    FakePlans plans;
    workpool::Pool pool(0);
    const std::string text = "not an image";
    const auto lines = recognize_image(plans, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, pool);
    ASSERT_FALSE(lines);
    EXPECT_EQ(lines.error().kind(), PaddleErrorKind::Decode);
    EXPECT_TRUE(lines.error().display().starts_with("decode error: ")) << lines.error().display();
    EXPECT_TRUE(plans.det_sizes.empty());
}

TEST(RecognizeImage, AnImageWithoutTextNeverRecognises) {
    FakePlans plans;
    plans.det_output = Tensor{{1, 1, 736, 1472}, std::vector<float>(736 * 1472, 0.0F)};
    workpool::Pool pool(0);
    const auto lines = recognize_image(plans, white_bmp(64, 32), pool);
    ASSERT_TRUE(lines) << lines.error().display();
    EXPECT_TRUE(lines->empty());
    // Exactly one detection request, at height 736 and width 1472.
    EXPECT_EQ(plans.det_sizes, (std::vector<std::array<std::uint32_t, 2>>{{736, 1472}}));
    EXPECT_EQ(plans.cls_requests, 0);
    EXPECT_TRUE(plans.rec_widths.empty());
}

TEST(RecognizeImage, DetectedLinesAreRecognisedAndFailuresFailTheCall) {
    FakePlans plans;
    plans.det_output = one_line_map();
    // Steps of classes 1, 0 and 2 out of 7, each at 0.8, are expected to read as "ab".
    plans.rec_output = one_hot_rows({1, 0, 2}, 7, 0.8F);
    workpool::Pool pool(0);
    const auto lines = recognize_image(plans, white_bmp(64, 32), pool);
    ASSERT_TRUE(lines) << lines.error().display();
    ASSERT_EQ(lines->size(), 1U);
    EXPECT_EQ((*lines)[0].text, "ab");
    // Recognition 0.8 times a detection score just under 0.9 (the rectangle
    // reaches the line's border pixels).
    EXPECT_NEAR((*lines)[0].confidence, 72.0F, 0.5F);

    // The same plans with the recognizer failing: its message is carried into the call's error.
    plans.rec_output = std::unexpected(std::string("boom"));
    const auto failed = recognize_image(plans, white_bmp(64, 32), pool);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "paddle: rec inference failed: boom");
}

}  // namespace
}  // namespace deckforge::paddle
