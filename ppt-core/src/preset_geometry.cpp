// The preset tables the build compiles from the preset shape definitions.
#include <algorithm>
#include <array>
#include <optional>

#include "ppt-core/geometry.hpp"

namespace deckforge::geometry {
namespace {

struct PresetEntry {
    std::string_view name;
    std::uint32_t input_first, input_count;
    std::uint32_t guide_first, guide_count;
    std::uint32_t path_first, path_count;
    std::uint32_t step_first, step_count;
    std::int32_t slot_count;
    std::optional<TextRect> text_rect;
};

#include "preset_tables.inc"

constexpr std::size_t preset_count = std::size(preset_entries);

// names[i] and programs[i] describe the same preset, so an index found in names selects the
// program.
struct Presets {
    std::array<Program, preset_count> programs;
    std::array<std::string_view, preset_count> names;
};

const Presets& presets() {
    // Built on the first call only, and function-local static initialisation is thread-safe. The
    // programs hold spans that view the tables rather than copy them.
    static const Presets built = [] {
        Presets out;
        for (std::size_t i = 0; i < preset_count; ++i) {
            const PresetEntry& e = preset_entries[i];
            out.names[i] = e.name;
            out.programs[i] = Program{std::span(preset_inputs).subspan(e.input_first, e.input_count),
                                      std::span(preset_guides).subspan(e.guide_first, e.guide_count),
                                      std::span(preset_paths).subspan(e.path_first, e.path_count),
                                      std::span(preset_steps).subspan(e.step_first, e.step_count),
                                      e.text_rect,
                                      e.slot_count};
        }
        return out;
    }();
    return built;
}

}  // namespace

const Program* preset(std::string_view name) {
    const Presets& all = presets();
    // The binary search needs preset_entries sorted by name in byte order. lower_bound gives the
    // first name not less than `name`, and the equality test rejects near misses.
    const auto found = std::ranges::lower_bound(all.names, name);
    if (found == all.names.end() || *found != name) return nullptr;
    return &all.programs[static_cast<std::size_t>(found - all.names.begin())];
}

std::span<const std::string_view> preset_names() { return presets().names; }

}  // namespace deckforge::geometry
