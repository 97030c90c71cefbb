#include "ppt-core/text_export.hpp"

namespace deckforge {

std::string slide_text(const SlideRecord&) { return {}; }
std::string presentation_text(const std::vector<SlideRecord>&) { return {}; }
std::string presentation_markdown(const std::vector<SlideRecord>&) { return {}; }

}  // namespace deckforge
