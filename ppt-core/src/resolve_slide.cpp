// Builds the drawable form of one slide. Placeholders are matched once per
// shape: the layout counterpart by the slide's placeholder, the master
// counterpart by the layout counterpart's placeholder when there is one, so
// that a layout that renumbers a slot still leads to the right master shape.
#include "ppt-core/resolve_slide.hpp"

#include "body_properties_merge.hpp"
#include "paragraph_resolve.hpp"
#include "placeholder_match.hpp"
#include "slide_background.hpp"
#include "slide_context.hpp"
#include "table_resolve.hpp"

namespace deckforge {

namespace {

// A model built by the loader cannot nest groups this deep (its XML reader
// stops first); the bound keeps hand-built models from exhausting the stack.
constexpr std::size_t kMaxGroupDepth = 256;

struct Counterparts {
    const Shape* layout = nullptr;
    const Shape* master = nullptr;
};

Counterparts match_counterparts(const SlideContext& context, const Placeholder& placeholder) {
    Counterparts out;
    out.layout = find_counterpart(context.layout_placeholders, placeholder);
    const Placeholder* master_key = &placeholder;
    if (out.layout != nullptr) {
        if (const Placeholder* layout_placeholder = shape_placeholder(*out.layout)) master_key = layout_placeholder;
    }
    out.master = find_counterpart(context.master_placeholders, *master_key);
    return out;
}

// Only the frame is inherited; rotation and flips stay the shape's own.
Transform effective_transform(const std::optional<Transform>& own, const Counterparts& counterparts) {
    Transform transform = own.value_or(Transform{});
    if (!transform.frame) transform.frame = shape_frame(counterparts.layout);
    if (!transform.frame) transform.frame = shape_frame(counterparts.master);
    return transform;
}

const ListStyle* master_style_for(const TextStyles& styles, const std::string& type) {
    if (type == "title") return &styles.title;
    if (type == "body") return &styles.body;
    return &styles.other;
}

const ListStyle* list_style_of(const TextBody* body) {
    return body != nullptr && body->list_style ? &*body->list_style : nullptr;
}

const BodyProperties* body_properties_of(const TextBody* body) {
    return body != nullptr ? &body->body_properties : nullptr;
}

ResolvedBody resolve_body(const TextBody& body, const Placeholder* placeholder, const Counterparts& counterparts,
                          const SlideContext& context, const FontRef* font_ref) {
    std::vector<const BodyProperties*> sources;
    ListStyleChain chain;
    if (placeholder != nullptr) {
        const TextBody* master_body = shape_text_body(counterparts.master);
        const TextBody* layout_body = shape_text_body(counterparts.layout);
        if (context.text_styles != nullptr) {
            chain.push_back(master_style_for(*context.text_styles, normalize_placeholder_type(placeholder->ph_type)));
        }
        chain.push_back(list_style_of(master_body));
        chain.push_back(list_style_of(layout_body));
        sources.push_back(body_properties_of(master_body));
        sources.push_back(body_properties_of(layout_body));
    } else {
        chain.push_back(context.text_styles != nullptr ? &context.text_styles->other : nullptr);
        chain.push_back(context.default_text_style);
    }
    chain.push_back(list_style_of(&body));
    sources.push_back(&body.body_properties);

    ResolvedBody out = effective_body(sources);
    const TextEnvironment environment{&context.color_map, context.theme, font_ref};
    out.paragraphs = resolve_paragraphs(body.paragraphs, chain, environment);
    return out;
}

std::optional<StyleRef> style_ref(const std::optional<StyleRefs>& refs, std::optional<StyleRef> StyleRefs::*which) {
    if (!refs) return std::nullopt;
    return (*refs).*which;
}

class SlideResolver {
public:
    explicit SlideResolver(const SlideContext& context) : context_(context) {}

    std::vector<ResolvedShape> shapes(const std::vector<Shape>& shapes, std::size_t depth) const {
        std::vector<ResolvedShape> out;
        if (depth > kMaxGroupDepth) return out;
        out.reserve(shapes.size());
        for (const Shape& shape : shapes) {
            out.push_back(std::visit([&](const auto& value) { return ResolvedShape{resolve(value, depth)}; },
                                     shape.value));
        }
        return out;
    }

private:
    Counterparts counterparts(const std::optional<Placeholder>& placeholder) const {
        return placeholder ? match_counterparts(context_, *placeholder) : Counterparts{};
    }

    const Placeholder* placeholder_ptr(const std::optional<Placeholder>& placeholder) const {
        return placeholder ? &*placeholder : nullptr;
    }

    ResolvedFill fill(const std::optional<Fill>& own, const std::optional<StyleRefs>& refs) const {
        return resolve_fill(own, style_ref(refs, &StyleRefs::fill), context_.color_map, context_.theme);
    }

    std::optional<ResolvedLine> line(const std::optional<Line>& own, const std::optional<StyleRefs>& refs) const {
        return resolve_line(own, style_ref(refs, &StyleRefs::line), context_.color_map, context_.theme);
    }

    ResolvedTextShape resolve(const TextShape& shape, std::size_t) const {
        const Counterparts matched = counterparts(shape.placeholder);
        return ResolvedTextShape{effective_transform(shape.transform, matched),
                                 resolve_body(shape.text_body, placeholder_ptr(shape.placeholder), matched, context_,
                                              nullptr)};
    }

    ResolvedAutoShape resolve(const AutoShape& shape, std::size_t) const {
        const Counterparts matched = counterparts(shape.placeholder);
        ResolvedAutoShape out;
        out.transform = effective_transform(shape.transform, matched);
        out.geometry = shape.geometry;
        out.fill = fill(shape.fill, shape.style_refs);
        out.line = line(shape.line, shape.style_refs);
        if (shape.text_body) {
            const FontRef* font_ref = shape.style_refs && shape.style_refs->font ? &*shape.style_refs->font : nullptr;
            out.body = resolve_body(*shape.text_body, placeholder_ptr(shape.placeholder), matched, context_, font_ref);
        }
        return out;
    }

    ResolvedConnector resolve(const ConnectorShape& shape, std::size_t) const {
        return ResolvedConnector{shape.transform.value_or(Transform{}), shape.geometry,
                                 fill(shape.fill, shape.style_refs), line(shape.line, shape.style_refs)};
    }

    ResolvedPicture resolve(const PictureShape& shape, std::size_t) const {
        return ResolvedPicture{effective_transform(shape.transform, counterparts(shape.placeholder)), shape.rel_id,
                               shape.media_name, shape.crop, shape.fill_rect};
    }

    ResolvedGroup resolve(const GroupShape& shape, std::size_t depth) const {
        return ResolvedGroup{shape.transform.value_or(Transform{}), shapes(shape.children, depth + 1)};
    }

    ResolvedTable resolve(const TableShape& shape, std::size_t) const { return resolve_table(shape, context_); }

    ResolvedGraphicFrame resolve(const GraphicFrameShape& shape, std::size_t) const {
        return ResolvedGraphicFrame{shape.transform.value_or(Transform{})};
    }

    const SlideContext& context_;
};

}  // namespace

ResolvedSlide resolve_slide(const RenderContext& context, const SlideRecord& slide, std::size_t index) {
    const SlideContext slide_context = make_slide_context(context, slide);
    ResolvedSlide out;
    out.shapes = SlideResolver(slide_context).shapes(slide.shapes, 0);
    out.background = resolve_background(slide_context, slide);
    out.slide_number = index + 1;
    return out;
}

}  // namespace deckforge
