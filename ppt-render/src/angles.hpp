// Sines and cosines of angles in degrees, exact at quarter turns so that
// axis-aligned outlines and rotations land on whole coordinates instead of
// picking up 6e-17 noise from std::sin.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace deckforge::render {

// DrawingML angles are 60000ths of a degree.
constexpr double angle_units_per_degree = 60000.0;

struct SinCos {
    double sin = 0.0;
    double cos = 1.0;
};

inline SinCos sin_cos_degrees(double degrees) {
    const double quarters = degrees / 90.0;
    // 2^52 keeps the quarter count exact as an integer.
    if (quarters == std::floor(quarters) && std::abs(quarters) < 4503599627370496.0) {
        switch (((static_cast<std::int64_t>(quarters) % 4) + 4) % 4) {
            case 0: return {0.0, 1.0};
            case 1: return {1.0, 0.0};
            case 2: return {0.0, -1.0};
            default: return {-1.0, 0.0};
        }
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    return {std::sin(radians), std::cos(radians)};
}

}  // namespace deckforge::render
