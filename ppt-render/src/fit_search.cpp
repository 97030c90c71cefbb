#include "fit_search.hpp"

#include <algorithm>
#include <cmath>

#include "percent.hpp"

namespace deckforge::render {
namespace {

// Font factors in hundredths and spacing reductions in tenths, so that the
// trials are exact numbers rather than accumulated steps.
constexpr int largest_factor = 95;
constexpr int smallest_factor = 25;
constexpr int factor_step = 5;
constexpr int largest_reduction = 2;
constexpr double fit_tolerance = 0.001;

// A multiple line spacing as the stored percentage, reduced by tenths and
// rounded half away from zero. The product of two integers divided by ten
// is exact or exactly a half in a double, so std::round decides correctly.
double reduced_multiple(double factor, int reduction_tenths) {
    const double percent = std::round(factor * percent_unit);
    return std::round(percent * (10 - reduction_tenths) / 10.0) / percent_unit;
}

// Only run sizes follow the font factor: spacing and indents keep their
// points, as they do under a stored font scale.
std::vector<typeset::ParagraphBlock> trial(const std::vector<typeset::ParagraphBlock>& paragraphs, int factor,
                                           int reduction_tenths) {
    std::vector<typeset::ParagraphBlock> out = paragraphs;
    const double scale = factor / 100.0;
    for (typeset::ParagraphBlock& block : out) {
        for (typeset::TextRun& run : block.runs) run.size *= scale;
        if (reduction_tenths > 0 && block.line_spacing.kind == typeset::LineSpacingKind::Multiple) {
            block.line_spacing.value = reduced_multiple(block.line_spacing.value, reduction_tenths);
        }
    }
    return out;
}

}  // namespace

std::vector<typeset::ParagraphBlock> fit_paragraphs(typeset::DocumentContext& context,
                                                    std::vector<typeset::ParagraphBlock> paragraphs, double width,
                                                    double height, bool wrap, typeset::Columns columns) {
    const double measure_width = std::max(std::abs(width), 1.0);
    const double room = std::abs(height) + fit_tolerance;
    columns.height = std::max(std::abs(height), 1.0);
    // The text is shaped once; each trial only re-breaks it, and stops as
    // soon as it runs past the room, so long text costs little per trial.
    typeset::ParagraphMeasurer measurer(context, paragraphs);
    const auto fits = [&](double scale) {
        return measurer.measure(measure_width, wrap, scale, room, columns).height <= room;
    };
    if (fits(1.0)) return paragraphs;

    std::vector<typeset::ParagraphBlock>& spaced = measurer.paragraphs();
    for (int factor = largest_factor; factor >= smallest_factor; factor -= factor_step) {
        for (int reduction = 0; reduction <= largest_reduction; ++reduction) {
            for (std::size_t i = 0; i < paragraphs.size(); ++i) {
                const typeset::LineSpacing& original = paragraphs[i].line_spacing;
                if (original.kind == typeset::LineSpacingKind::Multiple)
                    spaced[i].line_spacing.value = reduction > 0 ? reduced_multiple(original.value, reduction) : original.value;
            }
            if (fits(factor / 100.0)) return trial(paragraphs, factor, reduction);
        }
    }
    // Nothing fits: the smallest factor with the largest reduction.
    return trial(paragraphs, smallest_factor, largest_reduction);
}

}  // namespace deckforge::render
