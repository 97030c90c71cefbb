#include "body_properties_merge.hpp"

#include <algorithm>

#include "drawing_values.hpp"
#include "optional_merge.hpp"

namespace deckforge {

namespace {

void merge_body_properties(BodyProperties& into, const BodyProperties& from) {
    take_if_set(into.anchor, from.anchor);
    take_if_set(into.anchor_ctr, from.anchor_ctr);
    take_if_set(into.inset_left, from.inset_left);
    take_if_set(into.inset_top, from.inset_top);
    take_if_set(into.inset_right, from.inset_right);
    take_if_set(into.inset_bottom, from.inset_bottom);
    take_if_set(into.wrap, from.wrap);
    take_if_set(into.vert, from.vert);
    take_if_set(into.rotation, from.rotation);
    take_if_set(into.columns, from.columns);
    take_if_set(into.column_spacing, from.column_spacing);
    // The autofit child is replaced whole: a layout's normAutofit scale
    // means nothing under a slide's own spAutoFit.
    if (!std::holds_alternative<AutofitUnset>(from.autofit)) into.autofit = from.autofit;
}

}  // namespace

ResolvedBody effective_body(const std::vector<const BodyProperties*>& sources) {
    BodyProperties merged;
    for (const BodyProperties* source : sources) {
        if (source != nullptr) merge_body_properties(merged, *source);
    }
    ResolvedBody body;
    body.inset_left = merged.inset_left.value_or(body.inset_left);
    body.inset_top = merged.inset_top.value_or(body.inset_top);
    body.inset_right = merged.inset_right.value_or(body.inset_right);
    body.inset_bottom = merged.inset_bottom.value_or(body.inset_bottom);
    body.anchor = text_anchor(merged.anchor);
    body.anchor_ctr = merged.anchor_ctr.value_or(false);
    body.wrap = merged.wrap.value_or(true);
    body.vertical = vertical_text(merged.vert);
    body.rotation = merged.rotation.value_or(0);
    // Zero or negative counts and gaps mean the plain single column.
    body.columns = std::max(merged.columns.value_or(1), 1);
    body.column_spacing = std::max<std::int64_t>(merged.column_spacing.value_or(0), 0);
    body.autofit = merged.autofit;
    return body;
}

}  // namespace deckforge
