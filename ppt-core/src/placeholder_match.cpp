// Matching a slide placeholder to its layout or master counterpart. Types are
// compared after normalisation so that a slide's "ctrTitle" finds the
// layout's "title" and an untyped placeholder finds an "obj" or "body" one.
#include "placeholder_match.hpp"

#include <type_traits>

#include "ppt-core/resolve_slide.hpp"

namespace deckforge {

namespace {

// An absent idx counts as 0, so an unnumbered placeholder and one numbered 0 compare equal.
std::uint32_t idx_or_zero(const Placeholder& placeholder) { return placeholder.idx.value_or(0); }

// Returns the first candidate in list order whose placeholder satisfies the predicate; null
// entries and shapes without a placeholder are skipped, and null comes back when nothing matches.
template <class Predicate>
const Shape* first_candidate(const std::vector<const Shape*>& candidates, Predicate matches) {
    for (const Shape* candidate : candidates) {
        const Placeholder* placeholder = candidate != nullptr ? shape_placeholder(*candidate) : nullptr;
        if (placeholder != nullptr && matches(*placeholder)) return candidate;
    }
    return nullptr;
}

}  // namespace

// Several slide-side types fold onto one layout type. An absent type, "obj", "body" and "subTitle"
// all become "body", and "ctrTitle" becomes "title". Any other type passes through unchanged, so
// "pic" stays "pic".
std::string normalize_placeholder_type(const std::optional<std::string>& type) {
    if (!type || *type == "obj" || *type == "body" || *type == "subTitle") return "body";
    if (*type == "ctrTitle") return "title";
    return *type;
}

// Three passes in falling strength: idx and type together, then idx alone, then type alone.
// Example: an untyped slide placeholder with idx 1 against a layout "obj" with idx 1 matches on
// the first pass, because both types normalise to "body".
const Shape* find_counterpart(const std::vector<const Shape*>& candidates, const Placeholder& placeholder) {
    const std::string type = normalize_placeholder_type(placeholder.ph_type);
    const std::uint32_t idx = idx_or_zero(placeholder);
    const auto same_idx = [idx](const Placeholder& other) { return idx_or_zero(other) == idx; };
    const auto same_type = [&type](const Placeholder& other) {
        return normalize_placeholder_type(other.ph_type) == type;
    };

    if (const Shape* both = first_candidate(candidates, [&](const Placeholder& other) {
            return same_idx(other) && same_type(other);
        })) {
        return both;
    }
    // An explicit idx is the stronger tie: layouts often retype the slot
    // ("obj" for a slide's untyped body) but keep its number.
    if (placeholder.idx) {
        if (const Shape* numbered = first_candidate(candidates, same_idx)) return numbered;
    }
    // Also reached when an explicit idx found no numbered match, so a same-type counterpart still
    // beats returning null.
    return first_candidate(candidates, same_type);
}

const Placeholder* shape_placeholder(const Shape& shape) {
    return std::visit(
        [](const auto& value) -> const Placeholder* {
            using T = std::decay_t<decltype(value)>;
            // Only these three alternatives carry a placeholder member; if constexpr keeps the
            // other alternatives from needing one.
            if constexpr (std::is_same_v<T, TextShape> || std::is_same_v<T, AutoShape> ||
                          std::is_same_v<T, PictureShape>) {
                // The pointer refers into the shape's own optional and is valid only as long as
                // the shape is.
                return value.placeholder ? &*value.placeholder : nullptr;
            } else {
                return nullptr;
            }
        },
        shape.value);
}

// The pointers refer into `shapes`, so they dangle if that vector is destroyed or reallocated.
std::vector<const Shape*> placeholder_candidates(const std::vector<Shape>& shapes) {
    std::vector<const Shape*> candidates;
    for (const Shape& shape : shapes) {
        if (shape_placeholder(shape) != nullptr) candidates.push_back(&shape);
    }
    return candidates;
}

std::optional<Rect> shape_frame(const Shape* shape) {
    if (shape == nullptr) return std::nullopt;
    // The generic lambda is instantiated for every shape alternative, so each one must have an
    // optional `transform` with a `frame`.
    return std::visit(
        [](const auto& value) -> std::optional<Rect> {
            if (!value.transform) return std::nullopt;
            return value.transform->frame;
        },
        shape->value);
}

const TextBody* shape_text_body(const Shape* shape) {
    if (shape == nullptr) return nullptr;
    if (const auto* text = std::get_if<TextShape>(&shape->value)) return &text->text_body;
    if (const auto* autoshape = std::get_if<AutoShape>(&shape->value)) {
        return autoshape->text_body ? &*autoshape->text_body : nullptr;
    }
    return nullptr;
}

}  // namespace deckforge
