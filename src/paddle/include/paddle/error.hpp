// The error value of the OCR library. Every message of this library begins
// with "paddle: " or is a decoder's own text behind the "decode error: "
// prefix; the deck side turns a PaddleError into its own error kind Ocr.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace deckforge::paddle {

enum class PaddleErrorKind : std::uint8_t {
    Unsupported,
    InvalidArgument,
    Io,
    Decode,
};

class PaddleError {
public:
    static PaddleError unsupported(std::string text) { return {PaddleErrorKind::Unsupported, std::move(text)}; }
    static PaddleError invalid_argument(std::string text) { return {PaddleErrorKind::InvalidArgument, std::move(text)}; }
    static PaddleError io(std::string text) { return {PaddleErrorKind::Io, std::move(text)}; }
    static PaddleError decode(std::string text) { return {PaddleErrorKind::Decode, std::move(text)}; }

    PaddleErrorKind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    // The kind's fixed prefix ("unsupported: ", "invalid argument: ",
    // "io error: ", "decode error: ") followed by the text.
    std::string display() const;

private:
    PaddleError(PaddleErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    PaddleErrorKind kind_;
    std::string text_;
};

template <class T>
using PaddleResult = std::expected<T, PaddleError>;

}  // namespace deckforge::paddle
