/*
 * Checks filters::apply_predictor. It takes predicted sample bytes, a parameter dictionary, a
 * filter name used in error text and an output byte limit, and returns either the raw samples or
 * an error. In the PNG cases (predictor 10 to 15) every row starts with a filter tag that is read
 * and undone. In the TIFF cases (predictor 2) each sample is added to the same colour of the pixel
 * before it in the row. Each refusal case breaks two rules and expects only the first error, so
 * the cases also fix the order in which parameters are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filters/decoders.hpp"

namespace deckforge::pdf {
namespace {

// The largest 64-bit value serves as the output limit, so only the limit test can trip it.
constexpr std::uint64_t kNoLimit = UINT64_MAX;

// Defaults describe a one-column, one-colour, 8-bit PNG predictor; each case overrides them
// positionally as {predictor, colors, bits, columns}.
struct Params {
    std::int64_t predictor = 12;
    std::int64_t colors = 1;
    std::int64_t bits = 8;
    std::int64_t columns = 1;
};

// Every key is stored as an integer, so tests of wrong types or absent keys build their
// dictionaries by hand instead.
Dictionary params_of(const Params& p) {
    Dictionary dict;
    dict.set("Predictor", p.predictor);
    dict.set("Colors", p.colors);
    dict.set("BitsPerComponent", p.bits);
    dict.set("Columns", p.columns);
    return dict;
}

// Each int becomes one char and values 128 to 255 keep their byte pattern, so a whole row can be
// written as plain numbers.
std::string bytes(std::vector<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

// ---------------------------------------------------------------------------
// Data the predictors undo, computed by hand.

struct UndoCase {
    // Becomes the test name through the name lambda, so it must be unique within its suite and use
    // only letters, digits and underscores.
    const char* label;
    Params params;
    std::string input;
    std::string expected;
};

class PredictorUndo : public testing::TestWithParam<UndoCase> {};

TEST_P(PredictorUndo, GivesTheRawSamples) {
    const UndoCase& c = GetParam();
    // The filter name is used only in error text; success cases never see it.
    const auto result = filters::apply_predictor(c.input, params_of(c.params), "FlateDecode", kNoLimit);
    ASSERT_TRUE(result.has_value()) << result.error().display();
    EXPECT_EQ(*result, c.expected);
}

// Each input row is one tag byte followed by columns*colors*bits/8 bytes, rounded up. In
// sub_wraps, row {1, 200, 100} is tag 1 (sub): 200 stays, then 100 + 200 = 300 wraps to 44. In up,
// the second row's tag 2 adds each byte to the one above: 1+1, 1+2, 1+3 and 1+4 give 2, 3, 4, 5.
// Above the first row and left of the first pixel count as zero, so average takes (0+4)/2 rounded
// down.
INSTANTIATE_TEST_SUITE_P(
    Png, PredictorUndo,
    testing::Values(
        UndoCase{"none", {12, 1, 8, 4}, bytes({0, 1, 2, 3, 4}), bytes({1, 2, 3, 4})},
        UndoCase{"sub", {12, 1, 8, 4}, bytes({1, 1, 1, 1, 1}), bytes({1, 2, 3, 4})},
        UndoCase{"sub_wraps", {12, 1, 8, 2}, bytes({1, 200, 100}), bytes({200, 44})},
        UndoCase{"up_first_row_sees_zeros", {12, 1, 8, 2}, bytes({2, 7, 9}), bytes({7, 9})},
        UndoCase{"up", {12, 1, 8, 4}, bytes({0, 1, 2, 3, 4, 2, 1, 1, 1, 1}), bytes({1, 2, 3, 4, 2, 3, 4, 5})},
        // (left + up) / 2 rounds down: 0+4, (4+0)/2+4, (6+0)/2+4, (7+0)/2+4.
        UndoCase{"average_first_row", {12, 1, 8, 4}, bytes({3, 4, 4, 4, 4}), bytes({4, 6, 7, 7})},
        UndoCase{"average", {12, 1, 8, 4}, bytes({0, 10, 20, 30, 40, 3, 5, 5, 5, 5}),
                 bytes({10, 20, 30, 40, 10, 20, 30, 40})},
        // Paeth picks up (10), then up (20) for 15 + 1.
        UndoCase{"paeth_up", {12, 1, 8, 2}, bytes({0, 10, 20, 4, 5, 1}), bytes({10, 20, 15, 21})},
        // Second pixel: left 30, up 10, up-left 10: left is nearest.
        UndoCase{"paeth_left", {12, 1, 8, 2}, bytes({0, 10, 10, 4, 20, 1}), bytes({10, 10, 30, 31})},
        // Second pixel: left 5, up 9, up-left 7: up-left is nearest.
        UndoCase{"paeth_up_left", {12, 1, 8, 2}, bytes({0, 7, 9, 4, 254, 3}), bytes({7, 9, 5, 10})},
        // Second pixel: left 13, up 4, up-left 10: up and up-left tie, up wins.
        UndoCase{"paeth_tie_prefers_up", {12, 1, 8, 2}, bytes({0, 10, 4, 4, 3, 1}), bytes({10, 4, 13, 5})},
        UndoCase{"paeth_first_row_is_sub", {12, 1, 8, 3}, bytes({4, 5, 1, 1}), bytes({5, 6, 7})},
        // Three colours: each byte is predicted from the same colour of the
        // pixel before.
        UndoCase{"sub_three_colours", {12, 3, 8, 2}, bytes({1, 1, 2, 3, 1, 1, 1}), bytes({1, 2, 3, 2, 3, 4})},
        // Sixteen bits: two bytes per pixel.
        UndoCase{"sub_sixteen_bits", {12, 1, 16, 2}, bytes({1, 1, 2, 1, 1}), bytes({1, 2, 2, 3})},
        // One bit, ten columns: two bytes a row, one byte per "pixel".
        UndoCase{"sub_one_bit", {12, 1, 1, 10}, bytes({1, 0x0F, 0x01}), bytes({0x0F, 0x10})},
        UndoCase{"predictor_value_does_not_matter", {15, 1, 8, 4}, bytes({1, 1, 1, 1, 1}), bytes({1, 2, 3, 4})},
        UndoCase{"predictor_10_also_reads_tags", {10, 1, 8, 4}, bytes({1, 1, 1, 1, 1}), bytes({1, 2, 3, 4})},
        UndoCase{"empty_data", {12, 1, 8, 4}, "", ""}),
    [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.label); });

// TIFF rows carry no tag and never look at the row above: in one_colour the second row restarts at
// 5, giving 5, 10, 15, 20. Sixteen-bit samples are summed whole, so 0x00FF + 0x0001 carries to
// 0x0100 and 0xFF00 + 0x0100 wraps to 0x0000. With two colours, each sample adds to the sample two
// bytes back: 1, 10, 1+1, 10+10 and so on.
INSTANTIATE_TEST_SUITE_P(
    Tiff, PredictorUndo,
    testing::Values(UndoCase{"one_colour", {2, 1, 8, 4}, bytes({1, 1, 1, 1, 5, 5, 5, 5}), bytes({1, 2, 3, 4, 5, 10, 15, 20})},
                    UndoCase{"wraps", {2, 1, 8, 2}, bytes({200, 100}), bytes({200, 44})},
                    UndoCase{"two_colours", {2, 2, 8, 3}, bytes({1, 10, 1, 10, 1, 10}), bytes({1, 10, 2, 20, 3, 30})},
                    // Big-endian 16-bit samples, carried across the byte and
                    // wrapped at 2^16.
                    UndoCase{"sixteen_bits", {2, 1, 16, 3}, bytes({0x00, 0xFF, 0x00, 0x01, 0xFF, 0x00}),
                             bytes({0x00, 0xFF, 0x01, 0x00, 0x00, 0x00})},
                    UndoCase{"empty_data", {2, 1, 8, 4}, "", ""}),
    [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.label); });

// Five dictionaries: one with no /Predictor at all, then the value 1, a negative integer, a real
// and a name; each must return the data byte for byte.
TEST(PredictorUndo, NoPredictorLeavesDataAlone) {
    const std::string data = bytes({1, 1, 1});
    std::vector<Dictionary> cases(5);
    cases[1].set("Predictor", std::int64_t{1});
    cases[2].set("Predictor", std::int64_t{-12});
    cases[3].set("Predictor", 12.0);
    cases[4].set("Predictor", Name{"PNG"});
    // Broken companions are not looked at without a predictor.
    for (Dictionary& params : cases) params.set("Colors", std::int64_t{-1});
    // The name LZWDecode shows that the pass-through does not depend on which filter is named.
    for (const Dictionary& params : cases) EXPECT_EQ(filters::apply_predictor(data, params, "LZWDecode", kNoLimit), data);
}

// Non-integer values are replaced by defaults rather than refused, unlike negative integers. Row
// {2, 5} is up from zeros and gives 5; row {2, 1} adds that 5 and gives 6.
TEST(PredictorUndo, NonIntegerParametersTakeTheirDefaults) {
    Dictionary params;
    params.set("Predictor", std::int64_t{12});
    params.set("Colors", 3.0);
    params.set("BitsPerComponent", Name{"x"});
    params.set("Columns", String{"4"});
    // Defaults: one colour, eight bits, one column: a two-byte stride.
    EXPECT_EQ(filters::apply_predictor(bytes({2, 5, 2, 1}), params, "FlateDecode", kNoLimit), bytes({5, 6}));
}

// ---------------------------------------------------------------------------
// Refusals

struct RefusalCase {
    const char* label;
    Params params;
    std::string input;
    const char* display;
};

class PredictorRefusal : public testing::TestWithParam<RefusalCase> {};

// Both the error kind and the full display text must match, so the wording and its filter-name
// prefix are part of what is tested.
TEST_P(PredictorRefusal, NamesTheProblem) {
    const RefusalCase& c = GetParam();
    const auto result = filters::apply_predictor(c.input, params_of(c.params), "FlateDecode", kNoLimit);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ErrorKind::Filter);
    EXPECT_EQ(result.error().display(), c.display);
}

// Signs are checked before the predictor value (negative_bits carries predictor 99). The predictor
// value comes before bits (bits 3 under predictor 9), and bits come before /Colors (both zero).
// Parameter errors name the filter; data errors name "predictor" and come only once the parameters
// pass. png_partial_row has 11 bytes against a stride of 1 + 4 = 5, and tiff_partial_row has 4
// bytes against a width of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PredictorRefusal,
    testing::Values(
        RefusalCase{"negative_colors", {12, -1, 8, 1}, "", "filter error in FlateDecode: predictor parameter must be non-negative"},
        RefusalCase{"negative_bits", {99, 1, -8, 1}, "", "filter error in FlateDecode: predictor parameter must be non-negative"},
        RefusalCase{"negative_columns", {12, 0, 8, -1}, "", "filter error in FlateDecode: predictor parameter must be non-negative"},
        RefusalCase{"predictor_3", {3, 1, 8, 1}, "", "filter error in FlateDecode: unsupported /Predictor value"},
        RefusalCase{"predictor_16", {16, 1, 8, 1}, "", "filter error in FlateDecode: unsupported /Predictor value"},
        RefusalCase{"predictor_before_bits", {9, 1, 3, 1}, "", "filter error in FlateDecode: unsupported /Predictor value"},
        RefusalCase{"bits_3", {12, 1, 3, 1}, "", "filter error in FlateDecode: invalid /BitsPerComponent"},
        RefusalCase{"bits_32", {2, 1, 32, 1}, "", "filter error in FlateDecode: invalid /BitsPerComponent"},
        RefusalCase{"bits_before_colors", {12, 0, 0, 1}, "", "filter error in FlateDecode: invalid /BitsPerComponent"},
        RefusalCase{"zero_colors", {12, 0, 8, 1}, "", "filter error in FlateDecode: /Colors and /Columns must be >= 1"},
        RefusalCase{"zero_columns", {2, 1, 8, 0}, "", "filter error in FlateDecode: /Colors and /Columns must be >= 1"},
        RefusalCase{"tiff_four_bits", {2, 1, 4, 8}, "", "filter error in FlateDecode: TIFF2 BitsPerComponent unsupported"},
        RefusalCase{"tiff_one_bit", {2, 1, 1, 8}, "", "filter error in FlateDecode: TIFF2 BitsPerComponent unsupported"},
        RefusalCase{"tiff_partial_row", {2, 3, 8, 1}, bytes({1, 2, 3, 4}),
                    "filter error in predictor: TIFF data length not a multiple of row width"},
        RefusalCase{"png_partial_row", {12, 1, 8, 4}, bytes({0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}),
                    "filter error in predictor: PNG data length not a multiple of row stride"},
        RefusalCase{"png_tag_5", {12, 1, 8, 1}, bytes({0, 1, 5, 1}), "filter error in predictor: invalid PNG row filter tag"},
        RefusalCase{"png_tag_255", {12, 1, 8, 1}, bytes({255, 1}), "filter error in predictor: invalid PNG row filter tag"},
        // Rows too wide to count in 64 bits match no data but empty data.
        RefusalCase{"png_huge_row", {12, INT64_MAX, 16, INT64_MAX}, bytes({0, 1}),
                    "filter error in predictor: PNG data length not a multiple of row stride"},
        RefusalCase{"tiff_huge_row", {2, INT64_MAX, 16, 2}, bytes({0, 1}),
                    "filter error in predictor: TIFF data length not a multiple of row width"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.label); });

// The same overflowing row sizes are accepted when there is no data, so overflow is refused only
// through the length check.
TEST(PredictorRefusal, HugeRowsWithEmptyDataGiveEmptyOutput) {
    for (const std::int64_t predictor : {2, 12}) {
        const auto result = filters::apply_predictor("", params_of({predictor, INT64_MAX, 16, INT64_MAX}), "Fl", kNoLimit);
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_EQ(*result, "");
    }
}

// The limit applies to output, not input. Ten PNG bytes lose their two tags and give eight, which
// a limit of 8 allows and 7 refuses; TIFF output equals its input length, 4.
TEST(PredictorLimit, OutputIsHeldToTheLimit) {
    const std::string png = bytes({0, 1, 2, 3, 4, 0, 1, 2, 3, 4});
    EXPECT_TRUE(filters::apply_predictor(png, params_of({12, 1, 8, 4}), "Fl", 8).has_value());
    const auto over = filters::apply_predictor(png, params_of({12, 1, 8, 4}), "Fl", 7);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().display(), "limit exceeded: decompressed-stream");

    const std::string tiff = bytes({1, 2, 3, 4});
    EXPECT_TRUE(filters::apply_predictor(tiff, params_of({2, 1, 8, 4}), "Fl", 4).has_value());
    EXPECT_FALSE(filters::apply_predictor(tiff, params_of({2, 1, 8, 4}), "Fl", 3).has_value());
}

}  // namespace
}  // namespace deckforge::pdf
