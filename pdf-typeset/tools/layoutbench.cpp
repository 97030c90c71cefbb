// Text flow throughput: lays out about 1 MB of generated Latin and CJK text
// in slide-sized frames with the system's fonts and prints JSON figures.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/flow.hpp"
#include "utf8.hpp"

namespace {

using namespace deckforge::typeset;

// Generation stops at the first frame boundary at or past 1 MiB (1048576 bytes), so the total
// overshoots by at most one frame's text.
constexpr std::size_t target_bytes = 1 << 20;

// Fixed-seed generator: every run lays out the same text.
class Random {
public:
    // A 64-bit linear congruential step. Only the top 31 bits are returned, since the low bits of
    // such a generator repeat with short periods.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Maps the value into [0, n) by modulo. n must be nonzero.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint64_t state_ = 0x5DEECE66DULL;
};

const char* const words[] = {"the",    "quarterly", "revenue", "grew",     "across",  "all",     "regions",
                             "while",  "operating", "costs",   "remained", "stable",  "new",     "product",
                             "launch", "customer",  "growth",  "market",   "share",   "pipeline", "strategy",
                             "team",   "roadmap",   "Q3",      "2024",     "results", "-",       "and"};

// Joins count words, using a tab about one time in twelve so that tab stops are also laid out.
std::string latin_text(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += random.below(12) == 0 ? "\t" : " ";
        text += words[random.below(std::size(words))];
    }
    return text;
}

// About one character in ten is a fullwidth comma. The rest fall among 3000 ideographs from U+4E00
// upward, each 3 bytes in UTF-8.
std::string cjk_text(Random& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        append_utf8(text, random.below(10) == 0 ? U'，' : static_cast<char32_t>(0x4E00 + random.below(3000)));
    }
    return text;
}

TextRun make_run(std::string text, std::string family, double size, bool bold) {
    TextRun run;
    run.text = std::move(text);
    run.family = std::move(family);
    run.size = size;
    run.bold = bold;
    return run;
}

// Fills bytes and characters as it goes. Every frame is the same 400 by 300 box with 2 to 5
// paragraphs of 1 to 3 runs each, and sizes run from 14 to 24 pt.
std::vector<TextFrame> generate(std::size_t& bytes, std::size_t& characters) {
    Random random;
    std::vector<TextFrame> frames;
    bytes = 0;
    characters = 0;
    while (bytes < target_bytes) {
        TextFrame frame;
        frame.x0 = 40;
        frame.y0 = 60;
        frame.x1 = 440;
        frame.y1 = 360;
        if (random.below(2) == 0) frame.font_scale = 1.0;  // shrink on overflow
        const int paragraphs = 2 + static_cast<int>(random.below(4));
        for (int p = 0; p < paragraphs; ++p) {
            ParagraphBlock block;
            // Picks one of the first four Alignment values.
            block.alignment = static_cast<Alignment>(random.below(4));
            block.space_after = 6;
            if (random.below(3) == 0) {
                block.bullet = Bullet{"\u2022", std::nullopt, std::nullopt};
                block.left_indent = 18;
            }
            const double size = 14 + random.below(11);
            const int runs = 1 + static_cast<int>(random.below(3));
            for (int r = 0; r < runs; ++r) {
                if (random.below(4) == 0) {
                    std::string text = cjk_text(random, 10 + static_cast<int>(random.below(40)));
                    block.runs.push_back(make_run(std::move(text), "Noto Sans CJK SC", size, false));
                } else {
                    const char* family = random.below(2) == 0 ? "Calibri" : "Liberation Serif";
                    // Only the second Latin run of a paragraph is bold. CJK runs are never bold.
                    block.runs.push_back(make_run(latin_text(random, 5 + random.below(25)), family, size, r == 1));
                }
                const std::string& text = block.runs.back().text;
                bytes += text.size();
                // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code
                // point counts once. For example, an ideograph's three bytes add 1.
                for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
            }
            frame.paragraphs.push_back(std::move(block));
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace

// Output goes to stdout as one JSON line. Only the layout loop is timed, and the peak resident
// size covers the whole process.
int main() {
    std::size_t bytes = 0;
    std::size_t characters = 0;
    const std::vector<TextFrame> frames = generate(bytes, characters);

    auto created = create_document_context(build_platform(), true);
    if (!created) {
        std::fprintf(stderr, "layoutbench: cannot create the font context\n");
        return 1;
    }
    DocumentContext context = std::move(*created);

    std::size_t items = 0;
    // Frames that overflow at full size go through the shrink search.
    std::size_t shrunk = 0;
    // Runs before the timer starts, so the full-size measuring used to count shrunk frames is not
    // part of the timed figure.
    for (const TextFrame& frame : frames) {
        const double height = measure_paragraphs(context, frame.paragraphs, frame.x1 - frame.x0, frame.wrap).height;
        // Counts a frame only when it allows shrinking and its full-size text is taller than the
        // 300 pt box.
        shrunk += frame.font_scale && height > frame.y1 - frame.y0;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const TextFrame& frame : frames) items += layout_frame(context, frame).size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    rusage usage{};
    // On Linux ru_maxrss is reported in kilobytes, which the output key assumes.
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"frames\": %zu, \"shrunk_frames\": %zu, \"bytes\": %zu, \"characters\": %zu, \"items\": %zu, "
        "\"seconds\": %.4f, "
        "\"characters_per_second\": %.0f, \"peak_rss_kb\": %ld, \"used_fonts\": %zu, \"degradations\": %zu}\n",
        frames.size(), shrunk, bytes, characters, items, seconds, static_cast<double>(characters) / seconds,
        usage.ru_maxrss, context.fonts().size(), context.degradations().size());
    return 0;
}
