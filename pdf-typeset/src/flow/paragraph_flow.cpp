#include "flow/paragraph_flow.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

#include "flow/bidi.hpp"
#include "flow/line_breaking.hpp"

namespace deckforge::typeset::flow {
namespace {

// Positions closer than this count as equal.
constexpr double tolerance = 1e-6;
// Thinner rules vanish in most viewers.
constexpr double min_rule_width = 0.1;
constexpr double default_bullet_gap = 6.0;
// A wavy line is drawn with at most this many half waves per piece: an
// absurdly wide piece gets longer waves rather than an endless path.
constexpr double max_half_waves = 512;
// Half a wave, in line thicknesses.
constexpr double half_wave = 3.0;

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }
double positive_or_zero(double value) { return std::isfinite(value) && value > 0.0 ? value : 0.0; }
bool positive(const std::optional<double>& value) { return value && std::isfinite(*value) && *value > 0.0; }

const TextRun* first_usable_run(const ParagraphBlock& block) {
    for (const TextRun& run : block.runs) {
        if (usable_size(run.size)) return &run;
    }
    return nullptr;
}

// The bullet is styled like the paragraph's first run, in its own family,
// colour and size when the bullet names them.
std::optional<ShapedText> shape_bullet(DocumentContext& context, const ParagraphBlock& block) {
    const TextRun* first = first_usable_run(block);
    if (!block.bullet || block.bullet->text.empty() || first == nullptr) return std::nullopt;
    TextRun run;
    run.text = block.bullet->text;
    run.family = block.bullet->family.value_or(first->family);
    run.bold = first->bold;
    run.italic = first->italic;
    run.size = first->size;
    run.color = block.bullet->color.value_or(first->color);
    if (positive(block.bullet->size)) {
        run.size = *block.bullet->size;
    } else if (positive(block.bullet->size_factor)) {
        run.size *= *block.bullet->size_factor;
    }
    return shape_runs(context, std::span(&run, 1));
}

// The stops a tab can reach, in the order of their positions.
std::vector<TabStop> usable_stops(const ParagraphBlock& block) {
    std::vector<TabStop> stops;
    for (const TabStop& stop : block.tab_stops) {
        if (std::isfinite(stop.position)) stops.push_back(stop);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    return stops;
}

double line_advance(const LineSpacing& spacing, double natural) {
    const bool usable = std::isfinite(spacing.value) && spacing.value > 0.0;
    if (spacing.kind == LineSpacingKind::Exactly) return usable ? spacing.value : natural;
    return natural * (usable ? spacing.value : 1.0);
}

// The glyphs of a placed piece in drawing order at `size`, each cluster's
// letter spacing after its last glyph. The pieces merged into it share one
// direction; right to left, the later ones are drawn first.
void place_glyphs(const ShapedText& text, const LinePiece& placed, double size, double spacing,
                  std::vector<PlacedGlyph>& out) {
    const std::uint32_t first = placed.first_char;
    const std::uint32_t end = placed.end_char;
    std::size_t last = placed.piece;
    while (last + 1 < text.pieces.size() && text.pieces[last + 1].kind == PieceKind::Word &&
           text.pieces[last + 1].first_char < end) {
        ++last;
    }
    const bool rtl = text.pieces[placed.piece].level % 2 == 1;
    const std::size_t count = last - placed.piece + 1;
    out.reserve(text.pieces[last].end_glyph - text.pieces[placed.piece].first_glyph);
    for (std::size_t n = 0; n < count; ++n) {
        const Piece& piece = text.pieces[rtl ? last - n : placed.piece + n];
        for (std::uint32_t g = piece.first_glyph; g < piece.end_glyph; ++g) {
            const ShapedGlyph& glyph = text.glyphs[g];
            if (glyph.first_char < first || glyph.first_char >= end) continue;
            PlacedGlyph& drawn = out.emplace_back(glyph.id, glyph.advance * size, glyph.x_offset * size,
                                                  glyph.y_offset * size,
                                                  text.char_offset[glyph.first_char] - text.char_offset[first]);
            const bool ends_cluster = g + 1 == piece.end_glyph || text.glyphs[g + 1].first_char != glyph.first_char;
            if (spacing != 0.0 && ends_cluster) {
                std::uint32_t chars = 1;
                while (glyph.first_char + chars < end && text.cluster_start[glyph.first_char + chars] == 0) ++chars;
                drawn.advance += spacing * chars;
            }
        }
    }
}

// Keeps the first line of a bullet's text.
class BulletLine final : public LineSink {
public:
    void line(const BrokenLine& line) override {
        if (!line.first) return;
        pieces.assign(line.pieces.begin(), line.pieces.end());
        width = line.width;
    }
    std::vector<LinePiece> pieces;
    double width = 0.0;
};

class Flow final : public LineSink {
public:
    Flow(const std::vector<UsedFont>& fonts, double width, bool wrap, double scale, std::vector<DrawItem>* items,
         double height_limit, const Columns& columns)
        : fonts_(fonts),
          width_(width),
          wrap_(wrap),
          scale_(scale),
          items_(items),
          height_limit_(height_limit),
          columns_(columns) {}

    bool full() const override { return y_ > height_limit_; }

    void paragraph(const ShapedParagraph& paragraph) {
        const ParagraphBlock& block = *paragraph.block;
        pending_ += positive_or_zero(block.space_before);
        if (!paragraph.text.runs.empty() || paragraph.text.end_font) {
            current_ = &paragraph;
            left_ = positive_or_zero(block.left_indent);
            right_ = positive_or_zero(block.right_indent);
            // A hanging first line stops at the frame's edge, as the
            // applications draw it, rather than running out of the frame.
            first_start_ = std::max(0.0, left_ + finite_or_zero(block.first_line_offset));
            const double right_edge = width_ - right_;
            first_available_ = std::max(right_edge - first_start_, 1.0);
            rest_available_ = std::max(right_edge - left_, 1.0);
            constexpr double unlimited = std::numeric_limits<double>::infinity();
            const LineWidths widths =
                wrap_ ? LineWidths{first_available_, rest_available_} : LineWidths{unlimited, unlimited};
            const double interval = positive_or_zero(block.default_tab) > 0.0 ? block.default_tab : tab_interval;
            const TabRuler ruler{paragraph.tab_stops, interval, first_start_, left_};
            break_lines(paragraph.text, scale_, widths, ruler, scratch_, *this);
        }
        pending_ += positive_or_zero(block.space_after);
    }

    ContentSize size() const { return {content_width_, std::max(tallest_, y_), line_width_}; }

    void line(const BrokenLine& line) override {
        const ShapedParagraph& paragraph = *current_;
        const ShapedText& text = paragraph.text;
        const ParagraphBlock& block = *paragraph.block;

        double natural = 0.0;
        double depth = 0.0;
        const auto take_metrics = [&](std::uint32_t font_index, double size) {
            const UsedFont& font = fonts_[font_index];
            natural = std::max(natural, (font.ascent + font.descent + font.line_gap) * size);
            depth = std::max(depth, font.descent * size);
        };
        if (line.pieces.empty()) {
            // The paragraph mark sizes the line it ends; other empty lines
            // take the first run's.
            if (line.last && text.end_font) {
                take_metrics(*text.end_font, scaled_size(text.end_size, scale_));
            } else if (text.empty_line_font) {
                take_metrics(*text.empty_line_font, scaled_size(text.runs.front().size, scale_));
            }
        } else {
            for (const LinePiece& placed : line.pieces) {
                const Piece& piece = text.pieces[placed.piece];
                take_metrics(piece.font, scaled_size(text.runs[piece.run].size, scale_));
            }
        }
        const double advance = line_advance(block.line_spacing, natural);

        // A line that would run past the bottom of a column (not the last)
        // starts the next one.
        const double above = line.first && y_ > tolerance ? pending_ : 0.0;
        if (column_ + 1 < columns_.count && y_ > tolerance && y_ + above + advance > columns_.height + tolerance) {
            tallest_ = std::max(tallest_, y_);
            ++column_;
            column_x_ += width_ + columns_.gap;
            y_ = 0.0;
        }
        // The first paragraph of a frame (or column) gets no space above it.
        if (line.first) {
            if (y_ > tolerance) y_ += pending_;
            pending_ = 0.0;
        }
        // Extra leading goes above the text.
        const double baseline = y_ + advance - depth;
        y_ += advance;

        const double indent = line.first ? first_start_ : left_;
        const double available = line.first ? first_available_ : rest_available_;
        // A right-to-left line starts at the right: its indent is measured
        // from the right edge. Left and Right stay the sides they name.
        const bool rtl = block.rtl;
        const double start = column_x_ + (rtl ? width_ - indent - available : indent);
        double width = line.width;
        double shift = 0.0;
        double stretch = 0.0;  // added to every space
        switch (block.alignment) {
            case Alignment::Left:
                break;
            case Alignment::Center:
                shift = (available - width) * 0.5;
                break;
            case Alignment::Right:
                shift = available - width;
                break;
            case Alignment::Justify:
                if (!line.last && !line.hard && available - width > tolerance) {
                    const auto spaces = std::count_if(line.pieces.begin(), line.pieces.end(), [&](const LinePiece& p) {
                        return text.pieces[p.piece].kind == PieceKind::Space;
                    });
                    if (spaces > 0) {
                        stretch = (available - width) / static_cast<double>(spaces);
                        width = available;
                    }
                }
                // Lines left as they are keep to the start side.
                if (rtl && stretch == 0.0) shift = available - width;
                break;
        }
        content_width_ = std::max(content_width_, start + shift + width);
        line_width_ = std::max(line_width_, column_x_ + indent + line.width + right_);

        if (items_ == nullptr) return;
        if (line.first && paragraph.bullet) {
            const double gap = std::isfinite(block.bullet_gap) ? block.bullet_gap : default_bullet_gap;
            if (rtl)
                emit_bullet(*paragraph.bullet, start + shift + width + gap, true, baseline);
            else
                emit_bullet(*paragraph.bullet, start + shift - gap, false, baseline);
        }
        const std::span<const LinePiece> pieces = text.reordered ? visual(text, line.pieces) : line.pieces;
        // Highlights first, then shadows, so that neither covers a
        // neighbour's glyphs.
        for (const Pass pass : {Pass::Highlights, Pass::Shadows, Pass::Glyphs}) {
            double added = 0.0;
            for (const LinePiece& placed : pieces) {
                double piece_width = placed.width;
                const double x = start + shift + placed.x + added;
                if (stretch > 0.0 && text.pieces[placed.piece].kind == PieceKind::Space) {
                    piece_width += stretch;
                    added += stretch;
                }
                switch (pass) {
                    case Pass::Highlights: emit_highlight(text, placed, x, piece_width, baseline); break;
                    case Pass::Shadows: emit_shadow(text, placed, x, baseline); break;
                    case Pass::Glyphs: emit_piece(text, placed, x, piece_width, baseline); break;
                }
            }
        }
    }

private:
    // The line's pieces left to right, at their new places. Tabs, and the
    // spaces before them, stand at the paragraph's level.
    std::span<const LinePiece> visual(const ShapedText& text, std::span<const LinePiece> logical) {
        const std::uint8_t base = text.rtl ? 1 : 0;
        levels_.resize(logical.size());
        bool before_tab = false;
        for (std::size_t i = logical.size(); i-- > 0;) {
            const Piece& piece = text.pieces[logical[i].piece];
            if (piece.kind == PieceKind::Tab) before_tab = true;
            if (piece.kind == PieceKind::Word) before_tab = false;
            levels_[i] = before_tab ? base : piece.level;
        }
        visual_order(levels_, order_);
        visual_.clear();
        double x = 0.0;
        for (const std::uint32_t i : order_) {
            LinePiece& placed = visual_.emplace_back(logical[i]);
            placed.x = x;
            x += placed.width;
        }
        return visual_;
    }

    // The bullet's first line, with its left or right edge at `edge`.
    void emit_bullet(const ShapedText& bullet, double edge, bool edge_is_left, double baseline) {
        BulletLine line;
        constexpr double unlimited = std::numeric_limits<double>::infinity();
        break_lines(bullet, scale_, {unlimited, unlimited}, TabRuler{}, bullet_scratch_, line);
        const double left = edge_is_left ? edge : edge - line.width;
        for (const LinePiece& placed : line.pieces) emit_piece(bullet, placed, left + placed.x, placed.width, baseline);
    }

    void emit_highlight(const ShapedText& text, const LinePiece& placed, double x, double width, double baseline) {
        const Piece& piece = text.pieces[placed.piece];
        const ShapedRun& run = text.runs[piece.run];
        if (!run.look.highlight || width <= tolerance) return;
        const UsedFont& font = fonts_[piece.font];
        const double size = scaled_size(run.size, scale_);
        const double top = baseline - scaled_size(run.rise, scale_) - font.ascent * size;
        items_->emplace_back().value.emplace<draw::FillRect>(x, top, width, (font.ascent + font.descent) * size,
                                                             *run.look.highlight);
    }

    enum class Pass : std::uint8_t { Highlights, Shadows, Glyphs };

    // Items are built in place: g++ 12 warns falsely about copying a
    // converted DrawItem.
    draw::Text& emit_glyphs(const ShapedText& text, const LinePiece& placed, double x, double y) {
        const Piece& piece = text.pieces[placed.piece];
        const ShapedRun& run = text.runs[piece.run];
        std::string drawn(text.text_of(placed.first_char, placed.end_char));
        const double size = scaled_size(run.size, scale_);
        const double spacing = scaled_size(run.letter_spacing, scale_);
        draw::Text& out =
            items_->emplace_back().value.emplace<draw::Text>(std::move(drawn), piece.font, size, run.look.color, x, y,
                                                             spacing);
        if (piece.shaped && piece.kind == PieceKind::Word) {
            place_glyphs(text, placed, size, spacing, out.glyphs);
            // The advances carry the spacing already.
            out.char_spacing = 0.0;
        }
        return out;
    }

    // The glyphs alone cast the shadow; lines under and through them do not.
    void emit_shadow(const ShapedText& text, const LinePiece& placed, double x, double baseline) {
        const ShapedRun& run = text.runs[text.pieces[placed.piece].run];
        if (!run.look.shadow || placed.end_char <= placed.first_char) return;
        const TextShadow& shadow = *run.look.shadow;
        const double y = baseline - scaled_size(run.rise, scale_);
        draw::Text& drawn = emit_glyphs(text, placed, x + shadow.dx, y + shadow.dy);
        drawn.color = shadow.color;
        drawn.opacity = shadow.opacity;
    }

    void emit_piece(const ShapedText& text, const LinePiece& placed, double x, double width, double baseline) {
        const Piece& piece = text.pieces[placed.piece];
        const ShapedRun& run = text.runs[piece.run];
        const double size = scaled_size(run.size, scale_);
        const double y = baseline - scaled_size(run.rise, scale_);
        if (placed.end_char > placed.first_char) emit_glyphs(text, placed, x, y).paint = run.look.paint;
        if (width <= tolerance) return;
        const UsedFont& font = fonts_[piece.font];
        const Underline under = run.look.underline;
        if (under != Underline::None && !(under == Underline::Words && piece.kind != PieceKind::Word)) {
            underline(under, x, width, y - font.underline_position * size, font.underline_thickness * size,
                      run.look.underline_color.value_or(run.look.color));
        }
        if (run.look.strike != Strike::None) {
            const double at = y - font.strikeout_position * size;
            const double thickness = std::max(font.strikeout_size * size, min_rule_width);
            if (run.look.strike == Strike::Double) {
                rule(x, width, at - thickness, thickness, run.look.color);
                rule(x, width, at + thickness, thickness, run.look.color);
            } else {
                rule(x, width, at, thickness, run.look.color);
            }
        }
    }

    // Heavy lines are twice the font's thickness; doubled lines sit one
    // thickness above and below the font's position; dash patterns are in
    // thicknesses.
    void underline(Underline style, double x, double width, double y, double thickness, const PageRgb& color) {
        const double t = std::max(thickness, min_rule_width);
        switch (style) {
            case Underline::None: return;
            case Underline::Single:
            case Underline::Words: return rule(x, width, y, t, color);
            case Underline::Heavy: return rule(x, width, y, 2 * t, color);
            case Underline::Double:
                rule(x, width, y - t, t, color);
                return rule(x, width, y + t, t, color);
            case Underline::Dotted: return dashed(x, width, y, t, {1, 1}, color);
            case Underline::DottedHeavy: return dashed(x, width, y, 2 * t, {1, 1}, color);
            case Underline::Dashed: return dashed(x, width, y, t, {4, 3}, color);
            case Underline::DashedHeavy: return dashed(x, width, y, 2 * t, {4, 3}, color);
            case Underline::LongDashed: return dashed(x, width, y, t, {8, 3}, color);
            case Underline::LongDashedHeavy: return dashed(x, width, y, 2 * t, {8, 3}, color);
            case Underline::DotDash: return dashed(x, width, y, t, {4, 2, 1, 2}, color);
            case Underline::DotDashHeavy: return dashed(x, width, y, 2 * t, {4, 2, 1, 2}, color);
            case Underline::DotDotDash: return dashed(x, width, y, t, {4, 2, 1, 2, 1, 2}, color);
            case Underline::DotDotDashHeavy: return dashed(x, width, y, 2 * t, {4, 2, 1, 2, 1, 2}, color);
            case Underline::Wavy: return wave(x, width, y, t, color);
            case Underline::WavyHeavy: return wave(x, width, y, 2 * t, color);
            case Underline::WavyDouble:
                wave(x, width, y - t, t, color);
                return wave(x, width, y + t, t, color);
        }
    }

    void rule(double x, double width, double y, double thickness, const PageRgb& color) {
        const double line_width = std::max(thickness, min_rule_width);
        items_->emplace_back().value.emplace<draw::Line>(x, y, x + width, y, color, line_width);
    }

    void dashed(double x, double width, double y, double thickness, std::initializer_list<double> pattern,
                const PageRgb& color) {
        draw::Path path;
        path.segments = {seg::MoveTo{x, y}, seg::LineTo{x + width, y}};
        PathStroke stroke;
        stroke.color = color;
        stroke.width = thickness;
        for (const double length : pattern) stroke.dash.push_back(length * thickness);
        path.stroke = std::move(stroke);
        items_->emplace_back().value = std::move(path);
    }

    // Half sine waves as cubic curves whose control points, 4/3 of the
    // amplitude out, put the crest at the amplitude.
    void wave(double x, double width, double y, double thickness, const PageRgb& color) {
        if (!std::isfinite(width)) return;
        const double halves = std::clamp(std::ceil(width / (half_wave * thickness)), 1.0, max_half_waves);
        const double step = width / halves;
        const double reach = thickness * 4.0 / 3.0;
        draw::Path path;
        path.segments.reserve(static_cast<std::size_t>(halves) + 1);
        path.segments.push_back(seg::MoveTo{x, y});
        for (int i = 0; i < static_cast<int>(halves); ++i) {
            const double x0 = x + step * i;
            const double dy = i % 2 == 0 ? -reach : reach;
            path.segments.push_back(seg::CurveTo{x0 + step / 3, y + dy, x0 + step * 2 / 3, y + dy, x0 + step, y});
        }
        PathStroke stroke;
        stroke.color = color;
        stroke.width = thickness;
        stroke.cap = 1;
        stroke.join = 1;
        path.stroke = std::move(stroke);
        items_->emplace_back().value = std::move(path);
    }

    const std::vector<UsedFont>& fonts_;
    double width_;  // of one column
    bool wrap_;
    double scale_;
    std::vector<DrawItem>* items_;
    double height_limit_;
    Columns columns_;
    std::vector<LinePiece> scratch_;
    std::vector<LinePiece> bullet_scratch_;
    std::vector<std::uint8_t> levels_;
    std::vector<std::uint32_t> order_;
    std::vector<LinePiece> visual_;

    const ShapedParagraph* current_ = nullptr;
    double left_ = 0.0;
    double right_ = 0.0;
    double first_start_ = 0.0;
    double first_available_ = 1.0;
    double rest_available_ = 1.0;

    std::uint32_t column_ = 0;
    double column_x_ = 0.0;  // left edge of the current column
    double tallest_ = 0.0;   // of the columns already filled
    double y_ = 0.0;
    double pending_ = 0.0;  // paragraph spacing not yet applied
    double content_width_ = 0.0;
    double line_width_ = 0.0;
};

}  // namespace

std::vector<ShapedParagraph> shape_paragraphs(DocumentContext& context, std::span<const ParagraphBlock> paragraphs) {
    std::vector<ShapedParagraph> shaped;
    shaped.reserve(paragraphs.size());
    for (const ParagraphBlock& block : paragraphs) {
        ShapedText text = shape_runs(context, block.runs, block.end_mark, block.rtl);
        std::optional<ShapedText> bullet = shape_bullet(context, block);
        shaped.push_back({&block, std::move(text), std::move(bullet), usable_stops(block)});
    }
    return shaped;
}

ContentSize flow_paragraphs(const std::vector<UsedFont>& fonts, std::span<const ShapedParagraph> paragraphs,
                            double width, bool wrap, double scale, std::vector<DrawItem>* items, double height_limit,
                            const Columns& columns) {
    // An unbounded or unusable width cannot wrap anything.
    const bool usable_width = std::isfinite(width);
    double column_width = usable_width ? width : 0.0;
    Columns used = columns;
    const bool split = used.count > 1 && usable_width && std::isfinite(used.height) && used.height > 0.0;
    if (split) {
        used.gap = positive_or_zero(used.gap);
        const double count = used.count;
        column_width = (width - used.gap * (count - 1)) / count;
        // Gaps that leave the columns no room are dropped.
        if (column_width < 1.0) {
            used.gap = 0.0;
            column_width = width / count;
        }
    } else {
        used = Columns{};
    }
    Flow flow(fonts, column_width, wrap && usable_width, scale, items, height_limit, used);
    for (const ShapedParagraph& paragraph : paragraphs) {
        if (flow.full()) break;
        flow.paragraph(paragraph);
    }
    return flow.size();
}

}  // namespace deckforge::typeset::flow

namespace deckforge::typeset {

LaidOut layout_paragraphs(DocumentContext& context, const std::vector<ParagraphBlock>& paragraphs, double width,
                          bool wrap) {
    const std::vector<flow::ShapedParagraph> shaped = flow::shape_paragraphs(context, paragraphs);
    LaidOut out;
    out.size = flow::flow_paragraphs(context.fonts(), shaped, width, wrap, 1.0, &out.items);
    return out;
}

ContentSize measure_paragraphs(DocumentContext& context, const std::vector<ParagraphBlock>& paragraphs,
                               double width, bool wrap) {
    const std::vector<flow::ShapedParagraph> shaped = flow::shape_paragraphs(context, paragraphs);
    return flow::flow_paragraphs(context.fonts(), shaped, width, wrap, 1.0, nullptr);
}

struct ParagraphMeasurer::Shaped {
    std::vector<ParagraphBlock> paragraphs;
    std::vector<flow::ShapedParagraph> shaped;
};

ParagraphMeasurer::ParagraphMeasurer(DocumentContext& context, std::vector<ParagraphBlock> paragraphs)
    : context_(context), shaped_(std::make_unique<Shaped>()) {
    shaped_->paragraphs = std::move(paragraphs);
    // The shaped paragraphs point into the vector above, which never resizes.
    shaped_->shaped = flow::shape_paragraphs(context, shaped_->paragraphs);
}

ParagraphMeasurer::~ParagraphMeasurer() = default;

std::vector<ParagraphBlock>& ParagraphMeasurer::paragraphs() { return shaped_->paragraphs; }

ContentSize ParagraphMeasurer::measure(double width, bool wrap, double scale, double height_limit,
                                       const Columns& columns) const {
    return flow::flow_paragraphs(context_.fonts(), shaped_->shaped, width, wrap, scale, nullptr, height_limit,
                                 columns);
}

}  // namespace deckforge::typeset
