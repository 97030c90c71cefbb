#include "flow/shaped_text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>

#include "flow/bidi.hpp"
#include "flow/break_opportunities.hpp"
#include "flow/char_class.hpp"
#include "flow/glyph_shaping.hpp"
#include "fontres/symbol_charts.hpp"
#include "utf8.hpp"

namespace deckforge::typeset::flow {
namespace {

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

char32_t upper_case(char32_t c) { return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))); }

// Joiners and variation selectors draw nothing of their own: they belong in
// the font of the character they follow, whether its map lists them or not.
bool is_joining_control(char32_t c) {
    return c == 0x200C || c == 0x200D || c == 0x034F || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180D);
}

bool is_mark(char32_t c) {
    // The first combining marks start at U+0300.
    if (c < 0x300) return false;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
    return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_ME;
}

ShapedRun shaped_run(const TextRun& run) {
    ShapedRun out;
    out.size = run.size;
    out.rise = finite_or_zero(run.rise) * run.size;
    out.letter_spacing = finite_or_zero(run.letter_spacing);
    out.look = {run.color, run.underline, run.strike, run.underline_color, run.highlight, run.paint, run.shadow};
    return out;
}

// A character kept from the runs, before the paragraph is cut into pieces.
struct KeptChar {
    char32_t code = 0;
    std::uint32_t font = 0;
    std::uint32_t run = 0;
    CharClass kind = CharClass::Other;  // Tab, LineFeed, Space or Other
    bool shaped = true;
};

// Collects the runs' characters in their faces, then cuts the paragraph
// into pieces once the directions and break opportunities of all of it are
// known.
class Shaper {
public:
    Shaper(DocumentContext& context, ShapedText& out) : context_(context), out_(out) {}

    void add_run(const TextRun& run) {
        const auto run_index = static_cast<std::uint32_t>(out_.runs.size());
        out_.runs.push_back(shaped_run(run));
        caps_ = run.caps;
        small_run_.reset();
        face_ = context_.resolve_family(run.family, run.bold, run.italic);
        symbol_text_ = context_.resolver().symbol_text(run.family, run.text);
        if (!first_face_) first_face_ = face_.face;
        run_ = run_index;
        space_font_.reset();

        const std::string_view text = symbol_text_ ? std::string_view(*symbol_text_) : std::string_view(run.text);
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t start = pos;
            const char32_t written = next_code_point(text, pos);
            const char32_t c = caps_ == Caps::None ? written : upper_case(written);
            // Small capitals: a letter that changed is drawn smaller.
            const std::uint32_t char_run = caps_ == Caps::Small && c != written ? small_run() : run_;
            switch (classify(c)) {
                case CharClass::Tab:
                    keep(c, space_font(), char_run, CharClass::Tab);
                    break;
                case CharClass::LineFeed:
                    keep(c, space_font(), char_run, CharClass::LineFeed);
                    break;
                case CharClass::Dropped:
                    break;
                case CharClass::Space:
                    keep(U' ', space_font(), char_run, CharClass::Space);
                    out_.text += ' ';
                    out_.char_offset.push_back(static_cast<std::uint32_t>(out_.text.size()));
                    break;
                case CharClass::Cjk:
                case CharClass::Other: {
                    keep(c, char_font(c), char_run, CharClass::Other);
                    // A malformed sequence is stored as U+FFFD.
                    if (c != written || c == 0xFFFD)
                        append_utf8(out_.text, c);
                    else
                        out_.text.append(text.substr(start, pos - start));
                    out_.char_offset.push_back(static_cast<std::uint32_t>(out_.text.size()));
                    break;
                }
            }
        }
    }

    void finish(const std::optional<TextRun>& end_mark, bool rtl) {
        cut_pieces(rtl);
        load_empty_line_fonts(end_mark);
    }

private:
    void keep(char32_t code, std::uint32_t font, std::uint32_t run, CharClass kind) {
        kept_.push_back({code, font, run, kind, !symbol_text_.has_value()});
        last_word_font_ = kind == CharClass::Other ? std::optional(font) : std::nullopt;
    }

    std::uint32_t char_font(char32_t c) {
        if (symbol_text_) return symbol_char_font(context_, face_, c);
        // A mark stays with its base when the base's font has it, so that
        // the two are shaped together.
        if (last_word_font_ && (is_joining_control(c) ||
                                (is_mark(c) && context_.covers(context_.fonts()[*last_word_font_].face, c)))) {
            return *last_word_font_;
        }
        return context_.face_for_char(face_, c);
    }

    std::uint32_t space_font() {
        if (!space_font_) space_font_ = context_.face_for_char(face_, U' ');
        return *space_font_;
    }

    // The smaller run of a small-capitals run, made on first use.
    std::uint32_t small_run() {
        if (!small_run_) {
            ShapedRun small = out_.runs[run_];
            small.size *= small_caps_scale;
            small_run_ = static_cast<std::uint32_t>(out_.runs.size());
            out_.runs.push_back(small);
        }
        return *small_run_;
    }

    // Each character's script, characters common to all scripts taking the
    // script of the text before them (at the start, after them).
    static std::vector<std::uint32_t> scripts(std::span<const char32_t> codes) {
        std::vector<std::uint32_t> out(codes.size());
        std::optional<std::uint32_t> current;
        std::size_t leading = codes.size();  // common characters before the first real script
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const std::uint32_t script = script_of(codes[i]);
            if (!is_common_script(script)) {
                if (!current) leading = i;
                current = script;
            }
            out[i] = current.value_or(script);
        }
        if (current) std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(leading), out[leading]);
        return out;
    }

    // Where lines may break between the characters of a word. Spaces end
    // words anyway, and words of ASCII letters and digits never break, so
    // only the other words need the full rules.
    std::vector<std::uint8_t> word_breaks(std::span<const char32_t> codes) const {
        std::vector<std::uint8_t> out(codes.size(), 0);
        std::size_t i = 0;
        while (i < codes.size()) {
            if (kept_[i].kind != CharClass::Other) {
                ++i;
                continue;
            }
            std::size_t end = i;
            bool simple = true;
            for (; end < codes.size() && kept_[end].kind == CharClass::Other; ++end) {
                const char32_t c = codes[end];
                simple = simple && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'));
            }
            if (!simple) {
                const std::vector<std::uint8_t> breaks = break_after(codes.subspan(i, end - i));
                std::copy(breaks.begin(), breaks.end(), out.begin() + static_cast<std::ptrdiff_t>(i));
            }
            i = end;
        }
        return out;
    }

    void cut_pieces(bool rtl) {
        std::vector<char32_t> codes(kept_.size());
        for (std::size_t i = 0; i < kept_.size(); ++i) codes[i] = kept_[i].code;
        const std::vector<std::uint8_t> levels = embedding_levels(codes, rtl);
        const std::vector<std::uint8_t> breaks = word_breaks(codes);
        const std::vector<std::uint32_t> script = scripts(codes);
        const std::uint8_t base = rtl ? 1 : 0;
        out_.rtl = rtl;

        std::vector<std::uint32_t> piece_script;
        std::uint32_t at = 0;  // characters kept in the text so far
        bool in_word = false;
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            const KeptChar& c = kept_[i];
            if (c.kind == CharClass::Tab || c.kind == CharClass::LineFeed) {
                // Tabs and line ends stand at the paragraph's level.
                const PieceKind kind = c.kind == CharClass::Tab ? PieceKind::Tab : PieceKind::HardBreak;
                out_.pieces.push_back({kind, false, false, base, c.run, c.font, at, at, 0.0, 0, 0});
                piece_script.push_back(0);
                in_word = false;
                continue;
            }
            if (c.kind == CharClass::Space) {
                out_.pieces.push_back({PieceKind::Space, false, false, levels[i], c.run, c.font, at, at, 0.0, 0, 0});
                piece_script.push_back(0);
                in_word = false;
            } else {
                const Piece* last = out_.pieces.empty() ? nullptr : &out_.pieces.back();
                const bool breakable = !in_word || breaks[i - 1] != 0;
                if (breakable || last->font != c.font || last->run != c.run || last->level != levels[i] ||
                    piece_script.back() != script[i] || last->shaped != c.shaped) {
                    out_.pieces.push_back(
                        {PieceKind::Word, !breakable, c.shaped, levels[i], c.run, c.font, at, at, 0.0, 0, 0});
                    piece_script.push_back(script[i]);
                }
                in_word = true;
            }
            out_.pieces.back().end_char = ++at;
        }
        out_.reordered = rtl || std::any_of(levels.begin(), levels.end(), [](std::uint8_t l) { return l % 2 == 1; });

        std::vector<char32_t> text_codes;
        text_codes.reserve(at);
        for (const KeptChar& c : kept_) {
            if (c.kind == CharClass::Space || c.kind == CharClass::Other) text_codes.push_back(c.code);
        }
        out_.char_em.assign(at, 0.0);
        out_.cluster_start.assign(at, 1);
        for (std::size_t k = 0; k < out_.pieces.size(); ++k) measure(out_.pieces[k], text_codes, piece_script[k]);
    }

    void measure(Piece& piece, std::span<const char32_t> codes, std::uint32_t script) {
        const UsedFont& font = context_.fonts()[piece.font];
        // Ideographs and their punctuation take their glyphs straight from
        // the character map, whole lines of them in one text item. Marks
        // between them are not ideographs and go through the shaper.
        if (piece.kind == PieceKind::Word && std::all_of(codes.begin() + piece.first_char,
                                                         codes.begin() + piece.end_char, is_cjk)) {
            piece.shaped = false;
        }
        if (!piece.shaped || piece.kind != PieceKind::Word) {
            for (std::uint32_t c = piece.first_char; c < piece.end_char; ++c) {
                out_.char_em[c] = advance(font, glyph_for(font, codes[c]), 1.0);
                piece.em += out_.char_em[c];
            }
            return;
        }
        const std::u32string_view word(codes.data() + piece.first_char, piece.end_char - piece.first_char);
        const ShapedWord& shaped = context_.shaping_cache().shape(font, piece.font, word, piece.level % 2 == 1, script);
        // A word whose glyphs are just its characters' is drawn from its
        // text, as text without kerning or ligatures always was.
        if (shaped.plain) {
            piece.shaped = false;
            return measure(piece, codes, script);
        }
        const std::span<const WordGlyph> glyphs = shaped.glyphs;
        piece.first_glyph = static_cast<std::uint32_t>(out_.glyphs.size());
        for (std::uint32_t c = piece.first_char + 1; c < piece.end_char; ++c) out_.cluster_start[c] = 0;
        for (const WordGlyph& glyph : glyphs) {
            const std::uint32_t c = piece.first_char + std::min<std::uint32_t>(glyph.cluster, word.size() - 1);
            out_.glyphs.push_back({glyph.id, glyph.advance, glyph.x_offset, glyph.y_offset, c});
            out_.char_em[c] += glyph.advance;
            out_.cluster_start[c] = 1;
            piece.em += glyph.advance;
        }
        piece.end_glyph = static_cast<std::uint32_t>(out_.glyphs.size());
    }

    void load_empty_line_fonts(const std::optional<TextRun>& end_mark) {
        const bool has_content = std::any_of(out_.pieces.begin(), out_.pieces.end(),
                                             [](const Piece& p) { return p.kind != PieceKind::HardBreak; });
        const bool has_break = std::any_of(out_.pieces.begin(), out_.pieces.end(),
                                           [](const Piece& p) { return p.kind == PieceKind::HardBreak; });
        // The last line is empty when nothing follows the last line feed.
        const bool ends_empty = out_.pieces.empty() || out_.pieces.back().kind == PieceKind::HardBreak;
        const bool mark = end_mark && usable_size(end_mark->size);
        // Only lines without pieces need these faces; loading one otherwise
        // would put an unused font into the document.
        if (mark && ends_empty) {
            const ResolvedFace face = context_.resolve_family(end_mark->family, end_mark->bold, end_mark->italic);
            out_.end_font = context_.use_face(face.face);
            out_.end_size = end_mark->size;
        }
        const bool empty_lines_left = !has_content || has_break;
        if (first_face_ && empty_lines_left && !(mark && !has_break)) {
            out_.empty_line_font = context_.use_face(*first_face_);
        }
    }

    DocumentContext& context_;
    ShapedText& out_;
    std::vector<KeptChar> kept_;
    ResolvedFace face_;
    std::optional<std::string> symbol_text_;  // the run's text read through a missing symbol font's chart
    std::optional<FaceId> first_face_;
    std::uint32_t run_ = 0;
    std::optional<std::uint32_t> small_run_;
    Caps caps_ = Caps::None;
    std::optional<std::uint32_t> space_font_;
    std::optional<std::uint32_t> last_word_font_;  // of the character just kept, when it is a word's
};

}  // namespace

ShapedText shape_runs(DocumentContext& context, std::span<const TextRun> runs, const std::optional<TextRun>& end_mark,
                      bool rtl) {
    ShapedText out;
    Shaper shaper(context, out);
    for (const TextRun& run : runs) {
        if (usable_size(run.size)) shaper.add_run(run);
    }
    shaper.finish(end_mark, rtl);
    return out;
}

}  // namespace deckforge::typeset::flow
