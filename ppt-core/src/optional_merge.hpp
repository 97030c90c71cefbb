// The one rule every property merge follows: a later source replaces a value
// only where it sets one.
#pragma once

#include <optional>

namespace deckforge {

template <class T>
void take_if_set(std::optional<T>& into, const std::optional<T>& from) {
    if (from) into = from;
}

}  // namespace deckforge
