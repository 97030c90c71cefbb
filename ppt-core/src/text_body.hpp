// DrawingML text: text bodies, paragraphs, runs, their properties, list
// styles and master text styles. Each function expects the reader on the
// start (or empty) event of its element and consumes that element.
#pragma once

#include "ppt-core/model.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// txBody (of a shape or a table cell).
TextBody parse_text_body(XmlReader& reader);

// lstStyle, defaultTextStyle, or one of titleStyle, bodyStyle, otherStyle.
ListStyle parse_list_style(XmlReader& reader);

// txStyles of a master.
TextStyles parse_text_styles(XmlReader& reader);

// pPr, or a list-style level (lvl1pPr ... lvl9pPr, defPPr).
ParagraphProperties parse_paragraph_properties(XmlReader& reader);

// rPr or defRPr.
RunProperties parse_run_properties(XmlReader& reader);

}  // namespace deckforge
