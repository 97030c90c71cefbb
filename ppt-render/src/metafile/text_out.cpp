// Text records: characters set in faces our font resolution finds for the
// record's font, at the places the record's advances give, so that the
// page keeps them as selectable text.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "metafile/painter.hpp"
#include "metafile/text_encoding.hpp"

namespace deckforge::render::metafile {
namespace {

// The size GDI gives a font that asks for height 0, in pixels.
constexpr double default_font_pixels = 16.0;
constexpr std::uint16_t bold_weight = 600;

struct Frame {
    Point origin;  // the reference point on the device
    Point along;   // unit vector of the baseline
    Point down;    // unit vector a quarter turn clockwise from it
};

}  // namespace

void Painter::text(const GdiText& out) {
    if (in_path_) {
        // Glyph outlines in a path would need the original font's shapes.
        findings_.approximated = true;
        return;
    }
    if ((out.options & EtoGlyphIndex) != 0) {
        ++findings_.glyph_index_texts;
        return;
    }
    DcState& state = dc_.state();
    const typeset::Affine page = dc_.page();
    const typeset::Affine& output = dc_.device().output;
    const Font& font = state.font;
    // Text is set in device units scaled to the page's points upright; the
    // output's stretch across stays in the item's transform, so that a
    // picture stretched in its box stretches its glyphs too.
    const double unit = std::abs(output.d) > 0.0 ? std::abs(output.d) : 1.0;
    const typeset::Affine device = compose(state.world, page);
    const typeset::Affine m = compose(device, typeset::Affine{unit, 0.0, 0.0, unit, 0.0, 0.0});

    // GDI keeps text upright and unmirrored under the window mapping; only
    // the world transform and the escapement turn it.
    const Point base{state.world.a * std::abs(page.a), state.world.b * std::abs(page.d)};
    const double x_scale = std::hypot(m.a, m.b);
    const double y_scale = std::hypot(m.c, m.d);
    if (!(x_scale > 0.0) || !(y_scale > 0.0) || !std::isfinite(x_scale) || !std::isfinite(y_scale) ||
        !(std::hypot(base.x, base.y) > 0.0)) {
        return damaged();
    }
    const double angle = std::atan2(base.y, base.x) - font.escapement / 10.0 * std::numbers::pi / 180.0;
    const bool updates_position = (state.text_align & TaUpdateCp) != 0;
    const Point reference = updates_position ? state.position : out.reference;
    Frame frame{apply(device, reference), {std::cos(angle), std::sin(angle)}, {-std::sin(angle), std::cos(angle)}};
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y)) return damaged();

    const std::string family = font.face.empty() ? std::string("Arial") : font.face;
    const typeset::ResolvedFace face = document_.resolve_family(family, font.weight >= bold_weight, font.italic);
    std::u32string chars = out.text;
    if (auto symbols = document_.resolver().symbol_text(family, to_utf8(chars))) chars = from_utf8(*symbols);
    if (chars.size() != out.text.size()) chars = out.text;

    // The em size: a negative height is the characters' own, a positive one
    // the cell's, ascent and descent together.
    const std::uint32_t first_font = document_.face_for_char(face, chars.empty() ? U'A' : chars.front());
    // Copied: resolving the other characters may add fonts and move the list.
    const typeset::UsedFont& first = document_.fonts()[first_font];
    const struct {
        double ascent, descent, underline_position, underline_thickness, strikeout_position, strikeout_size;
    } metrics{first.ascent,           first.descent,           first.underline_position,
              first.underline_thickness, first.strikeout_position, first.strikeout_size};
    const double device_pixel = pixel_ / linear_scale(output) * unit;
    double em = font.height == 0 ? default_font_pixels * device_pixel : std::abs(font.height) * y_scale;
    if (font.height > 0 && metrics.ascent + metrics.descent > 0.0) em /= metrics.ascent + metrics.descent;
    if (!std::isfinite(em) || !(em > 0.0)) return damaged();

    // Each character's place along the baseline, device units from the
    // reference point before alignment.
    std::vector<double> places(chars.size() + 1, 0.0);
    std::vector<std::uint32_t> fonts(chars.size());
    std::vector<double> widths(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        fonts[i] = document_.face_for_char(face, chars[i]);
        const typeset::UsedFont& used = document_.fonts()[fonts[i]];
        widths[i] = typeset::advance(used, typeset::glyph_for(used, chars[i]), em);
        const double step = i < out.advances.size() ? out.advances[i] * x_scale
                                                    : widths[i] + state.char_extra * x_scale;
        places[i + 1] = places[i] + step;
    }
    const double total = places.back();
    if (!std::isfinite(total)) return damaged();
    double shift = 0.0;
    if ((state.text_align & TaHorizontal) == TaCenter) {
        shift = -total / 2.0;
    } else if ((state.text_align & TaHorizontal) == TaRight) {
        shift = -total;
    }
    const double ascent = metrics.ascent * em, descent = metrics.descent * em;
    double baseline = ascent;
    if ((state.text_align & TaVertical) == TaBaseline) {
        baseline = 0.0;
    } else if ((state.text_align & TaVertical) == TaBottom) {
        baseline = -descent;
    }
    if (updates_position) state.position.x += total / x_scale;

    Items local;
    if (state.bk_opaque && (out.options & EtoOpaque) == 0 && total != 0.0) {
        local.emplace_back(typeset::draw::FillRect{shift + std::min(0.0, total), baseline - ascent, std::abs(total),
                                                   ascent + descent, state.bk_color});
    }
    // One item per stretch of characters in one face, each glyph placed
    // where the record puts it: its advance runs to the next character.
    std::optional<typeset::draw::Text> run;
    const auto finish = [&] {
        if (run) local.emplace_back(std::move(*run));
        run.reset();
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] < 0x20) {
            finish();
            continue;
        }
        if (run && run->font != fonts[i]) finish();
        if (!run) {
            run = typeset::draw::Text{};
            run->font = fonts[i];
            run->size = em;
            run->color = state.text_color;
            run->x = shift + places[i];
            run->y = baseline;
        }
        const typeset::UsedFont& used = document_.fonts()[fonts[i]];
        run->glyphs.push_back({typeset::glyph_for(used, chars[i]), places[i + 1] - places[i], 0.0, 0.0,
                               static_cast<std::uint32_t>(run->text.size())});
        run->text += to_utf8(std::u32string_view(&chars[i], 1));
    }
    finish();
    const auto line = [&](double position, double thickness) {
        local.emplace_back(typeset::draw::Line{shift, baseline - position * em, shift + total,
                                               baseline - position * em, state.text_color, thickness * em});
    };
    if (font.underline) line(metrics.underline_position, metrics.underline_thickness);
    if (font.strikeout) line(metrics.strikeout_position, metrics.strikeout_size);
    if (local.empty()) return;

    typeset::draw::Group placed;
    placed.transform = compose(typeset::Affine{frame.along.x / unit, frame.along.y / unit, frame.down.x / unit,
                                               frame.down.y / unit, frame.origin.x, frame.origin.y},
                               output);
    placed.children = std::move(local);
    canvas_.cover(apply(output, frame.origin));
    canvas_.cover(apply(*placed.transform, {total + shift, 0.0}));

    std::optional<Segments> box;
    if (out.rect) {
        box = to_device(rectangle_figure(ordered(*out.rect)));
        if (box && (out.options & EtoOpaque) != 0) {
            const std::size_t size = box->size();
            add(typeset::draw::Path{*box, std::nullopt, typeset::PathFill{state.bk_color, 1.0, typeset::FillRule::NonZero, std::nullopt}}, size);
        }
    }
    // Characters count against the point budget, so that text alone cannot
    // grow the page without bound either.
    const std::size_t cost = chars.size() + 1;
    if (box && (out.options & EtoClipped) != 0) {
        typeset::draw::Group clipped;
        clipped.clip = std::move(*box);
        clipped.children.emplace_back(std::move(placed));
        return add(std::move(clipped), cost + clipped.clip->size());
    }
    add(std::move(placed), cost);
}

}  // namespace deckforge::render::metafile
