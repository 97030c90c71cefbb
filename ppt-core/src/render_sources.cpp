// Parsing the layouts, masters and themes of a presentation on first need:
// a deck opened only for its text never pays for them.
#include <utility>

#include "part_parser.hpp"
#include "table_styles.hpp"
#include "ppt-core/model.hpp"
#include "theme.hpp"

namespace deckforge {

namespace {

// Layouts and masters are not listed by the shape dictionaries, so their
// pictures need no byte lengths.
ParsedPart parse_source(const RenderSources::Part& part) {
    // An empty table, so pictures in these parts keep their media unresolved.
    const MediaLengths no_media;
    std::optional<std::string_view> rels;
    if (part.rels) rels = *part.rels;
    return parse_part(part.xml, rels, no_media);
}

RenderContext parse_sources(const RenderSources& sources, std::optional<ListStyle> default_text_style) {
    RenderContext context;
    // Each layout record takes its source's parent as its master name. Each master record below
    // takes its parent as its theme name.
    for (const auto& [name, part] : sources.layouts) {
        ParsedPart parsed = parse_source(part);
        LayoutRecord layout;
        layout.shapes = std::move(parsed.shapes);
        layout.show_master_shapes = parsed.show_master_shapes;
        layout.color_map_override = std::move(parsed.color_map_override);
        layout.background = std::move(parsed.background);
        layout.master_name = part.parent;
        context.layouts.emplace(name, std::move(layout));
    }
    for (const auto& [name, part] : sources.masters) {
        ParsedPart parsed = parse_source(part);
        MasterRecord master;
        master.shapes = std::move(parsed.shapes);
        master.color_map = std::move(parsed.color_map);
        master.background = std::move(parsed.background);
        master.text_styles = std::move(parsed.text_styles);
        master.theme_name = part.parent;
        context.masters.emplace(name, std::move(master));
    }
    for (const auto& [name, part] : sources.themes) {
        std::optional<Relationships> relationships;
        // A theme gets parsed relationships, or null when it has no rels part.
        if (part.rels) relationships = parse_relationships(*part.rels);
        context.themes.emplace(name, parse_theme(part.xml, relationships ? &*relationships : nullptr));
    }
    // table_styles keeps its default value when the deck has no table styles part.
    if (sources.table_styles) context.table_styles = parse_table_styles(*sources.table_styles);
    context.default_text_style = std::move(default_text_style);
    return context;
}

}  // namespace

// Only the default text style and the graphics are stored up front. Everything else waits for the
// first get().
LazyRenderContext::LazyRenderContext(RenderSources sources, std::optional<ListStyle> default_text_style,
                                     std::shared_ptr<const GraphicParts> graphics)
    : sources_(std::move(sources)) {
    context_.default_text_style = std::move(default_text_style);
    context_.graphics = std::move(graphics);
}

const RenderContext& LazyRenderContext::get() const {
    // call_once runs the parse a single time even with concurrent callers, and later calls return
    // the stored context. The lambda writes members from a const method, so those members must be
    // mutable.
    std::call_once(parsed_, [this] {
        // parse_sources builds a fresh context without graphics, so graphics are moved aside and
        // put back afterwards. The default text style is handed into the parse, which stores it
        // again.
        auto graphics = std::move(context_.graphics);
        context_ = parse_sources(sources_, std::move(context_.default_text_style));
        context_.graphics = std::move(graphics);
        // Clearing the sources frees their XML; they are never read again because call_once will
        // not rerun.
        sources_ = {};
    });
    return context_;
}

}  // namespace deckforge
