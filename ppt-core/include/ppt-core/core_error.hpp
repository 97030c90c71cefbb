// The error value of the deck-reading native code. Every fallible operation
// of ppt-core returns CoreResult<T>; the Python layer turns the error into an
// exception in one place.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace deckforge {

// Append new kinds at the end; the numbering is stable.
enum class ErrorKind : std::uint8_t {
    Zip,
    Xml,
    Unsupported,
    InvalidArgument,
    Io,
    Render,
    Ocr,
};

// The part of an operating-system error that callers branch on.
enum class IoKind : std::uint8_t {
    NotFound,
    Other,
};

class CoreError {
public:
    static CoreError zip(std::string text) { return {ErrorKind::Zip, std::move(text)}; }
    static CoreError xml(std::string text) { return {ErrorKind::Xml, std::move(text)}; }
    static CoreError unsupported(std::string text) { return {ErrorKind::Unsupported, std::move(text)}; }
    static CoreError invalid_argument(std::string_view text) { return {ErrorKind::InvalidArgument, std::string(text)}; }
    static CoreError render(std::string text) { return {ErrorKind::Render, std::move(text)}; }
    static CoreError ocr(std::string text) { return {ErrorKind::Ocr, std::move(text)}; }
    // An I/O error from an errno value; the text is the system's description.
    static CoreError io_from_errno(int os_error);
    // An I/O error of a given kind that did not come from the system.
    static CoreError io(IoKind io_kind, std::string text);

    ErrorKind kind() const { return kind_; }
    // The payload text, without the kind prefix.
    const std::string& text() const { return text_; }
    // For Io errors: the errno value, 0 when the error was constructed.
    int os_error() const { return os_error_; }
    IoKind io_kind() const { return io_kind_; }
    // The fixed lower-case prefix of the kind followed by the payload text.
    std::string display() const;

private:
    CoreError(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    ErrorKind kind_;
    IoKind io_kind_ = IoKind::Other;
    int os_error_ = 0;
    std::string text_;
};

std::string_view error_prefix(ErrorKind kind);

template <class T>
using CoreResult = std::expected<T, CoreError>;

}  // namespace deckforge
