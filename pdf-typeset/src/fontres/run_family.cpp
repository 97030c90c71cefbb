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

bool has_east_asian(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (east_asian(next_code_point(text, pos))) return true;
    return false;
}

}  // namespace

std::string run_family(std::string_view text, const std::optional<std::string>& latin,
                       const std::optional<std::string>& east_asian_face,
                       const std::optional<std::string>& complex_script) {
    const bool asian = has_east_asian(text);
    const auto& first = asian ? east_asian_face : latin;
    const auto& second = asian ? latin : east_asian_face;
    if (first) return *first;
    if (second) return *second;
    if (complex_script) return *complex_script;
    return "Calibri";
}

}  // namespace deckforge::typeset
