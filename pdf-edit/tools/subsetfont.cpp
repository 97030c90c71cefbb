// subsetfont FONT FACE_INDEX OUT GLYPH[=CHAR] ... [--bench N]
//
// Subsets one face of FONT to the given glyph ids (each optionally standing
// for a character, written as hexadecimal digits with or without "U+") and
// writes the standalone font to OUT. Prints one JSON object: the outline
// format, the subset's size and tag, and with --bench N the best of N
// subsetting times in seconds. Exits 0 when a subset was written, 1 when the
// face cannot be subset, 2 on a usage or file error.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "pdf-edit/subset.hpp"

namespace {

using deckforge::edit::GlyphUse;

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

template <typename T>
bool parse_number(std::string_view text, T& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc{} && end == text.data() + text.size();
}

bool parse_glyph(std::string_view arg, GlyphUse& use) {
    const std::size_t equals = arg.find('=');
    std::uint16_t glyph = 0;
    if (!parse_number(arg.substr(0, equals), glyph)) return false;
    std::uint32_t ch = 0;
    if (equals != std::string_view::npos) {
        std::string_view text = arg.substr(equals + 1);
        if (text.starts_with("U+") || text.starts_with("u+")) text.remove_prefix(2);
        if (!parse_number(text, ch, 16)) return false;
    }
    use[glyph] = static_cast<char32_t>(ch);
    return true;
}

int usage() {
    std::fputs("usage: subsetfont FONT FACE_INDEX OUT GLYPH[=CHAR] ... [--bench N]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    std::uint32_t face_index = 0;
    if (!parse_number(std::string_view(argv[2]), face_index)) return usage();
    GlyphUse use;
    int repeat = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--bench") {
            if (i + 1 >= argc || !parse_number(std::string_view(argv[++i]), repeat) || repeat < 1) return usage();
        } else if (!parse_glyph(arg, use)) {
            return usage();
        }
    }
    std::string font;
    if (!read_file(argv[1], font)) {
        std::fprintf(stderr, "subsetfont: cannot read %s\n", argv[1]);
        return 2;
    }

    auto subset = deckforge::edit::subset_font(font, face_index, use);
    double best = 0;
    for (int run = 0; run < repeat; ++run) {
        const auto start = std::chrono::steady_clock::now();
        subset = deckforge::edit::subset_font(font, face_index, use);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = run == 0 ? took.count() : std::min(best, took.count());
    }
    if (!subset) {
        std::puts("{\"subset\": false}");
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(subset->bytes.data(), static_cast<std::streamsize>(subset->bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "subsetfont: cannot write %s\n", argv[3]);
        return 2;
    }
    const char* format = subset->format == deckforge::edit::OutlineFormat::Cff ? "cff" : "truetype";
    std::printf("{\"subset\": true, \"format\": \"%s\", \"size\": %zu, \"tag\": \"%s\"", format, subset->bytes.size(),
                deckforge::edit::subset_tag(use).c_str());
    if (repeat > 0) std::printf(", \"subset_seconds\": %.9f", best);
    std::puts("}");
    return 0;
}
