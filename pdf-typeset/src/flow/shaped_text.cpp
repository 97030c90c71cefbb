#include "flow/shaped_text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>

#include "flow/char_class.hpp"
#include "fontres/symbol_charts.hpp"
#include "utf8.hpp"

namespace deckforge::typeset::flow {
namespace {

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

char32_t upper_case(char32_t c) { return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))); }

ShapedRun shaped_run(const TextRun& run) {
    ShapedRun out;
    out.size = run.size;
    out.rise = finite_or_zero(run.rise) * run.size;
    out.letter_spacing = finite_or_zero(run.letter_spacing);
    out.look = {run.color, run.underline, run.strike, run.underline_color, run.highlight, run.paint, run.shadow};
    return out;
}

// Cuts one run's characters into pieces, continuing the word left open by
// the run before.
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
        open_word_ = false;

        const std::string_view text = symbol_text_ ? std::string_view(*symbol_text_) : std::string_view(run.text);
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t start = pos;
            const char32_t written = next_code_point(text, pos);
            const char32_t c = caps_ == Caps::None ? written : upper_case(written);
            // Small capitals: a letter that changed is drawn smaller.
            piece_run_ = caps_ == Caps::Small && c != written ? small_run() : run_;
            std::string_view bytes = text.substr(start, pos - start);
            std::string cased;
            if (c != written) {
                append_utf8(cased, c);
                bytes = cased;
            }
            switch (classify(c)) {
                case CharClass::Tab:
                    end_word();
                    push_piece(PieceKind::Tab, space_font(), false);
                    break;
                case CharClass::LineFeed:
                    end_word();
                    push_piece(PieceKind::HardBreak, space_font(), false);
                    break;
                case CharClass::Dropped:
                    break;
                case CharClass::Cjk:
                    end_word();
                    push_piece(PieceKind::Word, char_font(c), false);
                    add_char(c, bytes);
                    break;
                case CharClass::Space:
                    end_word();
                    push_piece(PieceKind::Space, space_font(), false);
                    add_char(U' ', " ");
                    break;
                case CharClass::Other: {
                    const std::uint32_t font = char_font(c);
                    const Piece* last = out_.pieces.empty() ? nullptr : &out_.pieces.back();
                    if (!open_word_ || last->font != font || last->run != piece_run_) {
                        push_piece(PieceKind::Word, font, in_word_);
                        open_word_ = true;
                    }
                    in_word_ = true;
                    add_char(c, bytes);
                    break;
                }
            }
        }
    }

    void finish(const std::optional<TextRun>& end_mark) {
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

private:
    void end_word() {
        open_word_ = false;
        in_word_ = false;
    }

    std::uint32_t char_font(char32_t c) {
        return symbol_text_ ? symbol_char_font(context_, face_, c) : context_.face_for_char(face_, c);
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

    void push_piece(PieceKind kind, std::uint32_t font, bool glued) {
        const auto at = static_cast<std::uint32_t>(out_.char_em.size());
        out_.pieces.push_back({kind, glued, piece_run_, font, at, at, 0.0});
        // A CJK character or a space is complete on its own.
        open_word_ = false;
    }

    // Appends a character to the last piece. `bytes` is its UTF-8 form in
    // the run; a malformed sequence is stored as U+FFFD.
    void add_char(char32_t c, std::string_view bytes) {
        Piece& piece = out_.pieces.back();
        const UsedFont& font = context_.fonts()[piece.font];
        const double em = advance(font, glyph_for(font, c), 1.0);
        if (c == 0xFFFD)
            append_utf8(out_.text, c);
        else
            out_.text.append(bytes);
        out_.char_offset.push_back(static_cast<std::uint32_t>(out_.text.size()));
        out_.char_em.push_back(em);
        piece.end_char = static_cast<std::uint32_t>(out_.char_em.size());
        piece.em += em;
    }

    DocumentContext& context_;
    ShapedText& out_;
    ResolvedFace face_;
    std::optional<std::string> symbol_text_;  // the run's text read through a missing symbol font's chart
    std::optional<FaceId> first_face_;
    std::uint32_t run_ = 0;
    std::uint32_t piece_run_ = 0;  // the run of the character at hand
    std::optional<std::uint32_t> small_run_;
    Caps caps_ = Caps::None;
    std::optional<std::uint32_t> space_font_;
    bool open_word_ = false;  // the last piece is a word that may grow
    bool in_word_ = false;    // the next word character continues a word
};

}  // namespace

ShapedText shape_runs(DocumentContext& context, std::span<const TextRun> runs,
                      const std::optional<TextRun>& end_mark) {
    ShapedText out;
    Shaper shaper(context, out);
    for (const TextRun& run : runs) {
        if (usable_size(run.size)) shaper.add_run(run);
    }
    shaper.finish(end_mark);
    return out;
}

}  // namespace deckforge::typeset::flow
