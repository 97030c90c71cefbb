#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "chart/number_format.hpp"

namespace deckforge::render::chart {
namespace {

TEST(ChartNumberFormat, ShowsValuesAsTheirCodeSays) {
    struct Case {
        double value;
        const char* code;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {37.0, "General", "37"},
        {2.5, "General", "2.5"},
        {-0.125, "General", "-0.125"},
        {1.0 / 3.0, "General", "0.333333333"},
        {123456789012.0, "General", "1.23457E+11"},
        {0.30000000000000004, "General", "0.3"},
        {2.5, "0", "3"},
        {-2.4, "0", "-2"},
        {-0.04, "0.0", "0.0"},
        {2.25, "0.0", "2.3"},
        {3.0, "0.00", "3.00"},
        {1234567.891, "#,##0", "1,234,568"},
        {1234.5, "#,##0.00", "1,234.50"},
        {0.25, "0%", "25%"},
        {0.12345, "0.00%", "12.35%"},
        {0.5, "0.0%", "50.0%"},
        {5.0, "0.#", "5."},
        {0.5, "#.00", ".50"},
        {1500.0, "\"$\"#,##0", "$1,500"},
        {-1500.0, "[$€-407]#,##0", "-€1,500"},
        {-5.0, "0;(0)", "(5)"},
        {0.0, "0;-0;\"zero\"", "zero"},
        {12345.0, "0.00E+00", "1.23E+04"},
        {0.00012, "0.0E+00", "1.2E-04"},
        {2.5, "0.0 \"kg\"", "2.5 kg"},
        {2500000.0, "#,##0,,\"M\"", "3M"},
        {45292.0, "m/d/yyyy", "1/1/2024"},
        {45292.0, "d-mmm-yy", "1-Jan-24"},
        {45322.0, "mmm yyyy", "Jan 2024"},
        {45292.75, "h:mm AM/PM", "6:00 PM"},
        {45292.5, "yyyy-mm-dd hh:mm", "2024-01-01 12:00"},
        {45293.0, "dddd", "Tuesday"},
        {7.0, "", "7"},
        {std::numeric_limits<double>::infinity(), "0", "#NUM!"},
        {-1.0, "yyyy", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_number(c.value, c.code), c.expected) << c.value << " as " << c.code;
    }
}

TEST(ChartNumberFormat, HostileCodesStayBounded) {
    const std::string long_code = std::string(100000, '0') + "." + std::string(100000, '0');
    EXPECT_LE(format_number(1.5, long_code).size(), 400u);
    EXPECT_FALSE(format_number(1.5, "\"unterminated").empty());
    EXPECT_EQ(format_number(1.5, "[Red"), "1.5");
    EXPECT_EQ(format_number(1e308, "0.0%").substr(0, 5), "#NUM!");
}

TEST(ChartNumberFormat, TellsDatesFromNumbers) {
    EXPECT_TRUE(is_date_format("m/d/yyyy"));
    EXPECT_TRUE(is_date_format("[$-409]mmm-yy;@"));
    EXPECT_FALSE(is_date_format("0.00"));
    EXPECT_FALSE(is_date_format("General"));
    EXPECT_FALSE(is_date_format("\"day\" 0"));
}

}  // namespace
}  // namespace deckforge::render::chart
