// Fuzz target: the XML parsers on their own, without the ZIP layer whose
// checksums turn most mutations away. The input is read as a slide part with
// relationships, then as a notes slide, a relationships part and a theme.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "notes.hpp"
#include "part_parser.hpp"
#include "relationships.hpp"
#include "theme.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const MediaLengths media{{"image1.png", 10}};
    (void)parse_part(xml, xml, media);
    (void)extract_notes_text(xml);
    (void)parse_relationships(xml);
    (void)parse_theme(xml);
    return 0;
}
