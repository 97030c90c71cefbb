#include "flow/line_breaking.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace deckforge::typeset::flow {
namespace {

// Rounding slack when a piece exactly fills a line.
constexpr double fit_tolerance = 1e-6;

class Breaker {
public:
    Breaker(const ShapedText& text, double scale, LineWidths widths, const TabRuler& tabs,
            std::vector<LinePiece>& line, LineSink& sink)
        : text_(text), scale_(scale), widths_(widths), tabs_(tabs), line_(line), sink_(sink) {
        line_.clear();
    }

    void run() {
        const std::span<const Piece> pieces = text_.pieces;
        std::size_t i = 0;
        while (i < pieces.size()) {
            if (sink_.full()) return;
            const Piece& piece = pieces[i];
            switch (piece.kind) {
                case PieceKind::HardBreak:
                    finish(true, false);
                    soft_start_ = false;
                    ++i;
                    break;
                case PieceKind::Space:
                case PieceKind::Tab:
                    // Blanks that a soft break carried over do not indent the line.
                    if (!(line_.empty() && soft_start_)) {
                        const double width = piece.kind == PieceKind::Space ? piece_width(piece) : tab_width(i);
                        place(static_cast<std::uint32_t>(i), piece.first_char, piece.end_char, width);
                    }
                    ++i;
                    break;
                case PieceKind::Word: {
                    std::size_t end = i + 1;
                    double width = piece_width(piece);
                    for (; end < pieces.size() && pieces[end].glued; ++end) width += piece_width(pieces[end]);
                    if (has_word_ && x_ + width > limit() + fit_tolerance) soft_break();
                    if (x_ + width > limit() + fit_tolerance) {
                        split(i, end);
                    } else {
                        for (std::size_t k = i; k < end; ++k)
                            place(static_cast<std::uint32_t>(k), pieces[k].first_char, pieces[k].end_char,
                                  piece_width(pieces[k]));
                    }
                    i = end;
                    break;
                }
            }
        }
        finish(false, true);
    }

private:
    double size(const Piece& piece) const { return scaled_size(text_.runs[piece.run].size, scale_); }
    double spacing(const Piece& piece) const { return scaled_size(text_.runs[piece.run].letter_spacing, scale_); }
    double char_width(const Piece& piece, std::uint32_t c) const {
        return text_.char_em[c] * size(piece) + spacing(piece);
    }
    double piece_width(const Piece& piece) const {
        return piece.em * size(piece) + static_cast<double>(piece.end_char - piece.first_char) * spacing(piece);
    }
    double limit() const { return first_ ? widths_.first : widths_.rest; }

    // The width of the text after the tab at `index` up to the next tab or
    // line feed, and the width before its first '.' (all of it when none).
    std::pair<double, double> following_text(std::size_t index) const {
        double total = 0.0;
        std::optional<double> before_point;
        for (std::size_t k = index + 1; k < text_.pieces.size(); ++k) {
            const Piece& piece = text_.pieces[k];
            if (piece.kind == PieceKind::Tab || piece.kind == PieceKind::HardBreak) break;
            if (before_point || piece.kind != PieceKind::Word) {
                total += piece_width(piece);
                continue;
            }
            for (std::uint32_t c = piece.first_char; c < piece.end_char; ++c) {
                if (!before_point && text_.text_of(c, c + 1) == ".") before_point = total;
                total += char_width(piece, c);
            }
        }
        return {total, before_point.value_or(total)};
    }

    // The advance of the tab at `index`: to the next stop past the line
    // position, placing the text after it as the stop says. Text too wide
    // to end or centre at its stop starts right where the tab is.
    double tab_width(std::size_t index) const {
        const double start = first_ ? tabs_.first_start : tabs_.rest_start;
        const double at = start + x_;
        const auto next = std::upper_bound(tabs_.stops.begin(), tabs_.stops.end(), at + fit_tolerance,
                                           [](double x, const TabStop& stop) { return x < stop.position; });
        if (next == tabs_.stops.end()) {
            const double interval = tabs_.interval;
            return (std::floor(at / interval + fit_tolerance) + 1.0) * interval - at;
        }
        double target = next->position;
        if (next->alignment != TabAlignment::Left) {
            const auto [following, before_point] = following_text(index);
            if (next->alignment == TabAlignment::Right) target -= following;
            if (next->alignment == TabAlignment::Center) target -= following * 0.5;
            if (next->alignment == TabAlignment::Decimal) target -= before_point;
        }
        return std::max(target - at, 0.0);
    }

    bool same_style(const Piece& a, const Piece& b) const {
        const ShapedRun& ra = text_.runs[a.run];
        const ShapedRun& rb = text_.runs[b.run];
        // Decorations are compared too: a merged piece draws one underline.
        // One direction and one way of drawing make one text item.
        return a.font == b.font && std::abs(size(a) - size(b)) <= 1e-6 && ra.look == rb.look &&
               ra.rise == rb.rise && ra.letter_spacing == rb.letter_spacing && a.level == b.level &&
               a.shaped == b.shaped;
    }

    void place(std::uint32_t index, std::uint32_t first_char, std::uint32_t end_char, double width) {
        const Piece& piece = text_.pieces[index];
        if (piece.kind == PieceKind::Word && !line_.empty()) {
            LinePiece& last = line_.back();
            const Piece& before = text_.pieces[last.piece];
            if (before.kind == PieceKind::Word && last.end_char == first_char && same_style(before, piece)) {
                last.end_char = end_char;
                last.width += width;
                x_ += width;
                return;
            }
        }
        line_.push_back({index, first_char, end_char, x_, width});
        x_ += width;
        if (piece.kind == PieceKind::Word) has_word_ = true;
    }

    // Places a word too long for a line cluster by cluster, ending lines
    // where the next cluster does not fit; each line keeps one. Scripts
    // without spaces (Thai) break this way too.
    void split(std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const Piece& piece = text_.pieces[k];
            std::uint32_t start = piece.first_char;
            double pending = 0.0;
            for (std::uint32_t c = piece.first_char; c < piece.end_char; ++c) {
                const double width = char_width(piece, c);
                if (text_.cluster_start[c] != 0 && (has_word_ || c > start) &&
                    x_ + pending + width > limit() + fit_tolerance) {
                    if (c > start) place(static_cast<std::uint32_t>(k), start, c, pending);
                    soft_break();
                    start = c;
                    pending = 0.0;
                }
                pending += width;
            }
            if (piece.end_char > start) place(static_cast<std::uint32_t>(k), start, piece.end_char, pending);
        }
    }

    void soft_break() {
        finish(false, false);
        soft_start_ = true;
    }

    void finish(bool hard, bool last) {
        while (!line_.empty() && text_.pieces[line_.back().piece].kind == PieceKind::Space) line_.pop_back();
        const double width = line_.empty() ? 0.0 : line_.back().x + line_.back().width;
        sink_.line({line_, width, first_, last, hard});
        line_.clear();
        x_ = 0.0;
        has_word_ = false;
        first_ = false;
    }

    const ShapedText& text_;
    double scale_;
    LineWidths widths_;
    const TabRuler& tabs_;
    std::vector<LinePiece>& line_;
    LineSink& sink_;
    double x_ = 0.0;
    bool has_word_ = false;
    bool soft_start_ = false;
    bool first_ = true;
};

}  // namespace

void break_lines(const ShapedText& text, double scale, LineWidths widths, const TabRuler& tabs,
                 std::vector<LinePiece>& scratch, LineSink& sink) {
    Breaker(text, scale, widths, tabs, scratch, sink).run();
}

}  // namespace deckforge::typeset::flow
