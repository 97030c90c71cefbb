/*
 * Splits the dictionary text at newlines into one entry per line, and drops a final empty entry
 * left by a trailing newline.
 */
#include "paddle/dictionary.hpp"

namespace deckforge::paddle {

std::vector<std::string> build_dictionary(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            entries.emplace_back(text.substr(start));
            break;
        }
        entries.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Entry 0 is cleared rather than removed, so every other line keeps its index; index 0 is the
    // blank in ctc_greedy_decode.
    if (entries.back().empty()) entries.pop_back();
    if (!entries.empty()) entries.front().clear();
    return entries;
}

}  // namespace deckforge::paddle
