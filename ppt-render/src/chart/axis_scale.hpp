// The scale of a value axis: its minimum, maximum and major unit, chosen as
// the application does when the file leaves them automatic (zero kept in
// view when the data is near it, a little headroom past the data, a unit of
// 1, 2 or 5 times a power of ten giving at most ten intervals unless the
// caller asks for fewer), and the
// positions of values and ticks along it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace deckforge::render::chart {

// The most ticks and gridlines an axis draws; a tiny major unit is widened
// to keep within it.
inline constexpr std::size_t max_axis_ticks = 200;

struct ScaleRequest {
    // The data's extent; nothing when the axis has no finite values.
    std::optional<double> data_min = std::nullopt;
    std::optional<double> data_max = std::nullopt;
    // The file's scaling and unit, as written.
    std::optional<double> min = std::nullopt;
    std::optional<double> max = std::nullopt;
    std::optional<double> major_unit = std::nullopt;
    std::optional<double> log_base = std::nullopt;
    // The most intervals an automatic unit gives.
    double intervals = 10.0;
};

struct AxisScale {
    double min = 0.0;
    double max = 1.0;
    double major = 0.2;
    std::optional<double> log_base;
    // The file's settings could not be used as written (min not below max,
    // a unit too small, a log axis with values that are not positive).
    bool adjusted = false;

    // Where the value falls, 0 at min and 1 at max (beyond for values
    // outside); a log axis puts values that are not positive at 0.
    double fraction(double value) const;
    // The major tick values from min to max, at most max_axis_ticks + 1.
    std::vector<double> ticks() const;
};

AxisScale choose_scale(const ScaleRequest& request);

}  // namespace deckforge::render::chart
