// Fuzz target: the XML parsers on their own, without the ZIP layer whose
// checksums turn most mutations away. The input is read as a slide part with
// relationships, then as a notes slide, a relationships part, a theme, a
// chart part, a diagram data part and a table styles part.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chart_part.hpp"
#include "chart_table.hpp"
#include "diagram_part.hpp"
#include "notes.hpp"
#include "part_parser.hpp"
#include "relationships.hpp"
#include "table_styles.hpp"
#include "theme.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const MediaLengths media{{"image1.png", 10}};
    (void)parse_part(xml, xml, media);
    (void)extract_notes_text(xml);
    (void)parse_relationships(xml);
    (void)parse_theme(xml);
    (void)chart_tables(parse_chart_part(xml));
    (void)parse_diagram_data(xml);
    (void)parse_table_styles(xml);
    return 0;
}
