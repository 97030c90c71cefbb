// Document assembly: a fixed skeleton (catalog and empty page tree) opened
// with the reader, extended through the change-set with fonts, opacity
// states, images and pages, then saved whole.
#include <cmath>
#include <memory>
#include <set>

#include "emit/glyph_readings.hpp"
#include "emit/opacity.hpp"
#include "emit/paint_objects.hpp"
#include "emit/pdf_names.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

using pdf::Array;
using pdf::Dictionary;
using pdf::Object;
using pdf::Reference;

// A4 width in points, for page sizes that make no sense.
constexpr double fallback_page_size = 595.32;

// A minimal file with a catalog as object 1 and an empty page tree as object 2. The xref offsets
// are byte counts into this text: the two header lines take 15 bytes, object 1 takes 49 (15 + 49 =
// 64) and object 2 takes 52 (64 + 52 = 116, the startxref value). Any edit to the text must
// recompute them.
constexpr std::string_view skeleton =
    "%PDF-1.7\n"
    "%\xE2\xE3\xCF\xD3\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
    "xref\n0 3\n"
    "0000000000 65535 f \n"
    "0000000015 00000 n \n"
    "0000000064 00000 n \n"
    "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n116\n%%EOF";

// NaN, infinities, zero and negative values all become the fallback; 0.0 gives 595.32.
double page_dimension(double value) { return std::isfinite(value) && value > 0.0 ? value : fallback_page_size; }

// What one content stream (a page's or a form's) names in its resources.
struct PageUsage {
    // Ordered sets, so resource entries and object numbering come out in the same order on every
    // run for the same input. Fonts, images and forms are indices into the document's lists; the
    // paint sets hold recipe keys.
    std::set<std::uint32_t> fonts;
    std::set<std::uint32_t> images;
    std::set<std::uint32_t> forms;
    std::set<OpacityKey> opacity;
    std::set<std::string> shadings;
    std::set<std::string> masks;
    std::set<std::string> patterns;
    std::set<std::string> stroke_masks;
};

// Every paint resource of the document by its key, in key order.
struct PaintRecipes {
    std::map<std::string, ShadingRecipe> shadings;
    std::map<std::string, MaskRecipe> masks;
    std::map<std::string, PatternRecipe> patterns;
    std::map<std::string, StrokeMaskRecipe> stroke_masks;
};

// Filled for every page, then for the forms the pages show, before any object is written.
struct Usage {
    std::vector<PageUsage> pages;
    std::vector<PageUsage> forms;
    PaintRecipes paints;
    // Glyphs are gathered from every page and shown form, so each font's subset holds all of them.
    std::vector<FontUse> font_uses;  // per font
    // A font that no walked content draws is never embedded.
    std::vector<bool> font_used;
};

// Fills Usage by walking draw items. The resources it records must match the names
// emit_page_content writes for the same page height.
class UsageWalker {
public:
    UsageWalker(Usage& usage, std::span<const UsedFont> fonts, std::size_t image_count, std::size_t form_count)
        : usage_(usage), fonts_(fonts), image_count_(image_count), form_count_(form_count) {}

    // `in_form`: forms inside forms are not drawn, so they use nothing.
    void walk(const std::vector<DrawItem>& items, PageUsage& page, double page_height, bool in_form = false) {
        // Items whose font, image or form index is out of range are skipped and add no resource.
        for (const auto& item : items) {
            if (const auto* text = std::get_if<draw::Text>(&item.value)) {
                if (text->font >= fonts_.size()) continue;
                page.fonts.insert(text->font);
                usage_.font_used[text->font] = true;
                record_glyphs(*text, fonts_[text->font], usage_.font_uses[text->font]);
                // Opaque pairs need no graphics state, so only translucent pairs are recorded.
                if (const auto pair = opacity_pair(*text); !is_opaque(pair)) page.opacity.insert(opacity_key(pair));
                if (text->paint) record(text_paint_use(*text->paint, page_height), page);
            } else if (const auto* image = std::get_if<draw::Image>(&item.value)) {
                if (image->image >= image_count_) continue;
                page.images.insert(image->image);
                if (const auto pair = opacity_pair(*image); !is_opaque(pair)) page.opacity.insert(opacity_key(pair));
            } else if (const auto* path = std::get_if<draw::Path>(&item.value)) {
                if (path->fill) paint(*path, page, page_height);
                // A masked stroke records its own opacities. The combined pair is used only for a
                // path without one, and only if the path fills or strokes.
                if (!masked_stroke(*path, page, page_height)) {
                    const auto pair = opacity_pair(*path);
                    if ((path->fill || path->stroke) && !is_opaque(pair)) page.opacity.insert(opacity_key(pair));
                }
            } else if (const auto* group = std::get_if<draw::Group>(&item.value)) {
                // A group's children count toward the same page usage.
                walk(group->children, page, page_height, in_form);
            } else if (const auto* form = std::get_if<draw::Form>(&item.value)) {
                // Forms inside forms are not drawn, so a form's usage never names another form.
                if (!in_form && form->form < form_count_) page.forms.insert(form->form);
            }
        }
    }

private:
    // The resources are those the content writer names for the same page
    // height.
    void paint(const draw::Path& path, PageUsage& page, double page_height) {
        record(paint_use(*path.fill, path.segments, page_height), page);
    }
    // try_emplace keeps the first recipe for a key, so every page that names that key shares one
    // object.
    void record(const std::optional<PaintUse>& use, PageUsage& page) {
        if (!use) return;
        PaintRecipes& recipes = usage_.paints;
        if (use->shading) {
            const std::string key = use->shading->key();
            page.shadings.insert(key);
            recipes.shadings.try_emplace(key, *use->shading);
        }
        if (use->mask) {
            const std::string key = use->mask->key();
            page.masks.insert(key);
            recipes.masks.try_emplace(key, *use->mask);
        }
        if (use->pattern) {
            const std::string key = use->pattern->key();
            page.patterns.insert(key);
            recipes.patterns.try_emplace(key, *use->pattern);
        }
    }

    // A stroke drawn through a mask, after its path's fill drawn alone.
    bool masked_stroke(const draw::Path& path, PageUsage& page, double page_height) {
        // The fill's opacity is paired with a stroke alpha of 1.0 because the fill is drawn alone.
        // The stroke's shading, if any, is recorded with no mask or pattern.
        const auto use = stroke_use(path, page_height);
        if (!use) return false;
        const auto add_opacity = [&](const OpacityPair& pair) {
            if (!is_opaque(pair)) page.opacity.insert(opacity_key(pair));
        };
        if (path.fill) add_opacity({clamp_opacity(path.fill->opacity), 1.0});
        add_opacity(masked_stroke_pair(*path.stroke));
        const std::string key = use->mask.key();
        page.stroke_masks.insert(key);
        usage_.paints.stroke_masks.try_emplace(key, use->mask);
        if (use->shading) record(PaintUse{use->shading, std::nullopt, std::nullopt, use->place}, page);
        return true;
    }

    Usage& usage_;
    std::span<const UsedFont> fonts_;
    std::size_t image_count_;
    std::size_t form_count_;
};

// Removes the Form items of a form's own items, which it cannot show.
std::vector<DrawItem> without_forms(std::vector<DrawItem> items) {
    // Takes the items by value and recurses into groups, so nested forms are removed at any depth.
    std::erase_if(items, [](const DrawItem& item) { return std::holds_alternative<draw::Form>(item.value); });
    for (DrawItem& item : items) {
        if (auto* group = std::get_if<draw::Group>(&item.value)) group->children = without_forms(std::move(group->children));
    }
    return items;
}

Dictionary image_dict(const image::ImageRecord& record) {
    Dictionary dict;
    dict.set("Type", pdf_name("XObject"));
    dict.set("Subtype", pdf_name("Image"));
    // Uses 8 bits per component; width and height come from the record.
    dict.set("BitsPerComponent", std::int64_t{8});
    dict.set("Width", static_cast<std::int64_t>(record.width));
    dict.set("Height", static_cast<std::int64_t>(record.height));
    return dict;
}

// `soft_mask`: the image of the record's alpha plane, when it has one.
Object image_object(const image::ImageRecord& record, std::optional<Reference> soft_mask) {
    Dictionary dict = image_dict(record);
    // Kind 1 records hold raw samples that are Flate-compressed here; colour 0 means RGB and any
    // other value means gray. Every other kind passes record.data through as DCT data, where
    // colour 4 means CMYK, 1 means gray and anything else RGB.
    if (record.kind == 1) {
        dict.set("ColorSpace", pdf_name(record.colour == 0 ? "DeviceRGB" : "DeviceGray"));
        dict.set("Filter", pdf_name("FlateDecode"));
        if (soft_mask) dict.set("SMask", *soft_mask);
        return pdf::Stream{std::move(dict), pdf::flate_encode(record.data)};
    }
    if (record.colour == 4) {
        dict.set("ColorSpace", pdf_name("DeviceCMYK"));
        // CMYK JPEGs from common producers store inverted samples.
        Array decode;
        // Builds Decode [1 0 1 0 1 0 1 0], which maps each of the four components from 1 down to 0
        // and so inverts them.
        for (int i = 0; i < 4; ++i) {
            decode.emplace_back(std::int64_t{1});
            decode.emplace_back(std::int64_t{0});
        }
        dict.set("Decode", std::move(decode));
    } else {
        dict.set("ColorSpace", pdf_name(record.colour == 1 ? "DeviceGray" : "DeviceRGB"));
    }
    dict.set("Filter", pdf_name("DCTDecode"));
    return pdf::Stream{std::move(dict), record.data};
}

// Names are the prefix plus the index, e.g. F3 for font 3. std::map::at throws if an index has no
// reference, so every recorded index must have been written first.
void add_named_references(Dictionary& dict, std::string_view prefix, const std::set<std::uint32_t>& indices,
                          const std::map<std::uint32_t, Reference>& references) {
    for (const auto index : indices) dict.set(std::string(prefix) + std::to_string(index), references.at(index));
}

Dictionary named_references(std::string_view prefix, const std::set<std::uint32_t>& indices,
                            const std::map<std::uint32_t, Reference>& references) {
    Dictionary dict;
    add_named_references(dict, prefix, indices, references);
    return dict;
}

// The references a content stream's resources hold, by kind.
struct ResourceRefs {
    std::map<std::uint32_t, Reference> fonts;
    std::map<std::uint32_t, Reference> images;
    std::map<std::uint32_t, Reference> forms;
    std::map<std::uint32_t, Reference> states;
    const OpacityStates* state_numbers = nullptr;
    // Paint resources by key: their numbers and references.
    PaintNumbers paint_numbers;
    std::map<std::string, Reference> shadings;
    std::map<std::string, Reference> masks;
    std::map<std::string, Reference> patterns;
    std::map<std::string, Reference> stroke_masks;
};

// The name uses the resource's number, not its key: a mask whose number is 2 becomes SM2.
void add_keyed(Dictionary& dict, std::string_view prefix, const std::set<std::string>& keys,
               const std::map<std::string, std::uint32_t>& numbers, const std::map<std::string, Reference>& references) {
    for (const auto& key : keys) dict.set(std::string(prefix) + std::to_string(numbers.at(key)), references.at(key));
}

Dictionary keyed(std::string_view prefix, const std::set<std::string>& keys,
                 const std::map<std::string, std::uint32_t>& numbers, const std::map<std::string, Reference>& references) {
    Dictionary dict;
    add_keyed(dict, prefix, keys, numbers, references);
    return dict;
}

// Images (Im) and forms (Fm) share the XObject dictionary. Opacity states (GS), masks (SM) and
// stroke masks (SK) share ExtGState, and opacity keys become their state numbers before naming.
Dictionary resources_of(const PageUsage& used, const ResourceRefs& refs) {
    Dictionary resources;
    if (!used.fonts.empty()) resources.set("Font", named_references("F", used.fonts, refs.fonts));
    if (!used.images.empty() || !used.forms.empty()) {
        Dictionary objects = named_references("Im", used.images, refs.images);
        add_named_references(objects, "Fm", used.forms, refs.forms);
        resources.set("XObject", std::move(objects));
    }
    if (!used.opacity.empty() || !used.masks.empty() || !used.stroke_masks.empty()) {
        std::set<std::uint32_t> numbers;
        for (const auto& key : used.opacity) numbers.insert(refs.state_numbers->at(key));
        Dictionary states = named_references("GS", numbers, refs.states);
        add_keyed(states, "SM", used.masks, refs.paint_numbers.masks, refs.masks);
        add_keyed(states, "SK", used.stroke_masks, refs.paint_numbers.stroke_masks, refs.stroke_masks);
        resources.set("ExtGState", std::move(states));
    }
    if (!used.shadings.empty()) {
        resources.set("Shading", keyed("Sh", used.shadings, refs.paint_numbers.shadings, refs.shadings));
    }
    if (!used.patterns.empty()) {
        resources.set("Pattern", keyed("P", used.patterns, refs.paint_numbers.patterns, refs.patterns));
    }
    return resources;
}

// Writes each recipe of one kind through `write`, numbering them in key
// order and keeping their references.
template <class Recipe, class Write>
pdf::Result<void> add_each(const std::map<std::string, Recipe>& recipes, Write write,
                           std::map<std::string, std::uint32_t>& numbers, std::map<std::string, Reference>& refs) {
    for (const auto& [key, recipe] : recipes) {
        const auto ref = write(recipe);
        // Stops at the first failed write, leaving the later recipes unwritten.
        if (!ref) return std::unexpected(ref.error());
        // The number is the count already written, so keys "a" and "b" get 0 and 1 in map order.
        numbers.emplace(key, static_cast<std::uint32_t>(refs.size()));
        refs.emplace(key, *ref);
    }
    return {};
}

// Writes every paint resource once, numbered in key order.
pdf::Result<void> add_paints(pdf::Document& document, const PaintRecipes& recipes, ResourceRefs& refs) {
    // Writes shadings, then masks, stroke masks and patterns, numbering each kind from 0 on its
    // own. The first error ends the chain.
    PaintObjects objects(document);
    PaintNumbers& numbers = refs.paint_numbers;
    auto made = add_each(
        recipes.shadings, [&](const ShadingRecipe& r) { return objects.shading(r); }, numbers.shadings, refs.shadings);
    if (made) {
        made = add_each(
            recipes.masks, [&](const MaskRecipe& r) { return objects.mask_state(r); }, numbers.masks, refs.masks);
    }
    if (made) {
        made = add_each(
            recipes.stroke_masks, [&](const StrokeMaskRecipe& r) { return objects.stroke_mask_state(r); },
            numbers.stroke_masks, refs.stroke_masks);
    }
    if (made) {
        made = add_each(
            recipes.patterns, [&](const PatternRecipe& r) { return objects.pattern(r); }, numbers.patterns,
            refs.patterns);
    }
    return made;
}

pdf::Result<std::string> assemble(const std::vector<DrawPage>& pages, std::span<const UsedFont> fonts,
                                  std::span<const image::ImageRecord> images, std::span<const SharedForm> forms,
                                  ExportTimings& spent) {
    Usage usage;
    // Sized up front so the walker can index by page, form and font.
    usage.pages.resize(pages.size());
    usage.forms.resize(forms.size());
    usage.font_uses.resize(fonts.size());
    usage.font_used.assign(fonts.size(), false);
    UsageWalker walker(usage, fonts, images.size(), forms.size());
    // Each page is walked with its sanitised height, the same height its content is written with
    // later.
    for (std::size_t i = 0; i < pages.size(); ++i) walker.walk(pages[i].items, usage.pages[i], page_dimension(pages[i].height));
    // A form no page shows is left out, so only the shown ones count.
    std::set<std::uint32_t> shown_forms;
    for (const auto& page : usage.pages) shown_forms.insert(page.forms.begin(), page.forms.end());
    // Forms are walked only after all pages, because only then is it known which forms some page
    // shows. Each form uses its own page height.
    for (const auto index : shown_forms) {
        walker.walk(forms[index].items, usage.forms[index], page_dimension(forms[index].page_height), true);
    }

    // Every later object is added to this skeleton, and object 2 is replaced at the end.
    auto document = pdf::Document::open(std::make_shared<const std::string>(skeleton), true);
    if (!document) return std::unexpected(document.error());

    std::map<std::uint32_t, Reference> font_refs;
    {
        // Font embedding is timed as subsetting; unused fonts are skipped.
        PhaseTimer timer(spent.subsetting);
        for (std::uint32_t i = 0; i < fonts.size(); ++i) {
            if (!usage.font_used[i]) continue;
            const auto ref = embed_font(fonts[i], *document, usage.font_uses[i]);
            if (!ref) return std::unexpected(ref.error());
            font_refs.emplace(i, *ref);
        }
    }

    // Opacity states are shared by pages and forms and numbered in key order across the union.
    std::set<OpacityKey> all_pairs;
    for (const auto& page : usage.pages) all_pairs.insert(page.opacity.begin(), page.opacity.end());
    for (const auto& form : usage.forms) all_pairs.insert(form.opacity.begin(), form.opacity.end());
    OpacityStates state_numbers;
    std::map<std::uint32_t, Reference> state_refs;
    for (const auto& key : all_pairs) {
        const auto n = static_cast<std::uint32_t>(state_numbers.size());
        Dictionary state;
        state.set("Type", pdf_name("ExtGState"));
        // The key holds the alphas as bit patterns, which are turned back into doubles: first is
        // the fill alpha (ca), second the stroke alpha (CA).
        state.set("ca", std::bit_cast<double>(key.first));
        state.set("CA", std::bit_cast<double>(key.second));
        const auto ref = document->add_object(std::move(state));
        if (!ref) return std::unexpected(ref.error());
        state_numbers.emplace(key, n);
        state_refs.emplace(n, *ref);
    }

    std::set<std::uint32_t> all_images;
    for (const auto& page : usage.pages) all_images.insert(page.images.begin(), page.images.end());
    for (const auto& form : usage.forms) all_images.insert(form.images.begin(), form.images.end());
    std::map<std::uint32_t, Reference> image_refs;
    {
        PhaseTimer timer(spent.images);
        for (const auto index : all_images) {
            const image::ImageRecord& record = images[index];
            std::optional<Reference> soft_mask;
            // A soft mask is made only for kind 1 records that have an alpha plane. It is a gray
            // Flate image of the same size, written first so the image can refer to it.
            if (record.kind == 1 && !record.alpha.empty()) {
                Dictionary mask = image_dict(record);
                mask.set("ColorSpace", pdf_name("DeviceGray"));
                mask.set("Filter", pdf_name("FlateDecode"));
                const auto mask_ref = document->add_object(pdf::Stream{std::move(mask), pdf::flate_encode(record.alpha)});
                if (!mask_ref) return std::unexpected(mask_ref.error());
                soft_mask = *mask_ref;
            }
            const auto ref = document->add_object(image_object(record, soft_mask));
            if (!ref) return std::unexpected(ref.error());
            image_refs.emplace(index, *ref);
        }
    }

    // The forms map starts empty and is filled below; the fields follow ResourceRefs' declaration
    // order.
    ResourceRefs refs{std::move(font_refs), std::move(image_refs), {}, std::move(state_refs), &state_numbers, {}, {}, {}, {}, {}};
    if (auto made = add_paints(*document, usage.paints, refs); !made) return std::unexpected(made.error());
    // Forms are written before pages because page resources refer to them through refs.forms. Form
    // resources need no form references, since nested forms were never recorded.
    for (const auto index : shown_forms) {
        const SharedForm& form = forms[index];
        const double height = page_dimension(form.page_height);
        Dictionary dict;
        dict.set("Type", pdf_name("XObject"));
        dict.set("Subtype", pdf_name("Form"));
        // The form draws in page space, so the page's box bounds it.
        dict.set("BBox", Array{Object(0.0), Object(0.0), Object(page_dimension(form.page_width)), Object(height)});
        dict.set("Resources", resources_of(usage.forms[index], refs));
        const auto ref = document->add_object(
            pdf::Stream{std::move(dict), emit_page_content(without_forms(form.items), height, fonts, state_numbers,
                                                           refs.paint_numbers, usage.font_uses)});
        if (!ref) return std::unexpected(ref.error());
        refs.forms.emplace(index, *ref);
    }

    // Collects the page references in input order.
    Array kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const DrawPage& page = pages[i];
        const double width = page_dimension(page.width);
        const double height = page_dimension(page.height);
        // The content is written with the same state and paint numbers used to name the resources,
        // so the names in the stream resolve.
        const auto content = document->add_object(
            pdf::Stream{Dictionary{}, emit_page_content(page.items, height, fonts, state_numbers, refs.paint_numbers, usage.font_uses)});
        if (!content) return std::unexpected(content.error());

        Dictionary resources = resources_of(usage.pages[i], refs);
        Dictionary page_dict;
        page_dict.set("Type", pdf_name("Page"));
        // Object 2 is the skeleton's page tree, which is replaced below.
        page_dict.set("Parent", Reference{2, 0});
        page_dict.set("MediaBox", Array{Object(0.0), Object(0.0), Object(width), Object(height)});
        page_dict.set("Contents", *content);
        page_dict.set("Resources", std::move(resources));
        const auto page_ref = document->add_object(std::move(page_dict));
        if (!page_ref) return std::unexpected(page_ref.error());
        kids.emplace_back(*page_ref);
    }

    Dictionary tree;
    tree.set("Type", pdf_name("Pages"));
    tree.set("Count", static_cast<std::int64_t>(pages.size()));
    tree.set("Kids", std::move(kids));
    // Replaces the skeleton's empty tree with the real kids and count.
    if (auto replaced = document->set_object(2, 0, std::move(tree)); !replaced) return std::unexpected(replaced.error());
    return document->save(pdf::SaveOptions{});
}

}  // namespace

pdf::Result<std::string> emit_pdf(const std::vector<DrawPage>& pages, std::span<const UsedFont> fonts,
                                  std::span<const image::ImageRecord> images, ExportTimings* timings,
                                  std::span<const SharedForm> forms) {
    // When no timings are given, the phases are added to this local and discarded.
    ExportTimings unused;
    ExportTimings& spent = timings != nullptr ? *timings : unused;
    // assemble adds to subsetting and images itself, so their growth during this call is taken out
    // of the total. Example: they sum 0.7 before and 2.1 after, and the total is 3.0, so save
    // gains 3.0 - 1.4 = 1.6. This holds on failure too.
    const double nested_before = spent.subsetting + spent.images;
    double total = 0.0;
    auto result = [&] {
        PhaseTimer timer(total);
        return assemble(pages, fonts, images, forms, spent);
    }();
    // Whatever was not subsetting or image encoding went to content streams and saving.
    spent.save += total - (spent.subsetting + spent.images - nested_before);
    return result;
}

}  // namespace deckforge::typeset
