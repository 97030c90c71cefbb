// The rich text exports: the plain text and Markdown exports with what they
// leave out added. Each slide starts with its title placeholder's text when
// it has one; charts give their title and a table of their cached series;
// SmartArt diagrams give their nodes' text in diagram order; pictures give a
// line with their description and media name; notes come from the notes'
// body placeholders only. The Markdown is escaped so that a CommonMark
// renderer shows the text as written. Deterministic; they cannot fail.
#pragma once

#include <string>

#include "ppt-core/graphic_parts.hpp"
#include "ppt-core/model.hpp"

namespace deckforge {

// One "--- slide N ---" block per slide, as the plain export.
std::string rich_presentation_text(const SlideData& deck, const GraphicParts& graphics);

// One "## Slide N" section per slide, as the Markdown export.
std::string rich_presentation_markdown(const SlideData& deck, const GraphicParts& graphics);

}  // namespace deckforge
