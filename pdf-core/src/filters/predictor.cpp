// Undoing the PNG (10 to 15) and TIFF (2) predictors on decoded data.
//
// Checked:   /Colors, /BitsPerComponent and /Columns (non-negative, then in
//            range); the data holds whole rows; every PNG row tag is 0 to 4.
// Tolerated: a /Predictor of 1 or less, or not an integer (no predictor), and
//            parameters that are not integers (their defaults apply). Which
//            PNG predictor 10 to 15 names does not matter: each row says.
// Bounded:   row arithmetic is overflow-checked (a row too wide to compute
//            matches no non-empty data); output never exceeds the input or
//            the limit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "filters/decoders.hpp"

namespace deckforge::pdf::filters {
namespace {

// Predictor 2 is the only TIFF value handled; any other value outside 10 to 15 is rejected in
// apply_predictor.
constexpr std::int64_t kTiffPredictor = 2;
constexpr std::int64_t kFirstPngPredictor = 10;
constexpr std::int64_t kLastPngPredictor = 15;

// The values match the tag byte that opens each PNG row; a tag above Paeth (4) is rejected before
// it is cast to this type.
enum class PngTag : unsigned char { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The defaults apply when a key is missing or not an integer; a predictor of 1 means no
// prediction.
struct Parameters {
    std::int64_t predictor = 1;
    std::int64_t colors = 1;
    std::int64_t bits_per_component = 8;
    std::int64_t columns = 1;
};

// Returns the integer stored under key, or fallback when the key is absent or holds any other type
// of object.
std::int64_t integer_or(const Dictionary& params, std::string_view key, std::int64_t fallback) {
    const Object* value = params.find(key);
    if (value == nullptr) return fallback;
    const auto* integer = value->get_if<std::int64_t>();
    return integer != nullptr ? *integer : fallback;
}

Error data_error(const char* message) { return Error::filter("predictor", message); }

// ceil(bits / 8) for bits = a * b * c, or nothing when the product does not
// fit in 64 bits.
std::optional<std::uint64_t> bytes_for_bits(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t ab = 0;
    std::uint64_t bits = 0;
    // If either multiplication overflows, the result is nullopt, and callers treat that as a row
    // wider than any data.
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &bits)) return std::nullopt;
    // Rounds up to whole bytes: 3 colors × 8 bits × 5 columns is 120 bits, or 15 bytes; 1 color ×
    // 1 bit × 10 columns is 10 bits, or 2 bytes.
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

// Picks whichever of left, up and up_left lies nearest to left + up − up_left, with ties going to
// left, then up. For left 10, up 20, up_left 15 the estimate is 15 and the distances are 5, 5 and
// 0, so up_left is returned.
unsigned char paeth(unsigned char left, unsigned char up, unsigned char up_left) {
    // The arithmetic is done in int, so the estimate can fall below 0 or rise above 255 without
    // wrapping.
    const int estimate = int{left} + int{up} - int{up_left};
    const int to_left = std::abs(estimate - int{left});
    const int to_up = std::abs(estimate - int{up});
    const int to_up_left = std::abs(estimate - int{up_left});
    if (to_left <= to_up && to_left <= to_up_left) return left;
    if (to_up <= to_up_left) return up;
    return up_left;
}

// Works in place on the moved-in buffer: each sample has the sample Colors positions earlier in
// the same row added to it, while the first Colors samples of every row stay as they are.
Result<std::string> undo_tiff(std::string data, const Parameters& p, std::uint64_t row_width) {
    // row_width is at least 1 here, because colors, columns and bits were all checked to be at
    // least 1.
    if (data.size() % row_width != 0) return std::unexpected(data_error("TIFF data length not a multiple of row width"));
    const auto colors = static_cast<std::uint64_t>(p.colors);
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (std::uint64_t row = 0; row < data.size(); row += row_width) {
        unsigned char* line = bytes + row;
        if (p.bits_per_component == 8) {
            // The loop runs left to right, so each addition uses a value that is already restored.
            // With Colors 3, byte 3 adds byte 0 and byte 4 adds byte 1, and each sum wraps at 256.
            for (std::uint64_t i = colors; i < row_width; ++i) line[i] = static_cast<unsigned char>(line[i] + line[i - colors]);
        } else {
            // Big-endian 16-bit samples, each added to the one Colors samples back.
            const std::uint64_t samples = row_width / 2;
            // Every sample is two bytes at 16 bits per component, so row_width is even and samples
            // counts whole samples.
            for (std::uint64_t s = colors; s < samples; ++s) {
                const unsigned left = unsigned{line[2 * (s - colors)]} << 8 | line[2 * (s - colors) + 1];
                const unsigned here = unsigned{line[2 * s]} << 8 | line[2 * s + 1];
                // The mask keeps the sum at 16 bits: 0xFFFF + 0x0002 gives 0x0001.
                const unsigned sum = (left + here) & 0xFFFF;
                line[2 * s] = static_cast<unsigned char>(sum >> 8);
                line[2 * s + 1] = static_cast<unsigned char>(sum);
            }
        }
    }
    return data;
}

// Each input row is one tag byte followed by row_width bytes, and the output drops the tags. Rows
// are decoded top to bottom because Up, Average and Paeth read the row above from the output
// already written.
Result<std::string> undo_png(const std::string& data, std::uint64_t row_width, std::uint64_t pixel_bytes,
                             std::uint64_t limit) {
    const std::uint64_t stride = row_width + 1;
    if (data.size() % stride != 0) return std::unexpected(data_error("PNG data length not a multiple of row stride"));
    const std::uint64_t rows = data.size() / stride;
    const std::uint64_t out_size = rows * row_width;  // below data.size(), so no overflow
    // The limit is checked before the output buffer is allocated.
    if (out_size > limit) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));

    std::string out(out_size, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    auto* decoded = reinterpret_cast<unsigned char*>(out.data());
    for (std::uint64_t row = 0; row < rows; ++row) {
        // Skips the row's tag byte.
        const unsigned char* source = in + row * stride + 1;
        unsigned char* line = decoded + row * row_width;
        // The first row is predicted from an all-zero row above it.
        const unsigned char* above = row > 0 ? line - row_width : nullptr;
        auto up = [&](std::uint64_t i) -> unsigned { return above != nullptr ? above[i] : 0; };
        // pixel_bytes is the distance back to the same byte of the previous pixel; any position
        // before the first whole pixel reads as 0.
        auto left = [&](std::uint64_t i) -> unsigned { return i >= pixel_bytes ? line[i - pixel_bytes] : 0; };
        auto up_left = [&](std::uint64_t i) -> unsigned {
            return above != nullptr && i >= pixel_bytes ? above[i - pixel_bytes] : 0;
        };
        const unsigned char tag = in[row * stride];
        if (tag > static_cast<unsigned char>(PngTag::Paeth)) return std::unexpected(data_error("invalid PNG row filter tag"));
        for (std::uint64_t i = 0; i < row_width; ++i) {
            unsigned predicted = 0;
            switch (static_cast<PngTag>(tag)) {
            case PngTag::None: predicted = 0; break;
            case PngTag::Sub: predicted = left(i); break;
            case PngTag::Up: predicted = up(i); break;
            // The sum is taken in unsigned before halving, so it does not wrap: (200 + 100) / 2
            // gives 150.
            case PngTag::Average: predicted = (left(i) + up(i)) / 2; break;
            case PngTag::Paeth:
                predicted = paeth(static_cast<unsigned char>(left(i)), static_cast<unsigned char>(up(i)),
                                  static_cast<unsigned char>(up_left(i)));
                break;
            }
            // The cast reduces the sum modulo 256, as PNG filtering requires.
            line[i] = static_cast<unsigned char>(source[i] + predicted);
        }
    }
    return out;
}

}  // namespace

// Reads the parameters, validates them, and sends the data to undo_tiff or undo_png; limit bounds
// the size of the output.
Result<std::string> apply_predictor(std::string data, const Dictionary& params, std::string_view filter,
                                    std::uint64_t limit) {
    Parameters p;
    p.predictor = integer_or(params, "Predictor", 1);
    // This returns before any other parameter is read, so bad /Colors or /Columns values do not
    // matter when there is no predictor.
    if (p.predictor <= 1) return data;
    p.colors = integer_or(params, "Colors", 1);
    p.bits_per_component = integer_or(params, "BitsPerComponent", 8);
    p.columns = integer_or(params, "Columns", 1);

    const auto config_error = [&](const char* message) { return Error::filter(std::string(filter), message); };
    // The sign check comes before the casts to unsigned below, so a negative value never turns
    // into a huge width.
    if (p.colors < 0 || p.bits_per_component < 0 || p.columns < 0) {
        return std::unexpected(config_error("predictor parameter must be non-negative"));
    }
    const bool png = p.predictor >= kFirstPngPredictor && p.predictor <= kLastPngPredictor;
    if (p.predictor != kTiffPredictor && !png) return std::unexpected(config_error("unsupported /Predictor value"));
    switch (p.bits_per_component) {
    case 1: case 2: case 4: case 8: case 16: break;
    default: return std::unexpected(config_error("invalid /BitsPerComponent"));
    }
    // A zero value would make the row width 0, and the modulo checks in undo_tiff and undo_png
    // would then divide by zero.
    if (p.colors < 1 || p.columns < 1) return std::unexpected(config_error("/Colors and /Columns must be >= 1"));

    const auto colors = static_cast<std::uint64_t>(p.colors);
    const auto bits = static_cast<std::uint64_t>(p.bits_per_component);
    const std::optional<std::uint64_t> row_width = bytes_for_bits(colors, bits, static_cast<std::uint64_t>(p.columns));
    // Bytes per whole pixel, rounded up: 1 color at 4 bits gives 1, and 3 colors at 16 bits give
    // 6.
    const std::optional<std::uint64_t> pixel_bytes = bytes_for_bits(colors, bits, 1);

    if (!png) {
        if (p.bits_per_component != 8 && p.bits_per_component != 16) {
            return std::unexpected(config_error("TIFF2 BitsPerComponent unsupported"));
        }
        // A row too wide to count in 64 bits is wider than any data we hold.
        if (!row_width) {
            // Only empty data can consist of whole rows of an uncountable width.
            if (!data.empty()) return std::unexpected(data_error("TIFF data length not a multiple of row width"));
            return data;
        }
        // The TIFF output is exactly as large as its input, so checking the input size against the
        // limit is enough.
        if (data.size() > limit) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
        return undo_tiff(std::move(data), p, *row_width);
    }
    // UINT64_MAX is excluded because the stride, row_width + 1, would wrap to 0.
    if (!row_width || *row_width == UINT64_MAX) {
        if (!data.empty()) return std::unexpected(data_error("PNG data length not a multiple of row stride"));
        return data;
    }
    // For sub-byte pixels such as 1 color at 1 bit, the pixel distance is 1 byte, so Sub and Paeth
    // look at the previous byte.
    return undo_png(data, *row_width, std::max<std::uint64_t>(1, *pixel_bytes), limit);
}

}  // namespace deckforge::pdf::filters
