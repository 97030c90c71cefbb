/*
 * Turns an error kind into the prefix shown before its text, and builds Io errors either from an
 * OS error number or from a given kind and text. An OS error's system description and number
 * become the text, and only ENOENT becomes NotFound. display joins the prefix and the text.
 */
#include "ppt-core/core_error.hpp"

#include <cerrno>
#include <cstring>

namespace deckforge {

std::string_view error_prefix(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Zip: return "zip error: ";
    case ErrorKind::Xml: return "xml error: ";
    case ErrorKind::Unsupported: return "unsupported: ";
    case ErrorKind::InvalidArgument: return "invalid argument: ";
    case ErrorKind::Io: return "io error: ";
    case ErrorKind::Render: return "render error: ";
    case ErrorKind::Ocr: return "ocr error: ";
    }
    // Reached only for a value outside the listed enumerators.
    return "error: ";
}

CoreError CoreError::io_from_errno(int os_error) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* description = strerror_r(os_error, buffer, sizeof buffer);
    // For error 2 the text ends with " (os error 2)".
    CoreError error(ErrorKind::Io, std::string(description) + " (os error " + std::to_string(os_error) + ")");
    error.os_error_ = os_error;
    error.io_kind_ = os_error == ENOENT ? IoKind::NotFound : IoKind::Other;
    return error;
}

CoreError CoreError::io(IoKind io_kind, std::string text) {
    CoreError error(ErrorKind::Io, std::move(text));
    error.io_kind_ = io_kind;
    return error;
}

std::string CoreError::display() const {
    std::string out(error_prefix(kind_));
    out += text_;
    return out;
}

}  // namespace deckforge
