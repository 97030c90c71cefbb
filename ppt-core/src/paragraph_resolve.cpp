#include "paragraph_resolve.hpp"

#include <optional>
#include <string>

#include "ppt-core/resolve.hpp"

namespace deckforge {

namespace {

// What a run falls back on once its merged properties are exhausted.
struct RunFallback {
    const ThemeFonts* fonts = nullptr;   // from a "major"/"minor" fontRef
    std::optional<ResolvedColor> color;  // the fontRef's own colour
};

RunFallback run_fallback(const TextEnvironment& environment) {
    RunFallback fallback;
    const FontRef* font_ref = environment.font_ref;
    if (font_ref == nullptr) return fallback;
    if (environment.theme != nullptr) {
        if (font_ref->idx == "major") fallback.fonts = &environment.theme->major_font;
        if (font_ref->idx == "minor") fallback.fonts = &environment.theme->minor_font;
    }
    if (font_ref->color) fallback.color = resolve_color(*font_ref->color, *environment.color_map, environment.theme);
    return fallback;
}

std::optional<std::string> typeface(const std::optional<std::string>& merged,
                                    std::optional<std::string> ThemeFonts::*slot, const Theme* theme,
                                    const RunFallback& fallback) {
    std::optional<std::string> face;
    if (merged) face = resolve_typeface(*merged, theme);
    if (!face && fallback.fonts != nullptr) face = fallback.fonts->*slot;
    return face;
}

ResolvedRun resolve_run(const Run& run, const RunProperties& defaults, const TextEnvironment& environment,
                        const RunFallback& fallback) {
    RunProperties merged = defaults;
    if (run.properties) merge_run_properties(merged, *run.properties);

    ResolvedRun out;
    out.text = run.kind == RunKind::Break ? std::string("\n") : run.text;
    out.kind = run.kind;
    out.size_pt = merged.size_pt;
    out.bold = merged.bold.value_or(false);
    out.italic = merged.italic.value_or(false);
    out.underline = merged.underline.value_or(false);
    out.strike = merged.strike.value_or(false);
    out.latin = typeface(merged.latin, &ThemeFonts::latin, environment.theme, fallback);
    out.ea = typeface(merged.ea, &ThemeFonts::ea, environment.theme, fallback);
    out.cs = typeface(merged.cs, &ThemeFonts::cs, environment.theme, fallback);
    if (merged.color) {
        out.color = resolve_color(*merged.color, *environment.color_map, environment.theme, fallback.color);
    } else {
        out.color = fallback.color;
    }
    return out;
}

}  // namespace

std::vector<ResolvedParagraph> resolve_paragraphs(const std::vector<Paragraph>& paragraphs,
                                                  const ListStyleChain& chain, const TextEnvironment& environment) {
    const RunFallback fallback = run_fallback(environment);
    std::vector<ResolvedParagraph> out;
    out.reserve(paragraphs.size());
    for (const Paragraph& paragraph : paragraphs) {
        ResolvedParagraph resolved;
        resolved.level = paragraph.level;
        resolved.properties = level_properties(chain, paragraph.level);
        if (paragraph.properties) merge_paragraph_properties(resolved.properties, *paragraph.properties);
        // The paragraph's own "algn" is what the file says last.
        if (paragraph.align) resolved.properties.align = paragraph.align;
        resolved.runs.reserve(paragraph.runs.size());
        for (const Run& run : paragraph.runs) {
            resolved.runs.push_back(resolve_run(run, resolved.properties.default_run, environment, fallback));
        }
        out.push_back(std::move(resolved));
    }
    return out;
}

}  // namespace deckforge
