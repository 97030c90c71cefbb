#include "loader.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "attribute_values.hpp"
#include "diagram_part.hpp"
#include "graphic_part_texts.hpp"
#include "notes.hpp"
#include "package.hpp"
#include "part_parser.hpp"
#include "ppt-core/ppt_core.hpp"
#include "relationships.hpp"
#include "text_body.hpp"
#include "theme.hpp"
#include "workpool/pool.hpp"
#include "xml_reader.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

constexpr std::string_view kLayoutFolder = "ppt/slideLayouts/";
constexpr std::string_view kMasterFolder = "ppt/slideMasters/";
constexpr std::string_view kThemeFolder = "ppt/theme/";

// What ppt/presentation.xml contributes.
struct PresentationPart {
    std::vector<std::string> slide_rel_ids;
    SlideSize slide_size;
    std::optional<ListStyle> default_text_style;
};

PresentationPart scan_presentation(std::string_view xml) {
    PresentationPart part;
    XmlReader reader(xml);
    for (;;) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) break;
        if (event != Event::StartElement && event != Event::EmptyElement) continue;
        const auto name = reader.local_name();
        if (name == "defaultTextStyle" && event == Event::StartElement) {
            ListStyle style = parse_list_style(reader);
            if (!style.all_levels_absent()) part.default_text_style = std::move(style);
        } else if (name == "sldId") {
            if (auto id = reader.attribute("r:id")) part.slide_rel_ids.emplace_back(*id);
        } else if (name == "sldSz") {
            reader.for_each_attribute([&](std::string_view attribute, std::string_view value) {
                if (attribute == "cx") part.slide_size.cx = parse_i64(value).value_or(0);
                if (attribute == "cy") part.slide_size.cy = parse_i64(value).value_or(0);
            });
        }
    }
    return part;
}

// The number N of a final segment "slideN.xml".
std::optional<std::uint32_t> slide_number(std::string_view part_name) {
    std::string_view file = last_segment(part_name);
    if (!file.starts_with("slide") || !file.ends_with(".xml")) return std::nullopt;
    file.remove_prefix(5);
    file.remove_suffix(4);
    return parse_u32(file);
}

// Slide parts found by name when the presentation does not list any.
std::vector<std::string> scan_slide_parts(const Package& package) {
    std::vector<std::string> names;
    for (const auto& [name, content] : package) {
        if (name.starts_with("ppt/slides/slide") && name.ends_with(".xml") &&
            name.find("_rels/") == std::string::npos) {
            names.push_back(name);
        }
    }
    // Numbered parts first, by number; the rest keep package order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto na = slide_number(a);
        const auto nb = slide_number(b);
        if (na && nb) return *na < *nb;
        return na.has_value() && !nb.has_value();
    });
    return names;
}

std::vector<std::string> order_slides(const Package& package, const PresentationPart& presentation) {
    std::vector<std::string> slides;
    const auto rels_text = part_text(package, "ppt/_rels/presentation.xml.rels");
    if (!presentation.slide_rel_ids.empty() && rels_text) {
        const Relationships relationships = parse_relationships(rels_text->view());
        for (const auto& id : presentation.slide_rel_ids) {
            const auto found = relationships.find(id);
            if (found == relationships.end()) continue;
            std::string part_name = resolve_target(found->second.target);
            if (package.contains(part_name)) slides.push_back(std::move(part_name));
        }
    }
    if (slides.empty()) slides = scan_slide_parts(package);
    return slides;
}

// Bare file name of the part that `part_name`'s relationships point to with
// a type containing `type_fragment`.
std::optional<std::string> related_file_name(const Package& package, std::string_view part_name,
                                             std::string_view type_fragment) {
    const auto rels = part_rels_text(package, part_name);
    if (!rels) return std::nullopt;
    auto target = find_target_by_type(rels->view(), type_fragment);
    if (!target) return std::nullopt;
    return std::string(last_segment(*target));
}

class Loader {
public:
    Loader(Package& package, LoadStats& stats) : package_(package), stats_(stats) {}

    CoreResult<PresentationModel> run() {
        auto presentation_text = presentation_xml(package_);
        if (!presentation_text) return std::unexpected(std::move(presentation_text.error()));
        PresentationPart presentation = scan_presentation(presentation_text->view());

        const MediaLengths lengths = media_lengths(package_);
        // Slides are independent of each other, so they are parsed in
        // parallel; the shared layouts, masters and themes come after.
        const std::vector<std::string> slide_parts = order_slides(package_, presentation);
        // A part listed several times is read once and shared by its positions.
        std::vector<std::string_view> distinct;
        std::vector<std::size_t> distinct_index(slide_parts.size());
        {
            std::map<std::string_view, std::size_t> first_seen;
            for (std::size_t i = 0; i < slide_parts.size(); ++i) {
                const auto [at, added] = first_seen.try_emplace(slide_parts[i], distinct.size());
                if (added) distinct.push_back(slide_parts[i]);
                distinct_index[i] = at->second;
            }
        }
        std::vector<std::optional<SlideRecord>> read(distinct.size());
        std::uint64_t slide_bytes = 0;
        for (const auto part : distinct) {
            if (const auto found = package_.find(part); found != package_.end()) slide_bytes += found->second.size();
        }
        auto loop = work_pool(slide_bytes).for_each_index(distinct.size(), [&](std::size_t i) {
            read[i] = read_slide(distinct[i], lengths);
            return true;
        });
        if (!loop) return std::unexpected(CoreError::xml("parse slides: " + loop.error().message));
        std::vector<std::shared_ptr<const SlideRecord>> shared(distinct.size());
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            if (!read[i]) continue;
            ++stats_.slides_parsed;
            SlideRecord& slide = *read[i];
            if (slide.layout_name) slide.master_name = master_of_layout(*slide.layout_name);
            shared[i] = std::make_shared<const SlideRecord>(std::move(slide));
        }
        for (const std::size_t index : distinct_index) {
            if (shared[index]) model_.slides.push_back(shared[index]);
        }
        if (model_.slides.empty()) return std::unexpected(CoreError::xml("no slides could be parsed"));

        for (const auto& slide : model_.slides) collect_render_sources(slide);
        model_.render_sources.table_styles = table_styles_text();

        model_.slide_size = presentation.slide_size;
        model_.default_text_style = std::move(presentation.default_text_style);
        GraphicPartNames graphic_names;
        for (const auto& slide : model_.slides) collect_graphic_part_names(slide.shapes, graphic_names);
        model_.graphic_parts = take_graphic_parts(package_, graphic_names);
        model_.media = take_media_map(package_);
        return std::move(model_);
    }

private:
    // Touches nothing but the package, which is not modified while slides
    // are read.
    std::optional<SlideRecord> read_slide(std::string_view part_name, const MediaLengths& lengths) const {
        const auto text = part_text(package_, part_name);
        if (!text) return std::nullopt;
        std::optional<Relationships> relationships;
        if (const auto rels = part_rels_text(package_, part_name)) relationships = parse_relationships(rels->view());

        ParsedPart parsed = parse_part(text->view(), relationships ? &*relationships : nullptr, lengths);
        if (relationships) name_diagram_drawings(parsed.shapes, *relationships);
        SlideRecord slide;
        slide.shapes = std::move(parsed.shapes);
        slide.hidden = parsed.hidden;
        slide.show_master_shapes = parsed.show_master_shapes;
        slide.color_map_override = std::move(parsed.color_map_override);
        slide.background = std::move(parsed.background);
        if (relationships) {
            if (auto layout = find_target_by_type(*relationships, "slideLayout")) {
                slide.layout_name = std::string(last_segment(*layout));
            }
            if (auto notes_part = find_target_by_type(*relationships, "notesSlide")) {
                if (const auto notes_text = part_text(package_, *notes_part)) {
                    NotesText notes = extract_notes(notes_text->view());
                    slide.notes = std::move(notes.text);
                    slide.notes_from_body = notes.from_body;
                }
            }
        }
        return slide;
    }

    // A diagram's data part names its drawing part by one of the slide's
    // relationship ids. Groups nest no deeper than the XML reader allows.
    void name_diagram_drawings(std::vector<Shape>& shapes, const Relationships& relationships) const {
        for (Shape& shape : shapes) {
            if (auto* group = std::get_if<GroupShape>(&shape.value)) {
                name_diagram_drawings(group->children, relationships);
                continue;
            }
            auto* frame = std::get_if<GraphicFrameShape>(&shape.value);
            if (frame == nullptr || !frame->diagram_part) continue;
            const auto data = part_text(package_, *frame->diagram_part);
            const auto id = data ? diagram_drawing_rel_id(data->view()) : std::nullopt;
            const auto found = id ? relationships.find(*id) : relationships.end();
            if (found != relationships.end()) frame->diagram_drawing_part = resolve_target(found->second.target);
        }
    }

    // Many slides share one layout: its relationships are read once.
    const std::optional<std::string>& master_of_layout(const std::string& layout_name) {
        auto found = layout_masters_.find(layout_name);
        if (found == layout_masters_.end()) {
            const std::string layout_part = std::string(kLayoutFolder) + layout_name;
            found = layout_masters_.emplace(layout_name, related_file_name(package_, layout_part, "slideMaster")).first;
        }
        return found->second;
    }

    // Copies out the layout, master and theme a slide is drawn with; they
    // are parsed when a slide is first drawn.
    void collect_render_sources(const SlideRecord& slide) {
        if (!slide.layout_name) return;
        RenderSources& sources = model_.render_sources;
        const std::string& layout_name = *slide.layout_name;
        if (!sources.layouts.contains(layout_name)) {
            const std::string part_name = std::string(kLayoutFolder) + layout_name;
            if (auto part = render_source(part_name)) {
                part->parent = master_of_layout(layout_name);
                sources.layouts.emplace(layout_name, std::move(*part));
            }
        }
        const auto layout = sources.layouts.find(layout_name);
        if (layout == sources.layouts.end() || !layout->second.parent) return;
        const std::string& master_name = *layout->second.parent;

        if (!sources.masters.contains(master_name)) {
            const std::string part_name = std::string(kMasterFolder) + master_name;
            if (auto part = render_source(part_name)) {
                part->parent = related_file_name(package_, part_name, "theme");
                sources.masters.emplace(master_name, std::move(*part));
            }
        }
        const auto master = sources.masters.find(master_name);
        if (master == sources.masters.end() || !master->second.parent) return;
        const std::string& theme_name = *master->second.parent;

        if (!sources.themes.contains(theme_name)) {
            if (auto part = render_source(std::string(kThemeFolder) + theme_name)) {
                sources.themes.emplace(theme_name, std::move(*part));
            }
        }
    }

    // The deck's table styles, copied out for parsing when a slide is drawn.
    std::optional<std::string> table_styles_text() const {
        std::optional<std::string> part_name;
        if (const auto rels = part_rels_text(package_, "ppt/presentation.xml")) {
            part_name = find_target_by_type(rels->view(), "tableStyles");
        }
        const auto text = part_text(package_, part_name.value_or("ppt/tableStyles.xml"));
        if (!text) return std::nullopt;
        return std::string(text->view());
    }

    // A layout, master or theme part with its relationships, copied out of
    // the package.
    std::optional<RenderSources::Part> render_source(const std::string& part_name) const {
        const auto text = part_text(package_, part_name);
        if (!text) return std::nullopt;
        RenderSources::Part part{std::string(text->view()), std::nullopt, std::nullopt};
        if (const auto rels = part_rels_text(package_, part_name)) part.rels = std::string(rels->view());
        return part;
    }

    Package& package_;
    LoadStats& stats_;
    PresentationModel model_;
    std::map<std::string, std::optional<std::string>, std::less<>> layout_masters_;
};

}  // namespace

CoreResult<PresentationModel> load_presentation(std::string_view package_bytes, LoadStats* stats) {
    auto package = open_package(package_bytes);
    if (!package) return std::unexpected(std::move(package.error()));
    LoadStats local_stats;
    return Loader(*package, stats != nullptr ? *stats : local_stats).run();
}

CoreResult<PresentationModel> load_presentation(std::string_view package_bytes) {
    return load_presentation(package_bytes, nullptr);
}

}  // namespace deckforge
