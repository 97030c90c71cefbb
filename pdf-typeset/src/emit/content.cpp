// Content streams: one growable buffer per page, operators written directly,
// y flipped from the page description's top-left origin.
#include <algorithm>
#include <cmath>

#include "utf8.hpp"
#include "emit/codes.hpp"
#include "emit/glyph_readings.hpp"
#include "emit/glyph_run.hpp"
#include "emit/opacity.hpp"
#include "emit/paint.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

// Control-point distance that makes four cubic arcs approximate a circle.
constexpr double kappa = 0.5522847498307935;

class ContentWriter {
public:
    ContentWriter(double page_height, std::span<const UsedFont> fonts, const OpacityStates& states,
                  const PaintNumbers& paints, std::span<const FontUse> font_uses)
        : height_(page_height), fonts_(fonts), states_(states), paints_(paints), font_uses_(font_uses) {}

    std::string take() { return std::move(out_); }

    void items(const std::vector<DrawItem>& items) {
        for (const auto& item : items) std::visit([this](const auto& value) { write(value); }, item.value);
    }

private:
    void numbers(std::initializer_list<double> values) {
        for (const double value : values) {
            append_number(out_, value);
            out_ += ' ';
        }
    }
    void op(std::string_view name) {
        out_ += name;
        out_ += '\n';
    }
    void color(const PageRgb& c, std::string_view name) {
        numbers({clamp_unit(c.r), clamp_unit(c.g), clamp_unit(c.b)});
        op(name);
    }
    static double clamp_unit(double v) { return std::isnan(v) ? v : std::clamp(v, 0.0, 1.0); }
    double flip(double y) const { return height_ - y; }

    void segments(const std::vector<PathSegment>& path) { append_segments(out_, path, height_); }

    void write(const draw::Text& text) {
        if (text.font >= fonts_.size()) return;
        std::optional<std::uint32_t> shading, mask;
        std::optional<PaintUse> use;
        if (text.paint) use = text_paint_use(*text.paint, height_);
        if (use) {
            shading = number_of(paints_.shadings, use->shading->key());
            if (use->mask) mask = number_of(paints_.masks, use->mask->key());
            if (use->mask && !mask) shading.reset();
        }
        const OpacityPair pair = opacity_pair(text);
        const bool own_state = shading || !is_opaque(pair);
        // The span holds the whole item, so that a gradient's clip and
        // shading stay inside it with the glyphs.
        const bool spanned = !text.glyphs.empty() && !reads_back(text);
        if (spanned) append_actual_text_begin(out_, actual_text(text));
        if (own_state) {
            op("q");
            opacity_state(pair);
        }
        glyphs(text, shading.has_value());
        if (shading) {
            if (mask) name("SM", *mask, "gs");
            shade(use->place, *shading);
        }
        if (own_state) op("Q");
        if (spanned) op("EMC");
    }
    bool reads_back(const draw::Text& text) const {
        const GlyphTexts* texts = text.font < font_uses_.size() ? &font_uses_[text.font].texts : nullptr;
        return reads_back_through_glyphs(text, fonts_[text.font], texts);
    }
    void glyphs(const draw::Text& text, bool clip) {
        const UsedFont& font = fonts_[text.font];
        op("BT");
        out_ += "/F";
        out_ += std::to_string(text.font);
        out_ += ' ';
        numbers({text.size});
        op("Tf");
        // Tc outlives ET, so a spaced text sets it back when done. Shaped
        // advances already hold the spacing.
        const bool shaped = !text.glyphs.empty();
        const bool spaced = !shaped && text.char_spacing != 0.0 && std::isfinite(text.char_spacing);
        if (spaced) {
            numbers({text.char_spacing});
            op("Tc");
        }
        if (clip) {
            op("7 Tr");
        } else {
            color(text.color, "rg");
        }
        out_ += "1 0 0 1 ";
        numbers({text.x, flip(text.y)});
        op("Tm");
        if (shaped) {
            append_glyph_run(out_, text, font);
        } else {
            out_ += '<';
            for (std::size_t pos = 0; pos < text.text.size();) append_hex4(out_, glyph_for(font, next_code_point(text.text, pos)));
            out_ += "> ";
            op("Tj");
        }
        if (spaced) op("0 Tc");
        op("ET");
    }
    void write(const draw::FillRect& r) {
        color(r.color, "rg");
        numbers({r.x, height_ - r.y - r.h, r.w, r.h});
        op("re f");
    }
    void write(const draw::StrokeRect& r) {
        color(r.color, "RG");
        numbers({r.width});
        op("w");
        numbers({r.x, height_ - r.y - r.h, r.w, r.h});
        op("re S");
    }
    void write(const draw::Line& l) {
        color(l.color, "RG");
        numbers({l.width});
        op("w");
        numbers({l.x1, flip(l.y1)});
        out_ += "m ";
        numbers({l.x2, flip(l.y2)});
        op("l S");
    }
    void write(const draw::FillCircle& c) {
        color(c.color, "rg");
        const double y = flip(c.cy);
        const double k = kappa * c.r;
        numbers({c.cx + c.r, y});
        op("m");
        numbers({c.cx + c.r, y + k, c.cx + k, y + c.r, c.cx, y + c.r});
        op("c");
        numbers({c.cx - k, y + c.r, c.cx - c.r, y + k, c.cx - c.r, y});
        op("c");
        numbers({c.cx - c.r, y - k, c.cx - k, y - c.r, c.cx, y - c.r});
        op("c");
        numbers({c.cx + k, y - c.r, c.cx + c.r, y - k, c.cx + c.r, y});
        op("c");
        op("f");
    }
    void write(const draw::Image& image) {
        op("q");
        opacity_state(opacity_pair(image));
        numbers({image.w});
        out_ += "0 0 ";
        numbers({image.h, image.x, height_ - image.y - image.h});
        op("cm");
        out_ += "/Im";
        out_ += std::to_string(image.image);
        op(" Do");
        op("Q");
    }
    void opacity_state(const OpacityPair& pair) {
        if (is_opaque(pair)) return;
        if (const auto found = states_.find(opacity_key(pair)); found != states_.end()) {
            out_ += "/GS";
            out_ += std::to_string(found->second);
            op(" gs");
        }
    }
    void stroke_state(const PathStroke& stroke) {
        color(stroke.color, "RG");
        numbers({stroke.width});
        op("w");
        if (stroke.cap != 0) {
            out_ += std::to_string(stroke.cap);
            op(" J");
        }
        if (stroke.join != 0) {
            out_ += std::to_string(stroke.join);
            op(" j");
        }
        if (!stroke.dash.empty()) {
            out_ += '[';
            for (std::size_t i = 0; i < stroke.dash.size(); ++i) {
                if (i > 0) out_ += ' ';
                append_number(out_, stroke.dash[i]);
            }
            op("] 0 d");
        }
    }
    // The resource number of `key`, if the document has it.
    static std::optional<std::uint32_t> number_of(const std::map<std::string, std::uint32_t>& numbers,
                                                  const std::string& key) {
        const auto found = numbers.find(key);
        if (found == numbers.end()) return std::nullopt;
        return found->second;
    }
    void name(std::string_view prefix, std::uint32_t number, std::string_view operation) {
        out_ += '/';
        out_ += prefix;
        out_ += std::to_string(number);
        out_ += ' ';
        op(operation);
    }
    // The shading laid out by `place` over whatever the clip leaves.
    void shade(const std::array<double, 6>& place, std::uint32_t shading) {
        for (const double value : place) numbers({value});
        op("cm");
        name("Sh", shading, "sh");
    }
    // A shading fills the path through a clip: `sh` paints in the current
    // space, so the shading turns with any group around it.
    bool shaded_fill(const draw::Path& path, const PaintUse& use) {
        const auto shading = number_of(paints_.shadings, use.shading->key());
        const auto mask = use.mask ? number_of(paints_.masks, use.mask->key()) : std::nullopt;
        if (!shading || (use.mask && !mask)) return false;
        op("q");
        opacity_state(opacity_pair(path));
        segments(path.segments);
        op(path.fill->rule == FillRule::EvenOdd ? "W* n" : "W n");
        if (mask) name("SM", *mask, "gs");
        shade(use.place, *shading);
        op("Q");
        return true;
    }
    // A stroke with bands or a paint: the box around it filled through a
    // mask of its ink, after the path's fill alone. False when its
    // resources are missing, to stroke it plainly instead.
    bool masked_stroke(const draw::Path& path) {
        const auto use = stroke_use(path, height_);
        if (!use) return false;
        const auto mask = number_of(paints_.stroke_masks, use->mask.key());
        const auto shading = use->shading ? number_of(paints_.shadings, use->shading->key()) : std::nullopt;
        if (!mask || (use->shading && !shading)) return false;
        if (path.fill) write(draw::Path{path.segments, std::nullopt, path.fill});
        op("q");
        opacity_state(masked_stroke_pair(*path.stroke));
        name("SK", *mask, "gs");
        const auto& box = use->mask.bbox;
        if (!shading) color(path.stroke->color, "rg");
        numbers({box[0], box[1], box[2] - box[0], box[3] - box[1]});
        if (shading) {
            op("re W n");
            shade(use->place, *shading);
        } else {
            op("re f");
        }
        op("Q");
        return true;
    }
    void write(const draw::Path& path) {
        if (!path.fill && !path.stroke) return;
        if (path.stroke && masked_stroke(path)) return;
        std::optional<PaintUse> use;
        if (path.fill) use = paint_use(*path.fill, path.segments, height_);
        bool filled = false;
        if (use && use->shading) filled = shaded_fill(path, *use);
        if (filled && !path.stroke) return;
        op("q");
        opacity_state(opacity_pair(path));
        const bool fill = path.fill && !filled;
        if (fill) {
            const auto pattern = use && use->pattern ? number_of(paints_.patterns, use->pattern->key()) : std::nullopt;
            if (pattern) {
                op("/Pattern cs");
                name("P", *pattern, "scn");
            } else {
                color(path.fill->color, "rg");
            }
        }
        if (path.stroke) stroke_state(*path.stroke);
        segments(path.segments);
        const bool even_odd = fill && path.fill->rule == FillRule::EvenOdd;
        if (fill && path.stroke) {
            op(even_odd ? "B*" : "B");
        } else if (fill) {
            op(even_odd ? "f*" : "f");
        } else {
            op("S");
        }
        op("Q");
    }
    void write(const draw::Form& form) {
        out_ += "/Fm";
        out_ += std::to_string(form.form);
        op(" Do");
    }
    void write(const draw::Group& group) {
        op("q");
        if (group.transform) {
            const Affine& m = *group.transform;
            numbers({m.a, -m.b, -m.c, m.d, m.c * height_ + m.e, height_ - m.d * height_ - m.f});
            op("cm");
        }
        if (group.clip) {
            segments(*group.clip);
            op("W n");
        }
        items(group.children);
        op("Q");
    }

    double height_;
    std::span<const UsedFont> fonts_;
    const OpacityStates& states_;
    const PaintNumbers& paints_;
    std::span<const FontUse> font_uses_;
    std::string out_;
};

}  // namespace

std::string emit_page_content(const std::vector<DrawItem>& items, double page_height, std::span<const UsedFont> fonts,
                              const OpacityStates& opacity_states, const PaintNumbers& paints,
                              std::span<const FontUse> font_uses) {
    ContentWriter writer(page_height, fonts, opacity_states, paints, font_uses);
    writer.items(items);
    return writer.take();
}

}  // namespace deckforge::typeset
