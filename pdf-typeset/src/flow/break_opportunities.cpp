#include "flow/break_opportunities.hpp"

#include <linebreak.h>

#include <mutex>

namespace deckforge::typeset::flow {

std::vector<std::uint8_t> break_after(std::span<const char32_t> text) {
    static std::once_flag initialised;
    // init_linebreak has to run before any break query. call_once makes concurrent first callers
    // wait until it has finished.
    std::call_once(initialised, init_linebreak);
    std::vector<std::uint8_t> out(text.size(), 0);
    if (text.empty()) return out;
    const std::vector<utf32_t> chars(text.begin(), text.end());
    std::vector<char> breaks(text.size());
    set_linebreaks_utf32(chars.data(), chars.size(), nullptr, breaks.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The library's three-way answer is reduced to 1 where a break is allowed or required, and
        // 0 otherwise.
        out[i] = breaks[i] == LINEBREAK_ALLOWBREAK || breaks[i] == LINEBREAK_MUSTBREAK;
    }
    return out;
}

}  // namespace deckforge::typeset::flow
