// Which of a run's three typefaces the run asks for.
#include "pdf-typeset/fontres.hpp"
#include "utf8.hpp"

namespace deckforge::typeset {
namespace {

bool east_asian(char32_t c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// Scripts that presentation files give their own typeface (a:cs): right to
// left, Indic and south-east Asian ones.
bool complex_script_character(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0DFF) || (c >= 0x0E00 && c <= 0x0FFF) ||
           (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

template <class Test>
bool has_any(std::string_view text, Test test) {
    for (std::size_t pos = 0; pos < text.size();)
        if (test(next_code_point(text, pos))) return true;
    return false;
}

}  // namespace

std::string run_family(std::string_view text, const std::optional<std::string>& latin,
                       const std::optional<std::string>& east_asian_face,
                       const std::optional<std::string>& complex_script) {
    const bool asian = has_any(text, east_asian);
    if (!asian && complex_script && !complex_script->empty() && has_any(text, complex_script_character)) {
        return *complex_script;
    }
    const auto& first = asian ? east_asian_face : latin;
    const auto& second = asian ? latin : east_asian_face;
    if (first) return *first;
    if (second) return *second;
    if (complex_script) return *complex_script;
    return "Calibri";
}

}  // namespace deckforge::typeset
