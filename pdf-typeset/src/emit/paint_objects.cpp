/*
 * Builds the PDF objects behind gradient and hatched fills and adds each to the document at most
 * once per recipe key, keeping the references in one map per kind. A shading asks for its
 * stitching function first, and that function is memoised by its own key, so shadings that share
 * colour stops share one function. A mask state asks for its shading, paints it through a small
 * content stream into a transparency-group form, and wraps that form in a luminosity soft mask
 * inside an ExtGState. A stroke mask state does the same with content the caller supplies. A
 * pattern is an 8 by 8 tiling cell scaled to the hatch's size.
 */
#include "emit/paint_objects.hpp"

#include "emit/pdf_names.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

using pdf::Array;
using pdf::Dictionary;
using pdf::Object;
using pdf::Reference;

// Every value stays a real number here, so colour components are written exactly as given rather
// than through number().
Array numbers(const std::vector<double>& values) {
    Array out;
    for (const double value : values) out.emplace_back(value);
    return out;
}

// Integers go out as integers, so "1" and not "1.0" in every dictionary.
Object number(double value) {
    // A round trip through int64 keeps only whole values. For example, 8.0 comes back as 8 and is
    // written as an integer, while 0.5 truncates to 0, fails the comparison and stays real.
    if (value == static_cast<double>(static_cast<std::int64_t>(value))) return static_cast<std::int64_t>(value);
    return value;
}

// Shared [0 1] domain, written with integers.
Array unit_interval() { return Array{Object(std::int64_t{0}), Object(std::int64_t{1})}; }

// Returns the memoised reference of `key`, making it with `make` the first time.
template <class Make>
pdf::Result<Reference> once(std::map<std::string, Reference>& made, const std::string& key, Make make) {
    // On a hit the stored reference is returned and `make` is not called, so nothing new is added
    // to the document.
    if (const auto found = made.find(key); found != made.end()) return found->second;
    auto ref = make();
    // A failed result is passed on without being stored, so a later call with the same key tries
    // again.
    if (!ref) return ref;
    made.emplace(key, *ref);
    return ref;
}

}  // namespace

// Each segment i becomes a linear (N 1) exponential function from from[i] to to[i]. `to` is
// indexed by from's positions, so it must be at least as long. The type 3 function splits [0 1] at
// `bounds`. For example, with two segments and bounds {0.5}, t = 0.25 lands in segment 0.
pdf::Result<Reference> PaintObjects::function(const ShadingRecipe& recipe) {
    return once(functions_, recipe.function_key(), [&]() -> pdf::Result<Reference> {
        Array pieces;
        for (std::size_t i = 0; i < recipe.from.size(); ++i) {
            Dictionary ramp;
            ramp.set("FunctionType", std::int64_t{2});
            ramp.set("Domain", unit_interval());
            ramp.set("C0", numbers(recipe.from[i]));
            ramp.set("C1", numbers(recipe.to[i]));
            ramp.set("N", std::int64_t{1});
            pieces.emplace_back(std::move(ramp));
        }
        // An Encode pair of 0 1 per segment maps each subdomain back onto the full [0 1] of its
        // piece. With bounds {0.5}, t = 0.25 becomes 0.5 inside piece 0.
        Array encode;
        for (std::size_t i = 0; i < recipe.from.size(); ++i) {
            encode.emplace_back(std::int64_t{0});
            encode.emplace_back(std::int64_t{1});
        }
        Dictionary stitched;
        stitched.set("FunctionType", std::int64_t{3});
        stitched.set("Domain", unit_interval());
        stitched.set("Functions", std::move(pieces));
        Array bounds;
        for (const double bound : recipe.bounds) bounds.emplace_back(number(bound));
        stitched.set("Bounds", std::move(bounds));
        stitched.set("Encode", std::move(encode));
        return document_.add_object(std::move(stitched));
    });
}

// Type 2 is axial and type 3 is radial. The geometry is always a unit shape, and its placement on
// the page comes from the cm operator in the content that paints it, as in mask_state.
pdf::Result<Reference> PaintObjects::shading(const ShadingRecipe& recipe) {
    return once(shadings_, recipe.key(), [&]() -> pdf::Result<Reference> {
        // The function is memoised under its own key, so this may return a reference made for an
        // earlier shading.
        const auto function_ref = function(recipe);
        if (!function_ref) return function_ref;
        Dictionary dict;
        const bool axial = recipe.kind == ShadingKind::Axial;
        dict.set("ShadingType", std::int64_t{axial ? 2 : 3});
        dict.set("ColorSpace", pdf_name(recipe.grey ? "DeviceGray" : "DeviceRGB"));
        // The unit axis or the unit circle about a point at the origin.
        const auto coords = [](std::initializer_list<std::int64_t> values) {
            Array out;
            for (const auto value : values) out.emplace_back(value);
            return out;
        };
        dict.set("Coords", axial ? coords({0, 0, 1, 0}) : coords({0, 0, 0, 0, 0, 1}));
        dict.set("Function", *function_ref);
        // Both ends are extended, so the end colours continue past the axis or circle instead of
        // leaving the area unpainted.
        dict.set("Extend", Array{Object(true), Object(true)});
        return document_.add_object(std::move(dict));
    });
}

// This method is not memoised itself; each caller wraps it in once(). The form is a DeviceGray
// transparency group, which a luminosity soft mask needs as its G entry. If adding the form fails,
// no state object is written.
pdf::Result<Reference> PaintObjects::luminosity_state(const std::array<double, 4>& bbox, Dictionary resources,
                                                      std::string content) {
    Dictionary group;
    group.set("S", pdf_name("Transparency"));
    group.set("CS", pdf_name("DeviceGray"));
    Dictionary form;
    form.set("Type", pdf_name("XObject"));
    form.set("Subtype", pdf_name("Form"));
    Array box;
    for (const double value : bbox) box.emplace_back(number(value));
    form.set("BBox", std::move(box));
    form.set("Group", std::move(group));
    form.set("Resources", std::move(resources));
    const auto form_ref = document_.add_object(pdf::Stream{std::move(form), std::move(content)});
    if (!form_ref) return form_ref;
    Dictionary mask;
    mask.set("Type", pdf_name("Mask"));
    mask.set("S", pdf_name("Luminosity"));
    mask.set("G", *form_ref);
    Dictionary state;
    state.set("Type", pdf_name("ExtGState"));
    state.set("SMask", std::move(mask));
    return document_.add_object(std::move(state));
}

// The content stream is the recipe's `place` values followed by cm, then Sh0 is painted. With six
// values {200 0 0 100 50 40}, the unit axis of an axial ramp runs from (50, 40) to (250, 40) in
// the form's space.
pdf::Result<Reference> PaintObjects::mask_state(const MaskRecipe& recipe) {
    return once(masks_, recipe.key(), [&]() -> pdf::Result<Reference> {
        const auto ramp = shading(recipe.shading);
        if (!ramp) return ramp;
        Dictionary shadings;
        shadings.set("Sh0", *ramp);
        Dictionary resources;
        resources.set("Shading", std::move(shadings));
        std::string content;
        for (const double value : recipe.place) {
            append_number(content, value);
            content += ' ';
        }
        content += "cm\n/Sh0 sh\n";
        return luminosity_state(recipe.bbox, std::move(resources), std::move(content));
    });
}

// Empty resources are given, so the supplied content must not name any resource.
pdf::Result<Reference> PaintObjects::stroke_mask_state(const StrokeMaskRecipe& recipe) {
    return once(stroke_masks_, recipe.key(),
                [&]() { return luminosity_state(recipe.bbox, Dictionary{}, recipe.content); });
}

// The pattern is a coloured pattern (PaintType 1) with constant spacing (TilingType 1) and an
// 8-unit cell. Matrix scales each unit by pixel = cell / 8, flips y, and moves the origin to
// page_height. For example, a cell of 4 gives a pixel of 0.5, so one tile covers 4 by 4 page
// units, and its rows run downward from the top edge.
pdf::Result<Reference> PaintObjects::pattern(const PatternRecipe& recipe) {
    return once(patterns_, recipe.key(), [&]() -> pdf::Result<Reference> {
        const double pixel = recipe.hatch.cell / 8.0;
        Dictionary dict;
        dict.set("Type", pdf_name("Pattern"));
        dict.set("PatternType", std::int64_t{1});
        dict.set("PaintType", std::int64_t{1});
        dict.set("TilingType", std::int64_t{1});
        dict.set("BBox", Array{Object(std::int64_t{0}), Object(std::int64_t{0}), Object(std::int64_t{8}),
                               Object(std::int64_t{8})});
        dict.set("XStep", std::int64_t{8});
        dict.set("YStep", std::int64_t{8});
        // Cell rows run down from the page's top edge.
        dict.set("Matrix", Array{number(pixel), Object(std::int64_t{0}), Object(std::int64_t{0}), number(-pixel),
                                 Object(std::int64_t{0}), number(recipe.page_height)});
        dict.set("Resources", Dictionary{});
        return document_.add_object(pdf::Stream{std::move(dict), pattern_cell_content(recipe.hatch)});
    });
}

}  // namespace deckforge::typeset
