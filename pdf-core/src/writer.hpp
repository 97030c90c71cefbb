// Serialization of objects, as used for object bodies and trailers.
#pragma once

#include <string>
#include <string_view>

#include "pdf-core/object.hpp"

namespace deckforge::pdf {

// Appends the serialized form of `object`. Stream data must already be
// bytes (owned or shared); a source range is written from `source`.
Result<void> serialize(const Object& object, std::string_view source, std::string& out);

// The writer's form of a real number: six decimals, trailing zeros dropped
// down to ".0"; zero of either sign is "0.0".
void append_real(double value, std::string& out);

}  // namespace deckforge::pdf
