// Builds the drawable form of one slide. Placeholders are matched once per
// shape: the layout counterpart by the slide's placeholder, the master
// counterpart by the layout counterpart's placeholder when there is one, so
// that a layout that renumbers a slot still leads to the right master shape.
#include "ppt-core/resolve_slide.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "body_properties_merge.hpp"
#include "effects.hpp"
#include "group_placement.hpp"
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

// The layout and master shapes a placeholder takes its frame, look and text styles from. Either
// pointer is null when no counterpart matched or the shape is not a placeholder.
struct Counterparts {
    const Shape* layout = nullptr;
    const Shape* master = nullptr;
};

// The master lookup depends on the layout lookup, so the two run in this order. When no layout
// counterpart is found, the master is searched with the slide's own placeholder.
Counterparts match_counterparts(const SlideContext& context, const Placeholder& placeholder) {
    Counterparts out;
    out.layout = find_counterpart(context.layout_placeholders, placeholder);
    const Placeholder* master_key = &placeholder;
    if (out.layout != nullptr) {
        // A layout counterpart that carries no placeholder of its own leaves the slide's
        // placeholder as the master key.
        if (const Placeholder* layout_placeholder = shape_placeholder(*out.layout)) master_key = layout_placeholder;
    }
    out.master = find_counterpart(context.master_placeholders, *master_key);
    return out;
}

// Only the frame is inherited; rotation and flips stay the shape's own.
Transform effective_transform(const std::optional<Transform>& own, const Counterparts& counterparts) {
    // A shape with no transform starts from a default-constructed one.
    Transform transform = own.value_or(Transform{});
    // The layout's frame is tried before the master's, so the master's frame is used only when
    // neither the shape nor the layout counterpart has one. The counterpart pointers may be null
    // here.
    if (!transform.frame) transform.frame = shape_frame(counterparts.layout);
    if (!transform.frame) transform.frame = shape_frame(counterparts.master);
    return transform;
}

// Title and body types have their own master text styles. Every other type, including an
// unrecognised one, uses the other style.
const ListStyle* master_style_for(const TextStyles& styles, const std::string& type) {
    if (type == "title") return &styles.title;
    if (type == "body") return &styles.body;
    return &styles.other;
}

const ListStyle* list_style_of(const TextBody* body) {
    // Null when there is no body or the body sets no list style. The caller pushes the result
    // either way, so the chain keeps one slot per level.
    return body != nullptr && body->list_style ? &*body->list_style : nullptr;
}

const BodyProperties* body_properties_of(const TextBody* body) {
    return body != nullptr ? &body->body_properties : nullptr;
}

// Collects list styles and body properties from the master side to the shape's own, then merges
// the properties and resolves the paragraphs against the chain. For a placeholder the chain is:
// master text style, master counterpart's list style, layout counterpart's, then the shape's own.
// For any other shape it is: the master's other style, the default text style, then its own.
ResolvedBody resolve_body(const TextBody& body, const Placeholder* placeholder, const Counterparts& counterparts,
                          const SlideContext& context, const FontRef* font_ref) {
    std::vector<const BodyProperties*> sources;
    ListStyleChain chain;
    if (placeholder != nullptr) {
        const TextBody* master_body = shape_text_body(counterparts.master);
        const TextBody* layout_body = shape_text_body(counterparts.layout);
        // Without master text styles the placeholder chain starts at the master counterpart's list
        // style, so it is one entry shorter.
        if (context.text_styles != nullptr) {
            chain.push_back(master_style_for(*context.text_styles, normalize_placeholder_type(placeholder->ph_type)));
        }
        chain.push_back(list_style_of(master_body));
        chain.push_back(list_style_of(layout_body));
        sources.push_back(body_properties_of(master_body));
        sources.push_back(body_properties_of(layout_body));
    } else {
        // Non-placeholder text takes no counterpart styles, only the master's other style and the
        // default text style. Either of these may be null.
        chain.push_back(context.text_styles != nullptr ? &context.text_styles->other : nullptr);
        chain.push_back(context.default_text_style);
    }
    chain.push_back(list_style_of(&body));
    sources.push_back(&body.body_properties);

    // For a non-placeholder shape the sources hold only its own body properties. For a placeholder
    // the master and layout entries come first and may be null.
    ResolvedBody out = effective_body(sources);
    // Colours, theme, the look's font reference and the slide number (for number fields) go with
    // every paragraph.
    const TextEnvironment environment{&context.color_map, context.theme, font_ref, context.slide_number};
    out.paragraphs = resolve_paragraphs(body.paragraphs, chain, environment);
    return out;
}

// A placeholder's geometry, fill, line and style references: its own, else
// its layout counterpart's, else its master counterpart's, each on its own.
struct Look {
    Geometry geometry;
    std::optional<Fill> fill;
    std::optional<Line> line;
    std::optional<StyleRefs> style_refs;
    // Defaults to empty, so the four-value initializer used for text shapes starts with no effects
    // until inherited_look fills them in.
    std::optional<EffectList> effects = std::nullopt;

    // Effects do not count. A placeholder text box whose counterparts carry only effects therefore
    // stays a text box.
    bool drawn() const { return geometry.preset || geometry.custom || fill || line || style_refs; }
};

// Only auto shapes lend a look. A counterpart of any other kind, or none, gives null and is
// skipped.
const AutoShape* as_auto_shape(const Shape* shape) {
    return shape != nullptr ? std::get_if<AutoShape>(&shape->value) : nullptr;
}

// Each empty part is filled from the layout counterpart first, then the master. A part the layout
// filled is not replaced by the master. Geometry counts as set only when it has a preset or a
// custom outline.
Look inherited_look(Look own, const Counterparts& counterparts) {
    for (const AutoShape* source : {as_auto_shape(counterparts.layout), as_auto_shape(counterparts.master)}) {
        if (source == nullptr) continue;
        const auto has_geometry = [](const Geometry& g) { return g.preset || g.custom; };
        if (!has_geometry(own.geometry) && has_geometry(source->geometry)) own.geometry = source->geometry;
        if (!own.fill && source->fill) own.fill = source->fill;
        if (!own.line && source->line) own.line = source->line;
        if (!own.style_refs && source->style_refs) own.style_refs = source->style_refs;
        if (!own.effects && source->effects) own.effects = source->effects;
    }
    return own;
}

// Picks one reference (fill, line, effect) out of an optional set through a member pointer.
// Without a set there is no reference.
std::optional<StyleRef> style_ref(const std::optional<StyleRefs>& refs, std::optional<StyleRef> StyleRefs::*which) {
    if (!refs) return std::nullopt;
    return (*refs).*which;
}

// Resolves shapes against one slide context. Its only changing state is group_fill_, which is set
// on entry to a group and restored on exit, so each shape sees the fill of its nearest enclosing
// group.
class SlideResolver {
public:
    explicit SlideResolver(const SlideContext& context) : context_(context) {}

    // `artwork_only` leaves placeholders out: on a layout or master they
    // only lend their frames and styles to the slides.
    std::vector<ResolvedShape> shapes(const std::vector<Shape>& shapes, std::size_t depth,
                                      bool artwork_only = false) const {
        std::vector<ResolvedShape> out;
        // Past the bound the children are dropped, and the group resolves with no shapes.
        if (depth > kMaxGroupDepth) return out;
        out.reserve(shapes.size());
        for (const Shape& shape : shapes) {
            // Hidden shapes are skipped at every depth, and their children with them.
            if (shape.hidden || (artwork_only && shape_placeholder(shape) != nullptr)) continue;
            // The variant's active member picks the resolve overload. Some overloads return a
            // ResolvedShape that already wraps another kind.
            out.push_back(
                std::visit([&](const auto& value) { return ResolvedShape{resolve(value, depth)}; }, shape.value));
            // Once per top-level group: nested groups are placed with it.
            if (depth == 0) {
                if (auto* group = std::get_if<ResolvedGroup>(&out.back().value)) place_group_children(*group);
            }
        }
        return out;
    }

private:
    // Shapes that are not placeholders get empty counterparts and so inherit nothing.
    Counterparts counterparts(const std::optional<Placeholder>& placeholder) const {
        return placeholder ? match_counterparts(context_, *placeholder) : Counterparts{};
    }

    const Placeholder* placeholder_ptr(const std::optional<Placeholder>& placeholder) const {
        return placeholder ? &*placeholder : nullptr;
    }

    // grpFill takes the nearest enclosing group's fill; outside any group
    // it fills nothing.
    ResolvedFill fill(const std::optional<Fill>& own, const std::optional<StyleRefs>& refs) const {
        if (own && std::holds_alternative<GroupFill>(*own)) {
            if (group_fill_ == nullptr) return NoColor{};
            // The group's fill is resolved with no style reference, whatever references the child
            // carries.
            return resolve_fill(*group_fill_, std::nullopt, context_.color_map, context_.theme);
        }
        // The own fill and the style's fill reference are both handed over, resolved against the
        // slide's colour map and theme.
        return resolve_fill(own, style_ref(refs, &StyleRefs::fill), context_.color_map, context_.theme);
    }

    std::optional<ResolvedLine> line(const std::optional<Line>& own, const std::optional<StyleRefs>& refs) const {
        return resolve_line(own, style_ref(refs, &StyleRefs::line), context_.color_map, context_.theme);
    }

    // The shape's own effect list, else its style's effect reference; phClr
    // in the theme's effect is the reference's colour.
    std::optional<ResolvedShadow> shadow(const std::optional<EffectList>& own,
                                         const std::optional<StyleRefs>& refs) const {
        const EffectList* effects = own ? &*own : nullptr;
        std::optional<ResolvedColor> placeholder;
        if (effects == nullptr) {
            const auto ref = style_ref(refs, &StyleRefs::effect);
            const Theme* theme = context_.theme;
            // Theme effect styles are counted from 1: idx 1 picks effect_styles[0]. With three
            // styles, idx 3 picks the last one, while idx 4, idx 0, a missing reference or a
            // missing theme give no shadow.
            if (!ref || ref->idx < 1 || theme == nullptr || ref->idx > theme->effect_styles.size()) return std::nullopt;
            effects = &theme->effect_styles[ref->idx - 1];
            // Only a theme effect gets a placeholder colour. A shape's own effect list is resolved
            // without one.
            if (ref->color) placeholder = resolve_color(*ref->color, context_.color_map, context_.theme);
        }
        return resolve_shadow(*effects, context_.color_map, context_.theme, placeholder);
    }

    // A placeholder text box whose counterparts paint a shape draws as that
    // shape.
    ResolvedShape resolve(const TextShape& shape, std::size_t) const {
        // A text shape that is not a placeholder gets empty counterparts, so its frame and body
        // come from itself alone.
        const Counterparts matched = counterparts(shape.placeholder);
        if (shape.placeholder) {
            // A text box brings only its style references into the look; geometry, fill and line
            // can only come from counterparts.
            Look look = inherited_look(Look{{}, std::nullopt, std::nullopt, shape.style_refs}, matched);
            if (look.drawn()) return ResolvedShape{drawn_shape(shape.transform, placeholder_ptr(shape.placeholder), matched,
                                                               std::move(look), &shape.text_body)};
        }
        // As a plain text box the body is resolved with no font reference.
        return ResolvedShape{ResolvedTextShape{
            effective_transform(shape.transform, matched),
            resolve_body(shape.text_body, placeholder_ptr(shape.placeholder), matched, context_, nullptr)}};
    }

    ResolvedAutoShape resolve(const AutoShape& shape, std::size_t) const {
        const Counterparts matched = counterparts(shape.placeholder);
        // A non-placeholder auto shape keeps exactly its own look.
        Look own{shape.geometry, shape.fill, shape.line, shape.style_refs, shape.effects};
        Look look = shape.placeholder ? inherited_look(std::move(own), matched) : std::move(own);
        ResolvedAutoShape out = drawn_shape(shape.transform, placeholder_ptr(shape.placeholder), matched,
                                            std::move(look), shape.text_body ? &*shape.text_body : nullptr);
        // The text transform is always the shape's own and is never inherited.
        out.text_transform = shape.text_transform;
        return out;
    }

    // Shared by auto shapes and by placeholder text boxes that draw as shapes. Fill, line and
    // shadow all resolve against the look's style references, and the body takes the look's font
    // reference when there is one.
    ResolvedAutoShape drawn_shape(const std::optional<Transform>& transform, const Placeholder* placeholder,
                                  const Counterparts& matched, Look look, const TextBody* text_body) const {
        ResolvedAutoShape out;
        out.transform = effective_transform(transform, matched);
        out.fill = fill(look.fill, look.style_refs);
        out.line = line(look.line, look.style_refs);
        out.shadow = shadow(look.effects, look.style_refs);
        if (text_body != nullptr) {
            // A font reference exists only when the look has style references that include a font.
            const FontRef* font_ref = look.style_refs && look.style_refs->font ? &*look.style_refs->font : nullptr;
            out.body = resolve_body(*text_body, placeholder, matched, context_, font_ref);
        }
        out.geometry = std::move(look.geometry);
        return out;
    }

    // Connectors use no counterparts: their transform is only their own or a default one, and they
    // get no shadow or text.
    ResolvedConnector resolve(const ConnectorShape& shape, std::size_t) const {
        return ResolvedConnector{shape.transform.value_or(Transform{}), shape.geometry,
                                 fill(shape.fill, shape.style_refs), line(shape.line, shape.style_refs)};
    }

    // Only the frame is inherited through counterparts. The line and shadow come from the
    // picture's own values and style references.
    ResolvedPicture resolve(const PictureShape& shape, std::size_t) const {
        return ResolvedPicture{effective_transform(shape.transform, counterparts(shape.placeholder)),
                               shape.rel_id,
                               shape.media_name,
                               shape.crop,
                               shape.fill_rect,
                               blip_opacity(shape.alpha_mod_fix),
                               resolve_tone(shape.tone, context_.color_map, context_.theme),
                               shape.geometry,
                               line(shape.line, shape.style_refs),
                               shadow(shape.effects, shape.style_refs)};
    }

    ResolvedGroup resolve(const GroupShape& shape, std::size_t depth) const {
        // A group whose own fill is grpFill passes its parent's on.
        const Fill* outer = group_fill_;
        // A real fill, or no fill at all, becomes what the children see. A group without a fill
        // therefore hides an outer group's fill from its children.
        if (!shape.fill || !std::holds_alternative<GroupFill>(*shape.fill)) {
            group_fill_ = shape.fill ? &*shape.fill : nullptr;
        }
        // The children are resolved one level deeper, while group_fill_ still holds this group's
        // value.
        ResolvedGroup out{shape.transform.value_or(Transform{}), shapes(shape.children, depth + 1)};
        // Restoring the outer fill means a sibling that follows this group sees the same fill it
        // did before.
        group_fill_ = outer;
        return out;
    }

    ResolvedTable resolve(const TableShape& shape, std::size_t) const { return resolve_table(shape, context_); }

    // A diagram with a drawing part draws as a group of its laid-out shapes,
    // whose coordinates start at the frame's corner; an OLE object as its
    // preview picture in the frame.
    ResolvedShape resolve(const GraphicFrameShape& shape, std::size_t depth) const {
        const Transform transform = shape.transform.value_or(Transform{});
        const GraphicParts* graphics = context_.graphics;
        // A frame is needed because its size becomes the drawing's child space.
        if (shape.diagram_drawing_part && graphics != nullptr && transform.frame) {
            const auto* drawn = graphics->diagram_drawing(*shape.diagram_drawing_part);
            if (drawn != nullptr && !drawn->empty()) {
                Transform group = transform;
                // The child frame has the frame's own size at origin 0,0, so child coordinates are
                // not scaled. A 400 by 300 frame gets a child frame of 0,0,400,300, and a drawing
                // shape at 100,50 lands 100,50 from the frame's corner.
                group.child_frame = Rect{0, 0, transform.frame->cx, transform.frame->cy};
                return ResolvedShape{ResolvedGroup{group, shapes(*drawn, depth + 1)}};
            }
        }
        if (shape.ole_preview) {
            // Works on a copy of the preview so the frame's transform, when there is one, can
            // replace the picture's own. The copy then resolves like any other picture.
            PictureShape preview = *shape.ole_preview;
            if (shape.transform) preview.transform = shape.transform;
            return ResolvedShape{resolve(preview, depth)};
        }
        // Any other frame keeps its URI and chart part for later drawing.
        ResolvedGraphicFrame out{transform, shape.uri, shape.chart_part};
        if (shape.diagram_part && graphics != nullptr) out.diagram = graphics->diagram(*shape.diagram_part);
        if (shape.chart_part && graphics != nullptr) {
            out.chart = graphics->chart_space(*shape.chart_part);
            // Only frames with a chart carry the slide's colour map and theme.
            out.color_map = context_.color_map;
            out.theme = context_.theme;
        }
        return ResolvedShape{std::move(out)};
    }

    const SlideContext& context_;
    // The fill of the group being resolved, for its children's grpFill.
    mutable const Fill* group_fill_ = nullptr;
};

// Declared ahead because the body and shape-list overloads call each other through group children.
bool prints_slide_number(const std::vector<Shape>& shapes);

bool prints_slide_number(const TextBody* body) {
    if (body == nullptr) return false;
    for (const Paragraph& paragraph : body->paragraphs) {
        for (const Run& run : paragraph.runs) {
            // Only field runs whose type is slidenum count. Static text that happens to look like
            // a number does not.
            if (run.kind == RunKind::Field && run.field_type == "slidenum") return true;
        }
    }
    return false;
}

bool prints_slide_number(const std::vector<Shape>& shapes) {
    for (const Shape& shape : shapes) {
        // Placeholders are skipped, just as the layers leave them out when they resolve shapes.
        if (shape_placeholder(shape) != nullptr) continue;
        if (prints_slide_number(shape_text_body(&shape))) return true;
        const auto* group = std::get_if<GroupShape>(&shape.value);
        if (group != nullptr && prints_slide_number(group->children)) return true;
    }
    return false;
}

// Joins all twelve colour slots, each followed by a comma. Two maps give the same key only when
// every slot matches, including empty ones.
std::string color_map_key(const ColorMap& map) {
    std::string key;
    for (const std::string* slot : {&map.bg1, &map.tx1, &map.bg2, &map.tx2, &map.accent1, &map.accent2, &map.accent3,
                                    &map.accent4, &map.accent5, &map.accent6, &map.hlink, &map.fol_hlink}) {
        key += *slot;
        key += ',';
    }
    return key;
}

// Appends the layer unless it draws nothing; one the caller already holds
// is appended by its key alone.
void add_layer(std::vector<ResolvedLayer>& layers, const SlideResolver& resolver, const SlideContext& context,
               std::string_view part, const std::vector<Shape>& shapes, const LayerDrawn& drawn) {
    ResolvedLayer layer;
    // The key names the part and the colour map, so one layout seen through two colour maps gets
    // two keys.
    layer.key = std::string(part) + '|' + color_map_key(context.color_map);
    // Only a layer that prints the slide number is keyed per slide: slide 3 and slide 4 then
    // differ, while layers without a number stay shared across slides.
    if (prints_slide_number(shapes)) layer.key += '|' + std::to_string(context.slide_number);
    // Without a callback, or with a key the callback does not know, the shapes are resolved. A
    // known key is appended with its key and no shapes.
    if (!drawn || !drawn(layer.key)) {
        layer.shapes = resolver.shapes(shapes, 0, true);
        // A freshly resolved layer left empty, once hidden shapes and placeholders are dropped, is
        // not appended.
        if (layer.shapes.empty()) return;
    }
    layers.push_back(std::move(layer));
}

// showMasterSp="0" on the slide hides both layers; on the layout, the master's.
std::vector<ResolvedLayer> resolve_layers(const SlideResolver& resolver, const SlideContext& context,
                                          const SlideRecord& slide, const LayerDrawn& drawn) {
    std::vector<ResolvedLayer> layers;
    // Without a layout neither layer is added, even when a master exists.
    if (!slide.show_master_shapes.value_or(true) || context.layout == nullptr) return layers;
    if (context.master != nullptr && context.layout->show_master_shapes.value_or(true)) {
        // The master layer is pushed before the layout layer.
        add_layer(layers, resolver, context, "master:" + context.master_name, context.master->shapes, drawn);
    }
    add_layer(layers, resolver, context, "layout:" + context.layout_name, context.layout->shapes, drawn);
    return layers;
}

}  // namespace

ResolvedSlide resolve_slide(const RenderContext& context, const SlideRecord& slide, std::size_t index,
                            const LayerDrawn& drawn) {
    // Slide numbers are 1-based: index 0 is slide 1, both in the context and in the result.
    const SlideContext slide_context = make_slide_context(context, slide, index + 1);
    const SlideResolver resolver(slide_context);
    ResolvedSlide out;
    out.slide_number = index + 1;
    out.layers = resolve_layers(resolver, slide_context, slide, drawn);
    out.shapes = resolver.shapes(slide.shapes, 0);
    out.background = resolve_background(slide_context, slide, out.notes);
    return out;
}

}  // namespace deckforge
