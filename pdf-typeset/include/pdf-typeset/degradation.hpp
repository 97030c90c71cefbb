// One compromise of the PDF export: what could not be drawn faithfully.
// Degradations travel beside a successful result; they are never errors.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace deckforge::typeset {

// Append only: the numbering is stable.
enum class DegradationKind : std::uint8_t {
    FontSubstituted,
    FontStyleMissing,
    GlyphMissing,
    UnsupportedPreset,
    GradientDegraded,
    ImageDropped,
    FeatureDegraded,
};

namespace degrade {
struct FontSubstituted {
    std::string requested;
    std::string substitute;
    friend bool operator==(const FontSubstituted&, const FontSubstituted&) = default;
};
struct FontStyleMissing {
    bool bold = false;
    bool italic = false;
    std::string family;
    friend bool operator==(const FontStyleMissing&, const FontStyleMissing&) = default;
};
struct GlyphMissing {
    char32_t character = 0;
    std::string family;
    friend bool operator==(const GlyphMissing&, const GlyphMissing&) = default;
};
struct UnsupportedPreset {
    std::string preset;
    friend bool operator==(const UnsupportedPreset&, const UnsupportedPreset&) = default;
};
struct GradientDegraded {
    std::string source;
    friend bool operator==(const GradientDegraded&, const GradientDegraded&) = default;
};
struct ImageDropped {
    std::string reason;
    friend bool operator==(const ImageDropped&, const ImageDropped&) = default;
};
struct FeatureDegraded {
    std::string tag;
    std::string message;
    friend bool operator==(const FeatureDegraded&, const FeatureDegraded&) = default;
};
}  // namespace degrade

struct Degradation {
    // Alternatives in DegradationKind order.
    using Payload = std::variant<degrade::FontSubstituted, degrade::FontStyleMissing, degrade::GlyphMissing,
                                 degrade::UnsupportedPreset, degrade::GradientDegraded, degrade::ImageDropped,
                                 degrade::FeatureDegraded>;
    Payload payload;

    DegradationKind kind() const { return static_cast<DegradationKind>(payload.index()); }
    // The fixed display text, e.g. "font 'Calibri' not available; substituted 'Carlito'".
    std::string display() const;

    friend bool operator==(const Degradation&, const Degradation&) = default;
};

}  // namespace deckforge::typeset
