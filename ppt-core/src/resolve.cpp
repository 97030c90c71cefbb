// Colour arithmetic works in doubles on 0..1 channels and clamps after every
// step, so no modifier value, however wild, can produce NaN or wrap a byte.
#include "ppt-core/resolve.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "drawing_values.hpp"

namespace deckforge {

namespace {

// Channels run from 0 to 1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

struct Hsl {
    double h = 0;  // 0..1, a full turn
    double s = 0;
    double l = 0;
};

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Converts RGB to HSL in the usual way. Grey input (max == min) leaves h and s at 0. Example:
// (1,0,0) gives l 0.5, d 1, s 1, h 0. (0,1,0) gives h (0-0)/1+2 = 2, so 2/6 = 1/3.
Hsl to_hsl(const Rgb& c) {
    const double max = std::max({c.r, c.g, c.b});
    const double min = std::min({c.r, c.g, c.b});
    Hsl hsl;
    hsl.l = (max + min) / 2;
    if (max == min) return hsl;
    const double d = max - min;
    hsl.s = hsl.l <= 0.5 ? d / (max + min) : d / (2 - max - min);
    double h = 0;
    if (max == c.r) {
        // fmod keeps the sign of a negative quotient, which is why the next line wraps it.
        // Example: magenta (1,0,1) gives -1, which wraps to 5, so h is 5/6.
        h = std::fmod((c.g - c.b) / d, 6.0);
        if (h < 0) h += 6;
    } else if (max == c.g) {
        h = (c.b - c.r) / d + 2;
    } else {
        h = (c.r - c.g) / d + 4;
    }
    hsl.h = h / 6;
    return hsl;
}

double hue_channel(double p, double q, double t) {
    // Callers pass h±1/3 with h in 0..1, so a single wrap brings t back into 0..1.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Example: h 0, s 1, l 0.5 takes the second branch, so q = 0.5+1-0.5 = 1 and p = 0. Red gets t
// 1/3, which yields q = 1. Green gets t 0, which yields 0. Blue gets t -1/3, wrapped to 2/3, which
// yields p = 0. The result is (1,0,0).
Rgb to_rgb(const Hsl& hsl) {
    if (hsl.s == 0) return {hsl.l, hsl.l, hsl.l};
    const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const double p = 2 * hsl.l - q;
    return {clamp01(hue_channel(p, q, hsl.h + 1.0 / 3)), clamp01(hue_channel(p, q, hsl.h)),
            clamp01(hue_channel(p, q, hsl.h - 1.0 / 3))};
}

// Decodes the sRGB transfer curve to linear light. from_linear below is its inverse.
double to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// Negative light stays on the linear segment, so pow never sees it.
double from_linear(double lin) {
    return clamp01(lin <= 0.0031308 ? 12.92 * lin : 1.055 * std::pow(lin, 1 / 2.4) - 0.055);
}

template <class Change>
Rgb change_linear(const Rgb& c, Change change) {
    return {from_linear(change(to_linear(c.r))), from_linear(change(to_linear(c.g))),
            from_linear(change(to_linear(c.b)))};
}

std::uint8_t to_byte(double c) {
    // Rounds half up, so 0.5 gives floor(127.5+0.5) = 128.
    const double scaled = std::floor(c * 255 + 0.5);
    if (!(scaled > 0)) return 0;  // also catches NaN
    if (scaled >= 255) return 255;
    return static_cast<std::uint8_t>(scaled);
}

std::optional<std::size_t> scheme_slot(std::string_view slot) {
    static constexpr std::string_view kSlots[] = {"dk1",     "lt1",     "dk2",     "lt2",   "accent1",  "accent2",
                                                  "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};
    // The position in kSlots is the index base_color reads from the theme's colour_scheme, so the
    // order matters.
    for (std::size_t i = 0; i < std::size(kSlots); ++i) {
        if (slot == kSlots[i]) return i;
    }
    return std::nullopt;
}

// The colour map's entry for one of its twelve names; other names are slot
// names already.
std::string_view map_scheme_name(std::string_view name, const ColorMap& map) {
    // The result goes on to scheme_slot, so a map entry that names no slot ends up as the default
    // colour.
    if (name == "bg1") return map.bg1;
    if (name == "tx1") return map.tx1;
    if (name == "bg2") return map.bg2;
    if (name == "tx2") return map.tx2;
    if (name == "accent1") return map.accent1;
    if (name == "accent2") return map.accent2;
    if (name == "accent3") return map.accent3;
    if (name == "accent4") return map.accent4;
    if (name == "accent5") return map.accent5;
    if (name == "accent6") return map.accent6;
    if (name == "hlink") return map.hlink;
    if (name == "folHlink") return map.fol_hlink;
    return name;
}

RgbColor base_color(const Color& color, const ColorMap& map, const Theme* theme,
                    const std::optional<ResolvedColor>& placeholder) {
    // A colour is either literal RGB or a scheme name. An unknown name, a missing theme or a
    // missing phClr source all give the default RgbColor.
    if (const auto* rgb = std::get_if<RgbColor>(&color.value)) return *rgb;
    const std::string_view name = std::get<std::string>(color.value);
    // phClr takes the colour handed down by a style reference.
    if (name == "phClr") {
        if (!placeholder) return {};
        return {placeholder->r, placeholder->g, placeholder->b};
    }
    if (theme == nullptr) return {};
    const auto slot = scheme_slot(map_scheme_name(name, map));
    if (!slot) return {};
    return theme->color_scheme[*slot];
}

// 1/1000 percent edge offsets to fractions of the box, both edges measured
// from the left or top.
BoxFractions fractions(const RelativeRect& rect) {
    // Example: left 10000 and right 20000 give a left edge at 0.1 and a right edge at 0.8.
    return {rect.left / 100000.0, rect.top / 100000.0, 1.0 - rect.right / 100000.0, 1.0 - rect.bottom / 100000.0};
}

}  // namespace

ResolvedColor resolve_color(const Color& color, const ColorMap& color_map, const Theme* theme,
                            const std::optional<ResolvedColor>& placeholder) {
    const RgbColor base = base_color(color, color_map, theme, placeholder);
    Rgb c{base.r / 255.0, base.g / 255.0, base.b / 255.0};
    std::optional<float> alpha;
    // Modifiers apply in document order, each one to the previous result. v scales the value so
    // that 100000 is 1, for example 75000 becomes 0.75.
    for (const ColorModifier& modifier : color.modifiers) {
        const double v = modifier.value / 100000.0;
        switch (modifier.kind) {
        case ColorModifierKind::LumMod: {
            Hsl hsl = to_hsl(c);
            // Example: lightness 0.5 with lumMod 75000 becomes 0.375.
            hsl.l = clamp01(hsl.l * v);
            c = to_rgb(hsl);
            break;
        }
        case ColorModifierKind::LumOff: {
            Hsl hsl = to_hsl(c);
            hsl.l = clamp01(hsl.l + v);
            c = to_rgb(hsl);
            break;
        }
        case ColorModifierKind::SatMod: {
            Hsl hsl = to_hsl(c);
            hsl.s = clamp01(hsl.s * v);
            c = to_rgb(hsl);
            break;
        }
        // Tint moves toward white in linear light. Black with v 0.4 reaches linear 0.6, which
        // encodes to about 0.798, so byte 203.
        case ColorModifierKind::Tint: c = change_linear(c, [v](double lin) { return lin * v + (1 - v); }); break;
        // Shade moves toward black in linear light. White with v 0.5 reaches linear 0.5, which
        // encodes to about 0.735, so byte 188.
        case ColorModifierKind::Shade: c = change_linear(c, [v](double lin) { return lin * v; }); break;
        // The last alpha modifier wins. Without one, alpha stays absent.
        case ColorModifierKind::Alpha: alpha = static_cast<float>(clamp01(v)); break;
        }
    }
    return ResolvedColor{to_byte(c.r), to_byte(c.g), to_byte(c.b), alpha};
}

std::optional<ResolvedGradient> resolve_gradient(const GradientFill& gradient, const ColorMap& color_map,
                                                 const Theme* theme, const std::optional<ResolvedColor>& placeholder) {
    if (gradient.stops.empty()) return std::nullopt;
    ResolvedGradient out;
    out.stops.reserve(gradient.stops.size());
    for (const GradientStop& stop : gradient.stops) {
        // Positions are clamped to 0..100000 and scaled, so 50000 becomes 0.5. The stable sort
        // keeps stops that share a position in document order.
        out.stops.push_back({std::clamp(stop.position, 0, 100000) / 100000.0,
                             resolve_color(stop.color, color_map, theme, placeholder)});
    }
    std::ranges::stable_sort(out.stops, {}, &ResolvedStop::position);
    if (gradient.shade) {
        if (const auto* linear = std::get_if<LinearShade>(&*gradient.shade)) {
            // The angle is in 60000ths of a degree, so 5400000 becomes 90.
            out.angle = linear->angle / 60000.0;
            out.scaled = linear->scaled;
        } else {
            const auto& path = std::get<PathShade>(*gradient.shade);
            // Any path value other than Rect or Shape becomes Circle.
            out.shape = path.path == ShadePath::Rect    ? GradientShape::Rect
                        : path.path == ShadePath::Shape ? GradientShape::Shape
                                                        : GradientShape::Circle;
            if (path.fill_to_rect) out.focus = fractions(*path.fill_to_rect);
        }
    }
    if (gradient.tile_rect) out.tile = fractions(*gradient.tile_rect);
    out.flip = gradient.flip;
    // An absent rot_with_shape counts as true. The same default applies to picture fills below.
    out.rot_with_shape = gradient.rot_with_shape.value_or(true);
    out.stops_truncated = gradient.stops_truncated;
    return out;
}

ResolvedPattern resolve_pattern(const PatternFill& pattern, const ColorMap& color_map, const Theme* theme,
                                const std::optional<ResolvedColor>& placeholder) {
    ResolvedPattern out;
    out.preset = pattern.preset;
    if (pattern.foreground) out.foreground = resolve_color(*pattern.foreground, color_map, theme, placeholder);
    if (pattern.background) out.background = resolve_color(*pattern.background, color_map, theme, placeholder);
    return out;
}

namespace {

// What a fill paints; nothing for a fill that paints no colour of its own
// (no fill, a picture, a gradient without stops), NoColor for an explicit
// noFill.
std::optional<ResolvedFill> paint_of(const Fill& fill, const ColorMap& color_map, const Theme* theme,
                                     const std::optional<ResolvedColor>& placeholder) {
    // A gradient without stops or a picture without media returns nothing rather than NoColor.
    // That lets resolve_fill fall back to the reference colour for theme styles.
    if (const auto* solid = std::get_if<SolidFill>(&fill)) {
        return SolidColor{resolve_color(solid->color, color_map, theme, placeholder)};
    }
    if (const auto* gradient = std::get_if<GradientFill>(&fill)) {
        if (auto resolved = resolve_gradient(*gradient, color_map, theme, placeholder)) return std::move(*resolved);
        return std::nullopt;
    }
    if (const auto* pattern = std::get_if<PatternFill>(&fill)) {
        return resolve_pattern(*pattern, color_map, theme, placeholder);
    }
    if (const auto* blip = std::get_if<BlipFill>(&fill)) {
        if (auto picture = resolve_picture_fill(*blip, color_map, theme, placeholder)) return std::move(*picture);
        return std::nullopt;
    }
    if (std::holds_alternative<NoFill>(fill)) return NoColor{};
    return std::nullopt;
}

}  // namespace

std::optional<ResolvedPictureFill> resolve_picture_fill(const BlipFill& blip, const ColorMap& color_map,
                                                        const Theme* theme,
                                                        const std::optional<ResolvedColor>& placeholder) {
    // Without a media name there is nothing to draw. Tile scales become fractions (100000 becomes
    // 1.0), while tile offsets are copied unscaled.
    if (!blip.media_name) return std::nullopt;
    constexpr double per_unit = 100000.0;  // 1000ths of a percent
    ResolvedPictureFill out{*blip.media_name, blip.crop, blip.fill_rect};
    out.tile = blip.tile;
    out.tile_scale_x = blip.tile_sx / per_unit;
    out.tile_scale_y = blip.tile_sy / per_unit;
    out.tile_offset_x = blip.tile_tx;
    out.tile_offset_y = blip.tile_ty;
    out.opacity = blip_opacity(blip.alpha_mod_fix);
    out.tone = resolve_tone(blip.tone, color_map, theme, placeholder);
    out.tile_align = blip.tile_align;
    out.tile_flip = blip.tile_flip;
    out.rot_with_shape = blip.rot_with_shape.value_or(true);
    return out;
}

ResolvedTone resolve_tone(const BlipTone& tone, const ColorMap& color_map, const Theme* theme,
                          const std::optional<ResolvedColor>& placeholder) {
    ResolvedTone out{tone.grayscale, tone.bi_level, std::nullopt, tone.duotone_unread};
    if (tone.duotone) {
        out.duotone = std::array<ResolvedColor, 2>{resolve_color((*tone.duotone)[0], color_map, theme, placeholder),
                                                   resolve_color((*tone.duotone)[1], color_map, theme, placeholder)};
    }
    return out;
}

float blip_opacity(const std::optional<std::int32_t>& alpha_mod_fix) {
    // An absent value means fully opaque. The value is clamped into 0..1, so 50000 gives 0.5 and
    // 120000 gives 1.
    const std::int32_t amount = alpha_mod_fix.value_or(100000);
    return amount <= 0 ? 0.0f : amount >= 100000 ? 1.0f : static_cast<float>(amount) / 100000.0f;
}

ResolvedFill resolve_fill(const std::optional<Fill>& own, const std::optional<StyleRef>& fill_ref,
                          const ColorMap& color_map, const Theme* theme) {
    // The shape's own fill wins outright and gets no phClr colour. A fill that paints nothing here
    // becomes NoColor.
    if (own) return paint_of(*own, color_map, theme, std::nullopt).value_or(ResolvedFill{NoColor{}});
    if (!fill_ref || fill_ref->idx < 1) return NoColor{};
    std::optional<ResolvedColor> reference;
    // The reference colour is resolved without a placeholder and then serves as phClr inside the
    // theme style. Example: idx 2 selects fill_styles[1].
    if (fill_ref->color) reference = resolve_color(*fill_ref->color, color_map, theme);
    if (theme != nullptr && fill_ref->idx <= theme->fill_styles.size()) {
        if (const auto& style = theme->fill_styles[fill_ref->idx - 1]) {
            if (auto paint = paint_of(*style, color_map, theme, reference)) return std::move(*paint);
        }
    }
    // Used when the idx is past the theme's list, the style slot is empty, or the style paints
    // nothing.
    if (reference) return SolidColor{*reference};
    return NoColor{};
}

std::optional<ResolvedLine> resolve_line(const std::optional<Line>& own, const std::optional<StyleRef>& line_ref,
                                         const ColorMap& color_map, const Theme* theme) {
    // The shape's own noFill suppresses the line before any theme lookup.
    if (own && own->no_fill) return std::nullopt;
    std::optional<ResolvedColor> reference;
    const Line* style = nullptr;
    if (line_ref && line_ref->idx >= 1) {
        if (line_ref->color) reference = resolve_color(*line_ref->color, color_map, theme);
        if (theme != nullptr && line_ref->idx <= theme->line_styles.size()) {
            style = &theme->line_styles[line_ref->idx - 1];
        }
    }

    const auto paints = [](const Line* line) { return line != nullptr && (line->color || line->gradient); };
    const Line* own_line = own ? &*own : nullptr;
    // A theme line without paint draws nothing unless the shape paints it.
    if (style != nullptr && style->no_fill && !paints(own_line)) return std::nullopt;

    ResolvedLine line;
    // The paint is the shape's own, else the theme's; a gradient keeps its
    // first stop as the flat colour for whatever cannot draw it.
    const Line* painter = paints(own_line) ? own_line : paints(style) ? style : nullptr;
    // phClr applies only when the theme style is the painter. The shape's own line colours resolve
    // without it.
    const std::optional<ResolvedColor> placeholder = painter == style ? reference : std::nullopt;
    if (painter != nullptr && painter->color) {
        line.color = resolve_color(*painter->color, color_map, theme, placeholder);
    } else if (painter != nullptr) {
        line.gradient = resolve_gradient(*painter->gradient, color_map, theme, placeholder);
        if (line.gradient) {
            line.color = line.gradient->stops.front().color;
        } else {
            // A gradient without stops falls back to the reference colour.
            line.color = reference;
        }
    } else {
        line.color = reference;
    }
    if (own && own->width) {
        line.width = own->width;
    } else if (style != nullptr) {
        line.width = style->width;
    }
    // Each of the line's other properties is its own, else the theme's.
    const auto pick = [&](auto Line::*field) {
        if (own && ((*own).*field)) return (*own).*field;
        return style != nullptr ? style->*field : decltype((*own).*field){};
    };
    line.dash = line_dash(pick(&Line::dash));
    line.cap = line_cap(pick(&Line::cap));
    line.join = line_join(pick(&Line::join));
    line.compound = compound_line(pick(&Line::compound));
    line.head = line_end_style(pick(&Line::head));
    line.tail = line_end_style(pick(&Line::tail));
    // The shape's custom dash wins. Otherwise the theme's custom dash is used only when the shape
    // sets no preset dash of its own. Values are fractions of the line width, so dash 300000 and
    // space 100000 become 3.0 and 1.0.
    const Line* dashes = nullptr;
    if (own && !own->custom_dash.empty()) {
        dashes = &*own;
    } else if (!(own && own->dash) && style != nullptr) {
        dashes = style;
    }
    if (dashes != nullptr) {
        constexpr double per_width = 100000.0;  // 1000ths of a percent
        for (const auto& [dash, space] : dashes->custom_dash) {
            line.custom_dash.emplace_back(dash / per_width, space / per_width);
        }
    }

    // A line with neither a colour nor a width draws nothing and is dropped.
    if (!line.color && !line.width) return std::nullopt;
    return line;
}

std::optional<std::string> resolve_typeface(std::string_view typeface, const Theme* theme) {
    // Names without '+' are literal font names. A '+' reference needs a theme and is looked up in
    // the major or minor font.
    if (!typeface.starts_with('+')) return std::string(typeface);
    if (theme == nullptr) return std::nullopt;
    const std::pair<std::string_view, const std::optional<std::string>*> references[] = {
        {"+mj-lt", &theme->major_font.latin}, {"+mj-ea", &theme->major_font.ea}, {"+mj-cs", &theme->major_font.cs},
        {"+mn-lt", &theme->minor_font.latin}, {"+mn-ea", &theme->minor_font.ea}, {"+mn-cs", &theme->minor_font.cs},
    };
    for (const auto& [reference, face] : references) {
        // This can still be nothing when the theme leaves that script's font unset. Unknown
        // references also give nothing.
        if (typeface == reference) return *face;
    }
    return std::nullopt;
}

}  // namespace deckforge
