#include "metafile/canvas.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace deckforge::render::metafile {
namespace {

// A path that only strokes: consecutive ones with the same pen are drawn
// as one, which keeps the thousands of short lines of a chart to one item.
typeset::draw::Path* stroke_only(typeset::DrawItem& item) {
    auto* path = std::get_if<typeset::draw::Path>(&item.value);
    return path != nullptr && path->stroke && !path->fill ? path : nullptr;
}

}  // namespace

bool Canvas::add(typeset::DrawItem item, std::size_t segments, const Clip& clip) {
    if (spent_ || items_left_ == 0 || segments > segments_left_) {
        spent_ = true;
        return false;
    }
    if (clip != pending_clip_) {
        flush();
        pending_clip_ = clip;
    }
    segments_left_ -= segments;
    if (auto* added = stroke_only(item); added != nullptr && !pending_.empty()) {
        if (auto* last = stroke_only(pending_.back()); last != nullptr && last->stroke == added->stroke) {
            last->segments.insert(last->segments.end(), std::make_move_iterator(added->segments.begin()),
                                  std::make_move_iterator(added->segments.end()));
            return true;
        }
    }
    --items_left_;
    pending_.push_back(std::move(item));
    return true;
}

bool Canvas::charge(std::size_t segments) {
    if (spent_ || segments > segments_left_) {
        spent_ = true;
        return false;
    }
    segments_left_ -= segments;
    return true;
}

void Canvas::cover(Point p) {
    if (!covered_) {
        covered_ = Box{p.x, p.y, p.x, p.y};
        return;
    }
    covered_->left = std::min(covered_->left, p.x);
    covered_->top = std::min(covered_->top, p.y);
    covered_->right = std::max(covered_->right, p.x);
    covered_->bottom = std::max(covered_->bottom, p.y);
}

// The pending items wrapped in one group per clip of the chain, the
// outermost first; each copy of a clip path is paid for from the budget.
void Canvas::flush() {
    if (pending_.empty()) return;
    Items items = std::move(pending_);
    pending_.clear();
    for (const ClipNode* node = pending_clip_.get(); node != nullptr; node = node->outer.get()) {
        if (node->path.size() > segments_left_) {
            // A clip that cannot be paid for hides what it would clip.
            spent_ = true;
            return;
        }
        segments_left_ -= node->path.size();
        typeset::draw::Group group;
        group.children = std::move(items);
        group.clip = node->path;
        items = Items{};
        items.emplace_back(std::move(group));
    }
    out_.insert(out_.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

Items Canvas::take() {
    flush();
    return std::move(out_);
}

}  // namespace deckforge::render::metafile
