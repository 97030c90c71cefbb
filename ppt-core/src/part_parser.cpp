// Validation contract: one forward pass; unknown elements are skipped whole;
// malformed numbers take the documented defaults; an XML error ends the pass,
// keeping every shape completed before it and dropping the one being built.
// Groups recurse once per nesting level, and the reader allows at most 256
// levels, which bounds the recursion.
#include "part_parser.hpp"

#include <utility>

#include "attribute_values.hpp"
#include "colors.hpp"
#include "effects.hpp"
#include "geometry_source.hpp"
#include "media_resolver.hpp"
#include "relationships.hpp"
#include "table.hpp"
#include "text_body.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

// What spPr gives a shape.
struct ShapeProperties {
    std::optional<Transform> transform;
    Geometry geometry;
    std::optional<Fill> fill;
    std::optional<Line> line;
    std::optional<EffectList> effects;
};

// An empty coordinate counts as 0; anything else must be a strict integer.
std::optional<std::int64_t> parse_coordinate(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    if (value->empty()) return 0;
    return parse_i64(*value);
}

// off/chOff (x, y) with ext/chExt (cx, cy) make a frame when all four parse.
struct FramePieces {
    std::optional<std::pair<std::int64_t, std::int64_t>> offset;
    std::optional<std::pair<std::int64_t, std::int64_t>> extent;

    std::optional<Rect> frame() const {
        if (!offset || !extent) return std::nullopt;
        return Rect{offset->first, offset->second, extent->first, extent->second};
    }
};

std::optional<std::pair<std::int64_t, std::int64_t>> read_pair(const XmlReader& reader, std::string_view first,
                                                               std::string_view second) {
    const auto a = parse_coordinate(reader.attribute_local(first));
    const auto b = parse_coordinate(reader.attribute_local(second));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

Transform parse_transform(XmlReader& reader) {
    Transform transform;
    transform.rotation = parse_i32(reader.attribute_local("rot").value_or("")).value_or(0);
    transform.flip_h = parse_on_off(reader.attribute_local("flipH").value_or(""));
    transform.flip_v = parse_on_off(reader.attribute_local("flipV").value_or(""));
    if (reader.event() != Event::StartElement) return transform;
    FramePieces own;
    FramePieces child;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "off") {
            own.offset = read_pair(reader, "x", "y");
        } else if (name == "ext") {
            own.extent = read_pair(reader, "cx", "cy");
        } else if (name == "chOff") {
            child.offset = read_pair(reader, "x", "y");
        } else if (name == "chExt") {
            child.extent = read_pair(reader, "cx", "cy");
        }
        reader.skip_element();
    }
    transform.frame = own.frame();
    transform.child_frame = child.frame();
    return transform;
}

Geometry parse_preset_geometry(XmlReader& reader) {
    Geometry geometry;
    if (const auto preset = reader.attribute_local("prst")) geometry.preset = std::string(*preset);
    if (reader.event() != Event::StartElement) return geometry;
    while (next_child(reader)) {
        if (reader.local_name() != "avLst" || reader.event() != Event::StartElement) {
            reader.skip_element();
            continue;
        }
        while (next_child(reader)) {
            if (reader.local_name() == "gd") {
                geometry.adjust.push_back({std::string(reader.attribute_local("name").value_or("")),
                                           std::string(reader.attribute_local("fmla").value_or(""))});
            }
            reader.skip_element();
        }
    }
    return geometry;
}

ShapeProperties parse_shape_properties(XmlReader& reader) {
    ShapeProperties properties;
    if (reader.event() != Event::StartElement) return properties;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "xfrm") {
            properties.transform = parse_transform(reader);
        } else if (name == "prstGeom") {
            properties.geometry = parse_preset_geometry(reader);
        } else if (name == "custGeom") {
            properties.geometry = Geometry{};
            properties.geometry.custom = std::make_shared<const geometry::CustomGeometry>(
                geometry::compile(read_geometry_source(reader), geometry::AdjustMode::Guides).geometry);
        } else if (name == "noFill" || name == "solidFill" || name == "gradFill" || name == "blipFill" ||
                   name == "pattFill" || name == "grpFill") {
            if (auto fill = parse_fill(name, reader)) properties.fill = std::move(*fill);
        } else if (name == "ln") {
            properties.line = parse_line(reader);
        } else if (name == "effectLst") {
            properties.effects = parse_effect_list(reader);
        } else {
            reader.skip_element();
        }
    }
    return properties;
}

// What the non-visual properties (nvSpPr, nvPicPr, nvGrpSpPr, ...) say.
struct NonVisual {
    std::optional<Placeholder> placeholder;
    std::optional<std::string> description;  // "descr" of cNvPr
    bool hidden = false;                     // "hidden" of cNvPr
};

// The first ph and the first cNvPr at any depth of the element.
NonVisual parse_non_visual(XmlReader& reader) {
    NonVisual out;
    if (reader.event() != Event::StartElement) return out;
    bool seen_properties = false;
    for (int depth = 1; depth > 0;) {
        const Event event = reader.next();
        if (event == Event::EndElement) --depth;
        if (event == Event::EndOfDocument || event == Event::Error) break;
        if (event != Event::StartElement && event != Event::EmptyElement) continue;
        if (event == Event::StartElement) ++depth;
        const auto name = reader.local_name();
        if (!seen_properties && name == "cNvPr") {
            seen_properties = true;
            if (const auto descr = reader.attribute_local("descr")) out.description = std::string(*descr);
            out.hidden = parse_on_off(reader.attribute_local("hidden").value_or(""));
        }
        if (out.placeholder || name != "ph") continue;
        out.placeholder.emplace();
        if (const auto type = reader.attribute_local("type")) out.placeholder->ph_type = std::string(*type);
        if (const auto idx = reader.attribute_local("idx")) out.placeholder->idx = parse_u32(*idx);
    }
    return out;
}

bool is_non_visual(std::string_view name) {
    return name == "nvSpPr" || name == "nvPicPr" || name == "nvGrpSpPr" || name == "nvCxnSpPr" ||
           name == "nvGraphicFramePr";
}

class PartParser {
public:
    PartParser(const Relationships* relationships, const MediaLengths& media) : media_(relationships, media) {}

    ParsedPart parse(XmlReader& reader) {
        ParsedPart part;
        bool root = true;
        for (;;) {
            const Event event = reader.next();
            if (event == Event::EndOfDocument || event == Event::Error) break;
            if (event != Event::StartElement && event != Event::EmptyElement) continue;
            const auto name = reader.local_name();
            if (root) {
                root = false;
                read_root_attributes(reader, part);
                continue;
            }
            if (name == "clrMap") {
                part.color_map = parse_color_map(reader);
            } else if (event != Event::StartElement) {
                continue;
            } else if (name == "bg") {
                part.background = parse_background(reader, media_);
            } else if (name == "spTree") {
                parse_shape_tree(reader, part.shapes);
            } else if (name == "txStyles") {
                part.text_styles = parse_text_styles(reader);
            } else if (name == "clrMapOvr") {
                part.color_map_override = parse_color_map_override(reader);
            }
        }
        return part;
    }

private:
    // sld show="0" hides the slide; showMasterSp="0" on a slide or layout
    // hides the artwork of the parts it inherits from.
    static void read_root_attributes(const XmlReader& reader, ParsedPart& part) {
        if (const auto show = reader.attribute_local("show")) part.hidden = parse_boolean(*show) == false;
        if (const auto show = reader.attribute_local("showMasterSp")) part.show_master_shapes = parse_boolean(*show);
    }

    // The shapes among the children of the current element, appended in order.
    void parse_shape_tree(XmlReader& reader, std::vector<Shape>& out) {
        if (reader.event() != Event::StartElement) return;
        while (next_child(reader)) {
            if (reader.event() == Event::EmptyElement) continue;
            if (!parse_shape(reader, out)) reader.skip_element();
            if (reader.failed()) return;
        }
    }

    // Appends the shape (or, for AlternateContent, the shapes) of the current
    // element; false when the element is not a shape.
    bool parse_shape(XmlReader& reader, std::vector<Shape>& out) {
        const auto name = reader.local_name();
        if (name == "sp") {
            append_unless_failed(reader, out, parse_sp(reader));
        } else if (name == "pic") {
            append_unless_failed(reader, out, parse_pic(reader));
        } else if (name == "grpSp") {
            append_unless_failed(reader, out, parse_group(reader));
        } else if (name == "cxnSp") {
            append_unless_failed(reader, out, parse_connector(reader));
        } else if (name == "graphicFrame") {
            append_unless_failed(reader, out, parse_graphic_frame(reader));
        } else if (name == "AlternateContent") {
            parse_alternate_content(reader, out);
        } else {
            return false;
        }
        return true;
    }

    // A shape cut short by an XML error is lost.
    static void append_unless_failed(const XmlReader& reader, std::vector<Shape>& out, Shape shape) {
        if (!reader.failed()) out.push_back(std::move(shape));
    }


    Shape parse_sp(XmlReader& reader) {
        std::optional<Placeholder> placeholder;
        bool hidden = false;
        ShapeProperties properties;
        std::optional<StyleRefs> style;
        std::optional<TextBody> text_body;
        std::optional<Transform> text_transform;
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (name == "nvSpPr") {
                NonVisual non_visual = parse_non_visual(reader);
                placeholder = std::move(non_visual.placeholder);
                hidden = non_visual.hidden;
            } else if (name == "spPr") {
                properties = parse_shape_properties(reader);
                resolve_picture_fill(properties.fill);
            } else if (name == "style") {
                style = parse_style_refs(reader);
            } else if (name == "txBody") {
                text_body = parse_text_body(reader);
            } else if (name == "txXfrm") {
                text_transform = parse_transform(reader);
            } else {
                reader.skip_element();
            }
        }
        const bool plain_fill = !properties.fill || std::holds_alternative<NoFill>(*properties.fill);
        const bool has_geometry = properties.geometry.preset || properties.geometry.custom;
        if (!has_geometry && plain_fill && !properties.line) {
            return Shape{TextShape{std::move(properties.transform), std::move(placeholder),
                                   text_body ? std::move(*text_body) : TextBody{}, std::move(style)},
                         hidden};
        }
        if (text_body && text_body->paragraphs.empty() && !text_body->list_style) text_body.reset();
        return Shape{AutoShape{std::move(properties.transform), std::move(placeholder),
                               std::move(properties.geometry), std::move(properties.fill),
                               std::move(properties.line), std::move(style), std::move(text_body),
                               std::move(properties.effects), std::move(text_transform)},
                     hidden};
    }

    // A picture fill names its media through the part's relationships.
    void resolve_picture_fill(std::optional<Fill>& fill) const {
        auto* blip = fill ? std::get_if<BlipFill>(&*fill) : nullptr;
        if (blip != nullptr && !blip->rel_id.empty() && !blip->media_name) {
            blip->media_name = media_.media_name(blip->rel_id);
        }
    }

    Shape parse_pic(XmlReader& reader) {
        PictureShape picture;
        bool hidden = false;
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (name == "nvPicPr") {
                NonVisual non_visual = parse_non_visual(reader);
                picture.placeholder = std::move(non_visual.placeholder);
                picture.description = std::move(non_visual.description);
                hidden = non_visual.hidden;
            } else if (name == "blipFill") {
                BlipFill blip = read_blip_fill(reader);
                picture.rel_id = std::move(blip.rel_id);
                picture.crop = blip.crop;
                picture.fill_rect = blip.fill_rect;
                picture.alpha_mod_fix = blip.alpha_mod_fix;
                picture.tone = blip.tone;
            } else if (name == "spPr") {
                ShapeProperties properties = parse_shape_properties(reader);
                picture.transform = std::move(properties.transform);
                picture.geometry = std::move(properties.geometry);
                picture.line = std::move(properties.line);
                picture.effects = std::move(properties.effects);
            } else if (name == "style") {
                picture.style_refs = parse_style_refs(reader);
            } else {
                reader.skip_element();
            }
        }
        if (auto media_name = media_.media_name(picture.rel_id)) {
            picture.image_bytes_len = media_.length(*media_name);
            picture.media_name = std::move(media_name);
        }
        return Shape{std::move(picture), hidden};
    }

    Shape parse_group(XmlReader& reader) {
        GroupShape group;
        bool hidden = false;
        while (next_child(reader)) {
            if (reader.local_name() == "grpSpPr") {
                ShapeProperties properties = parse_shape_properties(reader);
                group.transform = std::move(properties.transform);
                resolve_picture_fill(properties.fill);
                group.fill = std::move(properties.fill);
            } else if (is_non_visual(reader.local_name())) {
                hidden = parse_non_visual(reader).hidden;
            } else if (reader.event() == Event::EmptyElement || !parse_shape(reader, group.children)) {
                reader.skip_element();
            }
            if (reader.failed()) break;
        }
        return Shape{std::move(group), hidden};
    }

    Shape parse_connector(XmlReader& reader) {
        ConnectorShape connector;
        bool hidden = false;
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (is_non_visual(name)) {
                hidden = parse_non_visual(reader).hidden;
            } else if (name == "spPr") {
                ShapeProperties properties = parse_shape_properties(reader);
                connector.transform = std::move(properties.transform);
                connector.geometry = std::move(properties.geometry);
                connector.fill = std::move(properties.fill);
                connector.line = std::move(properties.line);
            } else if (name == "style") {
                connector.style_refs = parse_style_refs(reader);
            } else {
                reader.skip_element();
            }
        }
        return Shape{std::move(connector), hidden};
    }

    Shape parse_graphic_frame(XmlReader& reader) {
        std::optional<Transform> transform;
        std::optional<std::string> uri;
        std::optional<Table> table;
        GraphicFrameShape frame;
        bool hidden = false;
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (is_non_visual(name)) {
                hidden = parse_non_visual(reader).hidden;
            } else if (name == "xfrm") {
                transform = parse_transform(reader);
            } else if (name == "graphic" && reader.event() == Event::StartElement) {
                while (next_child(reader)) {
                    if (reader.local_name() != "graphicData") {
                        reader.skip_element();
                        continue;
                    }
                    if (const auto value = reader.attribute_local("uri")) uri = std::string(*value);
                    if (reader.event() != Event::StartElement) continue;
                    while (next_child(reader)) {
                        const auto content = reader.local_name();
                        if (content == "tbl") {
                            table = parse_table(reader);
                            for (TableRow& row : table->rows) {
                                for (TableCell& cell : row.cells) resolve_picture_fill(cell.fill);
                            }
                        } else if (content == "chart" || content == "relIds") {
                            // c:chart names the chart part; dgm:relIds names the
                            // diagram's data part among its four.
                            const auto id = reader.attribute_local(content == "chart" ? "id" : "dm");
                            auto part = id ? media_.part_name(*id) : std::nullopt;
                            (content == "chart" ? frame.chart_part : frame.diagram_part) = std::move(part);
                            reader.skip_element();
                        } else if (content == "oleObj" || content == "AlternateContent") {
                            if (!frame.ole_preview) frame.ole_preview = parse_ole_preview(reader);
                            else reader.skip_element();
                        } else {
                            reader.skip_element();
                        }
                    }
                }
            } else {
                reader.skip_element();
            }
        }
        if (table) return Shape{TableShape{std::move(transform), std::move(*table)}, hidden};
        frame.transform = std::move(transform);
        frame.uri = std::move(uri);
        return Shape{std::move(frame), hidden};
    }

    // The picture an OLE object (p:oleObj, alone or in either branch of an
    // AlternateContent) shows in place of its content.
    std::optional<PictureShape> parse_ole_preview(XmlReader& reader) {
        std::optional<PictureShape> found;
        if (reader.event() != Event::StartElement) return found;
        while (next_child(reader)) {
            if (reader.event() != Event::StartElement) continue;
            const auto name = reader.local_name();
            if (!found && name == "pic") {
                Shape shape = parse_pic(reader);
                if (auto* picture = std::get_if<PictureShape>(&shape.value); picture && picture->media_name) {
                    found = std::move(*picture);
                }
            } else if (!found && (name == "oleObj" || name == "Choice" || name == "Fallback")) {
                found = parse_ole_preview(reader);
            } else {
                reader.skip_element();
            }
            if (reader.failed()) return std::nullopt;
        }
        return found;
    }

    // Only the Fallback branch is read: it holds what every consumer can show.
    void parse_alternate_content(XmlReader& reader, std::vector<Shape>& out) {
        while (next_child(reader)) {
            if (reader.local_name() == "Fallback") {
                parse_shape_tree(reader, out);
            } else {
                reader.skip_element();
            }
            if (reader.failed()) return;
        }
    }

    MediaResolver media_;
};

}  // namespace

ParsedPart parse_part(std::string_view part_xml, std::optional<std::string_view> rels_xml,
                      const MediaLengths& media) {
    std::optional<Relationships> relationships;
    if (rels_xml) relationships = parse_relationships(*rels_xml);
    return parse_part(part_xml, relationships ? &*relationships : nullptr, media);
}

ParsedPart parse_part(std::string_view part_xml, const Relationships* relationships, const MediaLengths& media) {
    PartParser parser(relationships, media);
    XmlReader reader(part_xml);
    return parser.parse(reader);
}

}  // namespace deckforge
