// The caller's font map: font files to add, or substitution overrides.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pdf-typeset/context.hpp"

namespace deckforge::typeset {
namespace {

std::optional<std::string> read_whole_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(bytes).str();
}

}  // namespace

void apply_font_map(DocumentContext& context, const std::map<std::string, std::string>& font_map) {
    // std::map walks its keys in ascending byte order, so a later key that
    // normalises like an earlier one overrides it.
    for (const auto& [family, value] : font_map) {
        std::error_code error;
        if (!value.empty() && std::filesystem::exists(value, error)) {
            // The key is not consulted: the file's faces come under their own
            // family names. A file that cannot be read is ignored.
            if (auto bytes = read_whole_file(value)) context.resolver().add_font_file(FontBytes::owned(std::move(*bytes)));
            continue;
        }
        context.resolver().set_substitution(family, value);
    }
}

}  // namespace deckforge::typeset
