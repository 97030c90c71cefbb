// Float-to-integer conversions of the OCR stages: rounding half away from
// zero, saturating at the target's range, NaN giving 0, so that no
// out-of-range value is undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace deckforge::paddle {

template <class Int>
Int saturating_cast(float value) {
    using limits = std::numeric_limits<Int>;
    if (std::isnan(value)) return 0;
    // 2^digits is exact in f32 and is the first value beyond Int's maximum.
    constexpr float upper = static_cast<float>(std::uint64_t{1} << (limits::digits - 1)) * 2.0F;
    if (value >= upper) return limits::max();
    if (value <= static_cast<float>(limits::min())) return limits::min();
    return static_cast<Int>(value);
}

// std::round rounds half away from zero.
inline std::uint32_t round_to_u32(float value) { return saturating_cast<std::uint32_t>(std::round(value)); }

inline std::int32_t floor_to_i32(float value) { return saturating_cast<std::int32_t>(std::floor(value)); }
inline std::int32_t ceil_to_i32(float value) { return saturating_cast<std::int32_t>(std::ceil(value)); }

// A float sample to 8 bits: limited to [0, 255] (NaN giving 0), rounded
// half up. Written on the doubled value, floor((2v + 1) / 2), because the
// doubling is exact and keeps comparisons and libm calls out of the loops
// over rows, so they vectorise; it also avoids the f32 carry of v + 0.5
// that rounds 0.49999997 up.
inline std::uint8_t clamp_round_sample(float value) {
    float doubled = value * 2.0F;
    doubled = doubled > 0.0F ? doubled : 0.0F;
    doubled = doubled < 510.0F ? doubled : 510.0F;
    return static_cast<std::uint8_t>((static_cast<std::int32_t>(doubled) + 1) >> 1);
}

}  // namespace deckforge::paddle
