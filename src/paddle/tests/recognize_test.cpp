/*
 * Checks recognition against fake model plans that record the recogniser's input widths and tensor
 * and return preset outputs. Covered are the width a line is scaled and padded to, greedy CTC
 * decoding with its confidence, and the per-line path that normalises and pads a crop. The per-box
 * path also runs the orientation classifier, turns the crop when told, drops weak or blank text
 * and maps model failures to Unsupported errors. Dictionary entry 0 is the empty blank.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "fake_plans.hpp"
#include "image_fixtures.hpp"
#include "paddle/recognize.hpp"

namespace deckforge::paddle {
namespace {

using testing::FakePlans;
using testing::filled;
using testing::make_image;
using testing::nchw_at;
using testing::one_hot_rows;
using testing::Rgb;

// The width scales by 48 over the height and rounds, so 300 x 30 gives 480 and 50 x 40 gives 60. A
// 0 x 0 line gives 48, and 1 x 1000 stays at 1. Padding goes up to the next multiple of 64 in 64
// bits, so 4294967295 pads to 4294967296 without wrapping.
TEST(RecognizerWidth, ScalesToHeight48PaddedToMultiplesOf64) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t scaled;
        std::uint64_t padded;
    } cases[] = {
        {300, 30, 480, 512}, {50, 40, 60, 64}, {64, 48, 64, 64}, {65, 48, 65, 128},
        {0, 0, 48, 64},      {1, 1000, 1, 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recognizer_width(c.width, c.height), c.scaled) << c.width << "x" << c.height;
        EXPECT_EQ(padded_recognizer_width(c.scaled), c.padded) << c.width << "x" << c.height;
    }
    EXPECT_EQ(padded_recognizer_width(4294967295U), 4294967296U);
}

const std::vector<std::string> words{"", "a", "b", "c", "d", "e"};

struct CtcCase {
    const char* name;
    std::size_t classes;
    std::vector<float> rows;
    std::string text;
    float confidence;
};

// Builds one row of `classes` scores per peak, with only the peak's class set and every other
// score 0.
std::vector<float> rows_of(std::size_t classes, const std::vector<std::pair<std::size_t, float>>& peaks) {
    std::vector<float> rows(classes * peaks.size(), 0.0F);
    for (std::size_t t = 0; t < peaks.size(); ++t) rows[t * classes + peaks[t].first] = peaks[t].second;
    return rows;
}

// Confidence is the mean score of the steps that start a character; repeats and blanks are left
// out. In the first case the two e's score 0.9 and 0.7, giving 0.8, and the repeated 0.5 is
// skipped. For logits 0, 0, 2 the best class's softmax is e^2 / (2 + e^2) = 1 / (1 + 2e^-2).
TEST(CtcGreedyDecode, DropsBlanksAndRepeats) {
    const float softmax_of_two = 1.0F / (1.0F + 2.0F * std::exp(-2.0F));
    const CtcCase cases[] = {
        // A repeat is one character; a blank in between makes two.
        {"blank separates", 6, rows_of(6, {{0, 0.9F}, {5, 0.9F}, {5, 0.5F}, {0, 0.9F}, {5, 0.7F}}), "ee", 0.8F},
        {"no characters", 6, rows_of(6, {{0, 0.9F}, {0, 0.8F}}), "", 0.0F},
        {"alternating", 6, rows_of(6, {{1, 1.0F}, {2, 0.5F}, {1, 0.75F}}), "aba", 0.75F},
        // Classes beyond the dictionary add no text but count.
        {"beyond dictionary", 8, rows_of(8, {{7, 0.2F}, {1, 1.0F}}), "a", 0.6F},
        // Values above 1 are logits: the step takes the best class's softmax.
        {"logits", 3, {0.0F, 0.0F, 2.0F}, "b", softmax_of_two},
        // Ties go to the first class.
        {"tie", 40, [] {
             std::vector<float> row(40, 0.0F);
             row[37] = 0.6F;
             row[3] = 0.6F;
             return row;
         }(), "c", 0.6F},
        {"negative zero ties positive zero", 40, [] {
             std::vector<float> row(40, -1.0F);
             row[5] = -0.0F;
             row[9] = 0.0F;
             return row;
         }(), "e", 0.0F},
        {"later NaN is skipped", 40, [] {
             std::vector<float> row(40, 0.0F);
             row[3] = 0.7F;
             row[20] = std::numeric_limits<float>::quiet_NaN();
             return row;
         }(), "c", 0.7F},
        {"negative scores", 40, [] {
             std::vector<float> row(40, -std::numeric_limits<float>::infinity());
             row[2] = -5.0F;
             return row;
         }(), "b", -5.0F},
        {"leading NaN is blank", 40, [] {
             std::vector<float> row(40, 0.5F);
             row[0] = std::numeric_limits<float>::quiet_NaN();
             return row;
         }(), "", 0.0F},
        {"no classes", 0, {}, "", 0.0F},
    };
    for (const auto& c : cases) {
        // A case with no classes has no rows, so steps is set to 0 instead of dividing by zero.
        const std::size_t steps = c.classes == 0 ? 0 : c.rows.size() / c.classes;
        const RecognizedText decoded = ctc_greedy_decode(c.rows, steps, c.classes, words);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_FLOAT_EQ(decoded.confidence, c.confidence) << c.name;
    }
}

// White content normalises to 1.0 and padding to 0. The samples checked, from two columns before
// the content ends to the padded edge, therefore show where the content stops. 50 x 40 scales to
// 60 columns, padded to 64.
TEST(RecognizeLine, ScalesToHeight48AndPadsToAMultipleOf64) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t content;
        std::uint32_t padded;
    } cases[] = {{50, 40, 60, 64}, {300, 30, 480, 512}};
    for (const auto& c : cases) {
        FakePlans plans;
        plans.rec_output = one_hot_rows({0, 2, 0}, 7, 0.9F);
        const auto line = recognize_line(plans, filled(c.width, c.height, {255, 255, 255}));
        ASSERT_TRUE(line.has_value()) << line.error().display();
        EXPECT_EQ(line->text, "b");
        EXPECT_FLOAT_EQ(line->confidence, 0.9F);
        EXPECT_EQ(plans.rec_widths, std::vector<std::uint32_t>{c.padded});
        ASSERT_EQ(plans.rec_input.size(), 3U * 48 * c.padded);
        for (std::uint32_t x = c.content - 2; x < c.padded; ++x) {
            // White content, then the neutral 0 of the normalised range.
            EXPECT_EQ(nchw_at(plans.rec_input, c.padded, 48, 0, 47, x), x < c.content ? 1.0F : 0.0F) << x;
        }
    }
}

// The output gains a leading batch axis of 1, and the decoder must read it like the rank-two case.
// Classes 1, 0, 1 give two a's because of the blank between them.
TEST(RecognizeLine, ReadsRankThreeOutputs) {
    FakePlans plans;
    Tensor rows = one_hot_rows({1, 0, 1}, 7, 0.9F);
    rows.shape.insert(rows.shape.begin(), 1);
    plans.rec_output = rows;
    const auto line = recognize_line(plans, filled(20, 10, {0, 0, 0}));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text, "aa");
}

// Builds a box over the given bounds whose quad runs from the top-left corner through top-right
// and bottom-right to bottom-left.
DetBox box_over(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, float score) {
    DetBox box;
    box.quad = {{{static_cast<float>(x0), static_cast<float>(y0)}, {static_cast<float>(x1), static_cast<float>(y0)},
                 {static_cast<float>(x1), static_cast<float>(y1)}, {static_cast<float>(x0), static_cast<float>(y1)}}};
    box.x0 = x0;
    box.y0 = y0;
    box.x1 = x1;
    box.y1 = y1;
    box.score = score;
    return box;
}

TEST(RecognizeBox, KeepsConfidentNonBlankLines) {
    const struct {
        const char* name;
        std::vector<std::size_t> classes;
        float value;
        float score;
        std::optional<std::string> text;
        float confidence;
    } cases[] = {
        {"confidence times score", {1, 0, 2}, 0.8F, 0.9F, "ab", 72.0F},
        {"spaces only", {6, 0, 6, 7}, 0.9F, 1.0F, std::nullopt, 0.0F},
        {"weak", {1}, 0.49F, 1.0F, std::nullopt, 0.0F},
        {"just confident enough", {1}, 0.5F, 1.0F, "a", 50.0F},
        // Ideographic and no-break spaces are trimmed too, inner ones kept.
        {"unicode spaces", {7, 1, 6, 2, 8}, 0.9F, 1.0F, "a b", 90.0F},
    };
    for (const auto& c : cases) {
        FakePlans plans;
        plans.words = {"", "a", "b", "c", "d", "e", " ", "\u3000", "\u00a0"};
        plans.rec_output = one_hot_rows(c.classes, 9, c.value);
        const auto line = recognize_box(plans, filled(40, 20, {200, 200, 200}), box_over(4, 2, 30, 18, c.score));
        ASSERT_TRUE(line.has_value()) << c.name;
        ASSERT_EQ(line->has_value(), c.text.has_value()) << c.name;
        if (!c.text) continue;
        const OcrLine& ocr = **line;
        EXPECT_EQ(ocr.text, *c.text) << c.name;
        EXPECT_FLOAT_EQ(ocr.confidence, c.confidence) << c.name;
        EXPECT_EQ(ocr.bbox, (std::array<double, 4>{4.0, 2.0, 30.0, 18.0})) << c.name;
    }
}

// When the classifier's second value (5) outweighs its first (0), the crop is turned half round;
// at -5 it is not. The 20 x 10 crop scales to 96 columns, padded to 128. Columns 0 and 95 of the
// first row then show which half ended up where: white reads 1.0 and black -1.0.
TEST(RecognizeBox, RecognisesTheTurnedCrop) {
    // Left half white, right half black; turned, the white is on the right.
    const RgbImage image = make_image(20, 10, [](std::uint32_t x, std::uint32_t) {
        return x < 10 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    for (const bool turn : {false, true}) {
        FakePlans plans;
        plans.cls_output = Tensor{{1, 2}, {0.0F, turn ? 5.0F : -5.0F}};
        plans.rec_output = one_hot_rows({1}, 7, 0.9F);
        ASSERT_TRUE(recognize_box(plans, image, box_over(0, 0, 20, 10, 1.0F)).has_value());
        ASSERT_EQ(plans.rec_widths, std::vector<std::uint32_t>{128});  // 96 scaled
        EXPECT_EQ(nchw_at(plans.rec_input, 128, 48, 0, 0, 0), turn ? -1.0F : 1.0F);
        EXPECT_EQ(nchw_at(plans.rec_input, 128, 48, 0, 0, 95), turn ? 1.0F : -1.0F);
    }
}

// A failed model run, an output of unexpected rank and a shape that disagrees with its value count
// each become Unsupported errors with the texts below. A failure while building the plans is
// passed on with its own text.
TEST(RecognizeBox, ModelFailuresAreUnsupported) {
    const struct {
        const char* name;
        testing::Output cls;
        testing::Output rec;
        std::string message;
    } cases[] = {
        {"rec run", Tensor{{1, 2}, {1, 0}}, std::unexpected(std::string("boom")), "paddle: rec inference failed: boom"},
        {"rec rank", Tensor{{1, 2}, {1, 0}}, Tensor{{1, 1, 1, 2}, {0, 1}}, "paddle: unexpected rec output rank 4"},
        {"rec values", Tensor{{1, 2}, {1, 0}}, Tensor{{2, 2}, {0, 1}},
         "paddle: bad rec output: shape [2, 2] does not match its 2 values"},
        {"cls run", std::unexpected(std::string("boom")), Tensor{{1, 2}, {0, 1}}, "paddle: cls inference failed: boom"},
    };
    for (const auto& c : cases) {
        FakePlans plans;
        plans.cls_output = c.cls;
        plans.rec_output = c.rec;
        const auto line = recognize_box(plans, filled(40, 20, {0, 0, 0}), box_over(4, 2, 30, 18, 1.0F));
        ASSERT_FALSE(line.has_value()) << c.name;
        EXPECT_EQ(line.error().kind(), PaddleErrorKind::Unsupported) << c.name;
        EXPECT_EQ(line.error().text(), c.message) << c.name;
    }

    FakePlans plans;
    plans.plan_error = PaddleError::unsupported("paddle: failed to optimize model: shape");
    const auto line = recognize_box(plans, filled(40, 20, {0, 0, 0}), box_over(4, 2, 30, 18, 1.0F));
    ASSERT_FALSE(line.has_value());
    EXPECT_EQ(line.error().text(), "paddle: failed to optimize model: shape");
}

// A 30000 x 1 line would scale to 1,440,000 columns. It is refused as Unsupported before any
// recogniser run is recorded.
TEST(RecognizeLine, RefusesLinesTooWideToAllocate) {
    FakePlans plans;
    const auto line = recognize_line(plans, filled(30000, 1, {0, 0, 0}));
    ASSERT_FALSE(line.has_value());
    EXPECT_EQ(line.error().kind(), PaddleErrorKind::Unsupported);
    EXPECT_TRUE(plans.rec_widths.empty());
}

}  // namespace
}  // namespace deckforge::paddle
