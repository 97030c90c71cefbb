// Normal autofit without a stored font scale: the renderer searches for the
// largest font size and the smallest line-spacing reduction that fit.
#pragma once

#include <vector>

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/flow.hpp"

namespace deckforge::render {

// The paragraphs as built when they fit a frame of width x height (the
// inner size, either sign); otherwise the first trial that fits, font
// factors from 0.95 down to 0.25 in steps of 0.05, each with its line
// spacing reduced by 0, 10 and 20 %; the last trial when none fits.
// Text in columns fits when it fills no more than their count (the height
// of `columns` is the frame's).
std::vector<typeset::ParagraphBlock> fit_paragraphs(typeset::DocumentContext& context,
                                                    std::vector<typeset::ParagraphBlock> paragraphs, double width,
                                                    double height, bool wrap, typeset::Columns columns = {});

}  // namespace deckforge::render
