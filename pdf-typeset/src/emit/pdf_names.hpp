// Shorthands for the PDF objects the page builder writes.
#pragma once

#include <string>

#include "pdf-core/object.hpp"

namespace deckforge::typeset {

inline pdf::Object pdf_name(std::string text) { return pdf::Name{std::move(text)}; }

}  // namespace deckforge::typeset
