#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "chart/axis_scale.hpp"

namespace deckforge::render::chart {
namespace {

TEST(ChartAxisScale, AutomaticEndsAndUnits) {
    struct Case {
        const char* name;
        ScaleRequest request;
        double min, max, major;
        bool adjusted;
    };
    const std::vector<Case> cases = {
        {"zero to 37", {0.0, 37.0}, 0.0, 40.0, 5.0, false},
        {"positive near zero keeps zero", {4.0, 37.0}, 0.0, 40.0, 5.0, false},
        {"to a hundred", {0.0, 100.0}, 0.0, 120.0, 20.0, false},
        {"both signs", {-10.0, 20.0}, -15.0, 25.0, 5.0, false},
        {"all negative", {-37.0, -4.0}, -40.0, 0.0, 5.0, false},
        {"narrow band far from zero", {90.0, 100.0}, 90.0, 102.0, 2.0, false},
        {"one value", {5.0, 5.0}, 0.0, 6.0, 1.0, false},
        {"no data", {}, 0.0, 1.2, 0.2, false},
        {"percent stacked", {0.0, 1.0, 0.0, 1.0}, 0.0, 1.0, 0.1, false},
        {"fixed ends and unit", {3.0, 7.0, 2.0, 8.0, 3.0}, 2.0, 8.0, 3.0, false},
        {"min above max", {0.0, 37.0, 50.0, 10.0}, 50.0, 110.0, 10.0, true},
        {"unit zero", {0.0, 37.0, std::nullopt, std::nullopt, 0.0}, 0.0, 40.0, 5.0, true},
        {"unit tiny", {0.0, 37.0, std::nullopt, std::nullopt, 1e-9}, 0.0, 40.0, 5.0, true},
        {"unit not finite", {0.0, 37.0, std::nullopt, std::nullopt, std::numeric_limits<double>::quiet_NaN()},
         0.0, 40.0, 5.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisScale scale = choose_scale(c.request);
        EXPECT_NEAR(scale.min, c.min, 1e-9);
        EXPECT_NEAR(scale.max, c.max, 1e-9);
        EXPECT_NEAR(scale.major, c.major, 1e-12);
        EXPECT_EQ(scale.adjusted, c.adjusted);
        EXPECT_FALSE(scale.log_base);
    }
}

TEST(ChartAxisScale, TicksAreBoundedAndExact) {
    const AxisScale scale = choose_scale({0.0, 1.0, 0.0, 1.0});
    const std::vector<double> ticks = scale.ticks();
    ASSERT_EQ(ticks.size(), 11u);
    EXPECT_EQ(ticks.front(), 0.0);
    EXPECT_NEAR(ticks.back(), 1.0, 1e-12);

    AxisScale hostile;
    hostile.min = -1e300;
    hostile.max = 1e300;
    hostile.major = 1e-300;
    EXPECT_LE(hostile.ticks().size(), max_axis_ticks + 1);
    const AxisScale huge = choose_scale({-1e308, 1e308});
    EXPECT_TRUE(std::isfinite(huge.min) && std::isfinite(huge.max));
    EXPECT_LE(huge.ticks().size(), max_axis_ticks + 1);
}

TEST(ChartAxisScale, LogAxes) {
    ScaleRequest request{3.0, 4500.0};
    request.log_base = 10.0;
    AxisScale scale = choose_scale(request);
    EXPECT_DOUBLE_EQ(scale.min, 1.0);
    EXPECT_DOUBLE_EQ(scale.max, 10000.0);
    EXPECT_EQ(scale.ticks().size(), 5u);
    EXPECT_NEAR(scale.fraction(100.0), 0.5, 1e-12);
    EXPECT_FALSE(scale.adjusted);

    // Zeros cannot sit on a log axis: drawn at its foot, and the axis says so.
    request.data_min = 0.0;
    scale = choose_scale(request);
    EXPECT_TRUE(scale.adjusted);
    EXPECT_EQ(scale.fraction(0.0), 0.0);
    EXPECT_GT(scale.max, scale.min);

    request = {1e-300, 1e300};
    request.log_base = 2.0;
    scale = choose_scale(request);
    EXPECT_LE(scale.ticks().size(), max_axis_ticks + 1);
    request.log_base = 1.0;
    EXPECT_TRUE(choose_scale(request).adjusted);
}

}  // namespace
}  // namespace deckforge::render::chart
