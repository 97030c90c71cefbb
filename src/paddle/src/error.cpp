/*
 * Renders an error for display by prefixing its text with its kind; a kind outside the switch
 * falls through to the bare text.
 */
#include "paddle/error.hpp"

namespace deckforge::paddle {

std::string PaddleError::display() const {
    switch (kind_) {
        case PaddleErrorKind::Unsupported: return "unsupported: " + text_;
        case PaddleErrorKind::InvalidArgument: return "invalid argument: " + text_;
        case PaddleErrorKind::Io: return "io error: " + text_;
        case PaddleErrorKind::Decode: return "decode error: " + text_;
    }
    return text_;
}

}  // namespace deckforge::paddle
