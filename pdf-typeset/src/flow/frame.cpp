// A whole text frame: shrink on overflow, vertical anchor and rotation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>
#include <variant>

#include "flow/paragraph_flow.hpp"
#include "flow/upright.hpp"
#include "pdf-typeset/flow.hpp"

namespace deckforge::typeset {
namespace {

constexpr double fit_tolerance = 1e-6;
// The smallest scale the shrink search tries, unless the frame asks for less.
constexpr double min_font_scale = 0.05;
constexpr int shrink_rounds = 16;

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

double extent(double a, double b) {
    const double length = std::abs(b - a);
    return std::isfinite(length) ? std::max(length, 1.0) : 1.0;
}

// Moves the items the text flow makes: text, rules, highlight boxes and
// patterned lines.
void translate(std::vector<DrawItem>& items, double dx, double dy) {
    for (DrawItem& item : items) {
        if (auto* text = std::get_if<draw::Text>(&item.value)) {
            text->x += dx;
            text->y += dy;
        } else if (auto* line = std::get_if<draw::Line>(&item.value)) {
            line->x1 += dx;
            line->y1 += dy;
            line->x2 += dx;
            line->y2 += dy;
        } else if (auto* box = std::get_if<draw::FillRect>(&item.value)) {
            box->x += dx;
            box->y += dy;
        } else if (auto* path = std::get_if<draw::Path>(&item.value)) {
            for (PathSegment& segment : path->segments) {
                std::visit(
                    [&](auto& s) {
                        using S = std::decay_t<decltype(s)>;
                        if constexpr (std::is_same_v<S, seg::CurveTo>) {
                            s.x1 += dx;
                            s.y1 += dy;
                            s.x2 += dx;
                            s.y2 += dy;
                            s.x3 += dx;
                            s.y3 += dy;
                        } else if constexpr (!std::is_same_v<S, seg::Close>) {
                            s.x += dx;
                            s.y += dy;
                        }
                    },
                    segment);
            }
        }
    }
}

// Clockwise on the page (y down) about (cx, cy). Quarter turns are exact so
// that upright text stays on whole coordinates.
Affine rotation_about(double degrees, double cx, double cy) {
    double cos = 0.0;
    double sin = 0.0;
    if (degrees == 90.0) {
        sin = 1.0;
    } else if (degrees == 180.0) {
        cos = -1.0;
    } else if (degrees == 270.0) {
        sin = -1.0;
    } else {
        const double radians = degrees * std::numbers::pi / 180.0;
        cos = std::cos(radians);
        sin = std::sin(radians);
    }
    return Affine{cos, sin, -sin, cos, cx - cos * cx + sin * cy, cy - sin * cx - cos * cy};
}

}  // namespace

std::vector<DrawItem> layout_frame(DocumentContext& context, const TextFrame& frame) {
    const double width = extent(frame.x0, frame.x1);
    const double height = extent(frame.y0, frame.y1);
    const std::optional<double> requested = frame.font_scale;
    double scale = 1.0;
    if (requested && std::isnormal(*requested) && *requested > 0.0) scale = std::min(*requested, 1.0);

    const std::vector<flow::ShapedParagraph> shaped = flow::shape_paragraphs(context, frame.paragraphs);
    const std::vector<UsedFont>& fonts = context.fonts();
    const Columns columns{std::max<std::uint32_t>(frame.columns, 1), frame.column_gap, height};
    constexpr double unlimited = std::numeric_limits<double>::infinity();
    std::vector<DrawItem> items;
    ContentSize size = flow::flow_paragraphs(fonts, shaped, width, frame.wrap, scale, &items, unlimited, columns);

    if (requested && size.height > height + fit_tolerance) {
        double lo = std::min(scale, min_font_scale);
        double hi = scale;
        for (int round = 0; round < shrink_rounds; ++round) {
            const double mid = (lo + hi) * 0.5;
            // A trial only needs to know whether it fits, so it stops at the first overflow.
            const ContentSize trial =
                flow::flow_paragraphs(fonts, shaped, width, frame.wrap, mid, nullptr, height + fit_tolerance, columns);
            if (trial.height <= height + fit_tolerance)
                lo = mid;
            else
                hi = mid;
        }
        // lo is the largest scale that fitted, or the floor when none did.
        scale = lo;
        items.clear();
        size = flow::flow_paragraphs(fonts, shaped, width, frame.wrap, scale, &items, unlimited, columns);
    }

    // A centred block is laid out as wide as its widest line, which breaks
    // every line where the full width did.
    double block_offset = 0.0;
    if (frame.center_block && columns.count == 1 && size.line_width < width - fit_tolerance) {
        const double block = std::max(size.line_width, 1.0);
        items.clear();
        size = flow::flow_paragraphs(fonts, shaped, block, frame.wrap, scale, &items);
        block_offset = (width - block) * 0.5;
    }

    double offset = 0.0;
    if (frame.anchor == Anchor::Middle) offset = (height - size.height) * 0.5;
    if (frame.anchor == Anchor::Bottom) offset = height - size.height;
    const double x0 = finite_or_zero(frame.x0);
    const double y0 = finite_or_zero(frame.y0);
    translate(items, x0 + block_offset, y0 + offset);
    flow::stand_upright(items, frame.upright, context.fonts());

    if (!std::isfinite(frame.rotation)) return items;
    double degrees = std::fmod(frame.rotation, 360.0);
    if (degrees < 0.0) degrees += 360.0;
    if (degrees >= 360.0) degrees = 0.0;  // a tiny negative angle rounds up to 360
    if (degrees == 0.0) return items;
    draw::Group group;
    group.transform = rotation_about(degrees, x0 + width * 0.5, y0 + height * 0.5);
    group.children = std::move(items);
    std::vector<DrawItem> rotated;
    rotated.emplace_back(std::move(group));
    return rotated;
}

}  // namespace deckforge::typeset
