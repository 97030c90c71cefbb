// The draw items of one kind that a layout made, in drawing order.
#pragma once

#include <variant>
#include <vector>

#include "pdf-typeset/page.hpp"

namespace deckforge::typeset::testing {

template <class T>
std::vector<const T*> items_of(const std::vector<DrawItem>& items) {
    std::vector<const T*> out;
    for (const DrawItem& item : items) {
        if (const auto* value = std::get_if<T>(&item.value)) out.push_back(value);
    }
    return out;
}

inline std::vector<const draw::Text*> texts(const std::vector<DrawItem>& items) {
    return items_of<draw::Text>(items);
}

}  // namespace deckforge::typeset::testing
