#include "flow/paragraph_flow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "flow/line_breaking.hpp"

namespace deckforge::typeset::flow {
namespace {

// Positions closer than this count as equal.
constexpr double tolerance = 1e-6;
// Thinner rules vanish in most viewers.
constexpr double min_rule_width = 0.1;
constexpr double default_bullet_gap = 6.0;

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }
double positive_or_zero(double value) { return std::isfinite(value) && value > 0.0 ? value : 0.0; }

const TextRun* first_usable_run(const ParagraphBlock& block) {
    for (const TextRun& run : block.runs) {
        if (usable_size(run.size)) return &run;
    }
    return nullptr;
}

// The bullet is styled like the paragraph's first run, in its own family
// and size when the bullet names them.
std::optional<ShapedText> shape_bullet(DocumentContext& context, const ParagraphBlock& block) {
    const TextRun* first = first_usable_run(block);
    if (!block.bullet || block.bullet->text.empty() || first == nullptr) return std::nullopt;
    TextRun run;
    run.text = block.bullet->text;
    run.family = block.bullet->family.value_or(first->family);
    run.bold = first->bold;
    run.italic = first->italic;
    run.size = first->size;
    run.color = first->color;
    const std::optional<double> factor = block.bullet->size_factor;
    if (factor && std::isfinite(*factor) && *factor > 0.0) run.size *= *factor;
    return shape_runs(context, std::span(&run, 1));
}

double line_advance(const LineSpacing& spacing, double natural) {
    const bool usable = std::isfinite(spacing.value) && spacing.value > 0.0;
    if (spacing.kind == LineSpacingKind::Exactly) return usable ? spacing.value : natural;
    return natural * (usable ? spacing.value : 1.0);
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
         double height_limit)
        : fonts_(fonts), width_(width), wrap_(wrap), scale_(scale), items_(items), height_limit_(height_limit) {}

    bool full() const override { return y_ > height_limit_; }

    void paragraph(const ShapedParagraph& paragraph) {
        const ParagraphBlock& block = *paragraph.block;
        pending_ += positive_or_zero(block.space_before);
        if (!paragraph.text.runs.empty()) {
            current_ = &paragraph;
            left_ = positive_or_zero(block.left_indent);
            first_start_ = left_ + finite_or_zero(block.first_line_offset);
            const double right_edge = width_ - positive_or_zero(block.right_indent);
            first_available_ = std::max(right_edge - first_start_, 1.0);
            rest_available_ = std::max(right_edge - left_, 1.0);
            constexpr double unlimited = std::numeric_limits<double>::infinity();
            const LineWidths widths =
                wrap_ ? LineWidths{first_available_, rest_available_} : LineWidths{unlimited, unlimited};
            break_lines(paragraph.text, scale_, widths, scratch_, *this);
        }
        pending_ += positive_or_zero(block.space_after);
    }

    ContentSize size() const { return {content_width_, y_}; }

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
            if (text.empty_line_font) take_metrics(*text.empty_line_font, scaled_size(text.runs.front().size, scale_));
        } else {
            for (const LinePiece& placed : line.pieces) {
                const Piece& piece = text.pieces[placed.piece];
                take_metrics(piece.font, scaled_size(text.runs[piece.run].size, scale_));
            }
        }
        const double advance = line_advance(block.line_spacing, natural);

        // The first paragraph of a frame gets no space above it.
        if (line.first) {
            if (y_ > tolerance) y_ += pending_;
            pending_ = 0.0;
        }
        // Extra leading goes above the text.
        const double baseline = y_ + advance - depth;
        y_ += advance;

        const double start = line.first ? first_start_ : left_;
        const double available = line.first ? first_available_ : rest_available_;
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
                break;
        }
        content_width_ = std::max(content_width_, start + shift + width);

        if (items_ == nullptr) return;
        if (line.first && paragraph.bullet) {
            const double gap = std::isfinite(block.bullet_gap) ? block.bullet_gap : default_bullet_gap;
            emit_bullet(*paragraph.bullet, start + shift - gap, baseline);
        }
        double added = 0.0;
        for (const LinePiece& placed : line.pieces) {
            double piece_width = placed.width;
            const double x = start + shift + placed.x + added;
            if (stretch > 0.0 && text.pieces[placed.piece].kind == PieceKind::Space) {
                piece_width += stretch;
                added += stretch;
            }
            emit_piece(text, placed, x, piece_width, baseline);
        }
    }

private:
    void emit_bullet(const ShapedText& bullet, double right_edge, double baseline) {
        BulletLine line;
        constexpr double unlimited = std::numeric_limits<double>::infinity();
        break_lines(bullet, scale_, {unlimited, unlimited}, bullet_scratch_, line);
        for (const LinePiece& placed : line.pieces)
            emit_piece(bullet, placed, right_edge - line.width + placed.x, placed.width, baseline);
    }

    void emit_piece(const ShapedText& text, const LinePiece& placed, double x, double width, double baseline) {
        const Piece& piece = text.pieces[placed.piece];
        const ShapedRun& run = text.runs[piece.run];
        const double size = scaled_size(run.size, scale_);
        // Items are built in place: g++ 12 warns falsely about copying a
        // converted DrawItem.
        if (placed.end_char > placed.first_char) {
            std::string drawn(text.text_of(placed.first_char, placed.end_char));
            items_->emplace_back().value.emplace<draw::Text>(std::move(drawn), piece.font, size, run.color, x,
                                                             baseline);
        }
        if (width <= tolerance) return;
        const UsedFont& font = fonts_[piece.font];
        if (run.underline) {
            rule(x, width, baseline - font.underline_position * size, font.underline_thickness * size, run.color);
        }
        if (run.strike) {
            rule(x, width, baseline - font.strikeout_position * size, font.strikeout_size * size, run.color);
        }
    }

    void rule(double x, double width, double y, double thickness, const PageRgb& color) {
        const double line_width = std::max(thickness, min_rule_width);
        items_->emplace_back().value.emplace<draw::Line>(x, y, x + width, y, color, line_width);
    }

    const std::vector<UsedFont>& fonts_;
    double width_;
    bool wrap_;
    double scale_;
    std::vector<DrawItem>* items_;
    double height_limit_;
    std::vector<LinePiece> scratch_;
    std::vector<LinePiece> bullet_scratch_;

    const ShapedParagraph* current_ = nullptr;
    double left_ = 0.0;
    double first_start_ = 0.0;
    double first_available_ = 1.0;
    double rest_available_ = 1.0;

    double y_ = 0.0;
    double pending_ = 0.0;  // paragraph spacing not yet applied
    double content_width_ = 0.0;
};

}  // namespace

std::vector<ShapedParagraph> shape_paragraphs(DocumentContext& context, std::span<const ParagraphBlock> paragraphs) {
    std::vector<ShapedParagraph> shaped;
    shaped.reserve(paragraphs.size());
    for (const ParagraphBlock& block : paragraphs) {
        ShapedText text = shape_runs(context, block.runs);
        std::optional<ShapedText> bullet = shape_bullet(context, block);
        shaped.push_back({&block, std::move(text), std::move(bullet)});
    }
    return shaped;
}

ContentSize flow_paragraphs(const std::vector<UsedFont>& fonts, std::span<const ShapedParagraph> paragraphs,
                            double width, bool wrap, double scale, std::vector<DrawItem>* items, double height_limit) {
    // An unbounded or unusable width cannot wrap anything.
    const bool usable_width = std::isfinite(width);
    Flow flow(fonts, usable_width ? width : 0.0, wrap && usable_width, scale, items, height_limit);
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

ContentSize ParagraphMeasurer::measure(double width, bool wrap, double scale, double height_limit) const {
    return flow::flow_paragraphs(context_.fonts(), shaped_->shaped, width, wrap, scale, nullptr, height_limit);
}

}  // namespace deckforge::typeset
