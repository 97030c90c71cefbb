/*
 * Picks a value axis's min, max and major unit from the data's extent and the file's settings,
 * then maps values and ticks onto that result. choose_scale hands log axes to log_scale. Otherwise
 * it pulls zero into range when the data sits near it, pads automatic ends by headroom, uses the
 * file's unit only if it fits, else nice_unit's, and rounds automatic ends out to whole units.
 * Every input first passes through finite, so non-finite values count as absent and huge ones are
 * clamped.
 */
#include "axis_scale.hpp"

#include <algorithm>
#include <cmath>

namespace deckforge::render::chart {
namespace {

// Automatic ends stand this share of the data's range past it.
constexpr double headroom = 0.05;
// Data whose smallest value is below this share of its largest keeps zero
// in view.
constexpr double zero_share = 5.0 / 6.0;
// Magnitudes past this are held to it, so that ranges and padding stay finite.
constexpr double max_magnitude = 1e300;
// A log base outside 2 to 1000 falls back to 10 and marks the scale adjusted.
constexpr double min_log_base = 2.0;
constexpr double max_log_base = 1000.0;

// 1, 2 or 5 times a power of ten: the smallest that cuts `range` into at
// most `intervals` parts.
double nice_unit(double range, double intervals) {
    // raw is the smallest unit that fits; zero, negative, NaN or infinite gives 1. Example: range
    // 23 over 10 intervals gives raw 2.3, base 1; 1 and 2 are too small, so 5.
    const double raw = range / intervals;
    if (!(raw > 0.0) || !std::isfinite(raw)) return 1.0;
    const double base = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance lets a raw of 2.0000000001, from rounding, still choose 2 rather than 5.
        if (step * base >= raw * (1.0 - 1e-9)) return step * base;
    }
    return 10.0 * base;
}

// Absent, NaN or infinite becomes nothing; finite values are held to plus or minus max_magnitude.
std::optional<double> finite(const std::optional<double>& value) {
    if (value && std::isfinite(*value)) return std::clamp(*value, -max_magnitude, max_magnitude);
    return std::nullopt;
}

// Needs request.log_base set. Ends snap to powers of the base around the data: base 10 and data 3
// to 450 give 1 to 1000.
AxisScale log_scale(const ScaleRequest& request) {
    AxisScale scale;
    double base = *request.log_base;
    if (!(base >= min_log_base && base <= max_log_base)) {
        base = 10.0;
        scale.adjusted = true;
    }
    scale.log_base = base;
    const auto data_min = finite(request.data_min);
    const auto data_max = finite(request.data_max);
    // Non-positive data can't sit on a log axis, so it is ignored: a missing or non-positive max
    // becomes 1, and the low end falls to min(1, hi).
    if ((data_min && *data_min <= 0.0) || (data_max && *data_max <= 0.0)) scale.adjusted = true;
    double hi = data_max && *data_max > 0.0 ? *data_max : 1.0;
    double lo = data_min && *data_min > 0.0 ? *data_min : std::min(1.0, hi);
    const double log_base = std::log(base);
    // The 1e-9 keeps a value that is exactly a power, whose log computes as 2.9999999996, on
    // exponent 3.
    const double low_exponent = std::floor(std::log(lo) / log_base + 1e-9);
    double high_exponent = std::ceil(std::log(hi) / log_base - 1e-9);
    // Equal exponents, as for data all 100, would leave no range, so max becomes the next power,
    // 1000.
    if (high_exponent <= low_exponent) high_exponent = low_exponent + 1.0;
    scale.min = std::pow(base, low_exponent);
    scale.max = std::pow(base, high_exponent);
    const auto min = finite(request.min);
    const auto max = finite(request.max);
    // The file's min counts only if positive, its max only if above min; failing both, max is min
    // times the base.
    if (min && *min > 0.0) scale.min = *min;
    if (max && *max > scale.min) scale.max = *max;
    if (!(scale.max > scale.min)) scale.max = scale.min * base;
    // The unit counts powers of the base between ticks.
    const double powers = std::log(scale.max / scale.min) / log_base;
    // Example: 1 to 1e6 in base 10 spans 6 powers, ceil(6 / 200) = 1, so a tick at each power.
    scale.major = std::max(1.0, std::ceil(powers / static_cast<double>(max_axis_ticks)));
    return scale;
}

}  // namespace

AxisScale choose_scale(const ScaleRequest& request) {
    if (request.log_base) return log_scale(request);
    AxisScale scale;
    const auto given_min = finite(request.min);
    const auto given_max = finite(request.max);
    const bool has_min = given_min.has_value();
    bool has_max = given_max.has_value();
    const double fixed_min = given_min.value_or(0.0);
    const double fixed_max = given_max.value_or(0.0);
    // A file min at or above its max keeps the min and drops the max.
    if (has_min && has_max && fixed_min >= fixed_max) {
        has_max = false;
        scale.adjusted = true;
    }
    double lo = finite(request.data_min).value_or(0.0);
    double hi = finite(request.data_max).value_or(lo);
    if (lo > hi) std::swap(lo, hi);
    // With no data at all the range is 0 to 1.
    if (!request.data_min && !request.data_max) hi = 1.0;
    // Zero joins non-negative data whose low end is below 5/6 of its high end: 10 to 50 becomes 0
    // to 50, while 45 to 50 stays. The next line mirrors this for non-positive data.
    if (lo >= 0.0 && (lo == hi || lo < hi * zero_share)) lo = 0.0;
    if (hi <= 0.0 && (lo == hi || hi > lo * zero_share)) hi = 0.0;
    // Only all-zero data reaches this point, giving 0 to 1.
    if (lo == hi) hi = lo + 1.0;
    if (has_min) lo = fixed_min;
    if (has_max) hi = fixed_max;
    // A given end can meet or cross the data's other end: min 100 over data up to 50 gives 100 to
    // 200.
    if (lo >= hi) {
        if (has_min) {
            hi = lo + std::max(1.0, std::fabs(lo));
        } else {
            lo = hi - std::max(1.0, std::fabs(hi));
        }
    }
    const double range = hi - lo;
    // Headroom pads only automatic ends that lie away from zero. Example: 0 to 87 pads to 0 to
    // 91.35.
    const double hi_padded = has_max || hi <= 0.0 ? hi : hi + headroom * range;
    const double lo_padded = has_min || lo >= 0.0 ? lo : lo - headroom * range;
    const double span = hi_padded - lo_padded;
    const auto given = finite(request.major_unit);
    // The file's unit is kept if positive and giving at most max_axis_ticks intervals; otherwise
    // adjusted is flagged only when the file gave a unit.
    if (given && *given > 0.0 && span / *given <= static_cast<double>(max_axis_ticks)) {
        scale.major = *given;
    } else {
        if (request.major_unit) scale.adjusted = true;
        scale.major = nice_unit(span, std::clamp(request.intervals, 1.0, static_cast<double>(max_axis_ticks)));
    }
    // Example: span 91.35 gives unit 10, so the ends become 0 and ceil(9.135) × 10 = 100.
    scale.min = has_min ? lo : std::floor(lo_padded / scale.major) * scale.major;
    scale.max = has_max ? hi : std::ceil(hi_padded / scale.major) * scale.major;
    if (!(scale.max > scale.min)) scale.max = scale.min + scale.major;
    return scale;
}

// On a log axis the ratio of logs places a value the same for any base: 10 on 1 to 1000 is 1/3.
double AxisScale::fraction(double value) const {
    if (log_base) {
        if (!(value > 0.0)) return 0.0;
        return std::log(value / min) / std::log(max / min);
    }
    return (value - min) / (max - min);
}

std::vector<double> AxisScale::ticks() const {
    std::vector<double> out;
    if (log_base) {
        // Log ticks multiply by base^major from min up to max, with a small tolerance, and stop
        // after max_axis_ticks + 1.
        const double step = std::pow(*log_base, major);
        double value = min;
        for (std::size_t i = 0; i <= max_axis_ticks && value <= max * (1.0 + 1e-9); ++i, value *= step) {
            out.push_back(value);
        }
        return out;
    }
    if (!(major > 0.0) || !std::isfinite(major)) return {min, max};
    // The 1e-9 makes 0 to 1 by 0.2 count 5 units, not 4.
    const double count = std::floor((max - min) / major + 1e-9);
    const auto n = static_cast<std::size_t>(std::clamp(count, 0.0, static_cast<double>(max_axis_ticks)));
    for (std::size_t i = 0; i <= n; ++i) {
        // Each tick is computed from min rather than summed, so rounding error does not build up
        // along the axis.
        double value = min + static_cast<double>(i) * major;
        // Print 0.30000000000000004 as the 0.3 it stands for.
        if (std::fabs(value) < major * 1e-9) value = 0.0;
        out.push_back(value);
    }
    return out;
}

}  // namespace deckforge::render::chart
