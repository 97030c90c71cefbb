// The error value of the PDF library: fourteen variants, each with a fixed
// display template and a short stable code. Append new variants at the end;
// the numbering is stable.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace deckforge::pdf {

enum class ErrorKind : std::uint8_t {
    Io,
    Syntax,
    UnexpectedEof,
    Filter,
    Decode,
    LimitExceeded,
    Source,
    Xref,
    MissingObject,
    ReferenceCycle,
    Unsupported,
    InvalidArgument,
    Redaction,
    IncrementalRequiresCleanParse,
};

// The limits a reader enforces; LimitExceeded names which one was hit.
// Append new kinds at the end.
enum class LimitKind : std::uint8_t {
    DecompressedStream,
    DecodeRatio,
    ObjstmObjects,
    Objects,
    RecursionDepth,
    DecodedTotal,
};

std::string_view limit_name(LimitKind limit);

class Error {
public:
    static Error io(int os_error);
    static Error syntax(std::uint64_t offset, std::string message);
    static Error unexpected_eof(std::uint64_t offset);
    static Error filter(std::string filter, std::string message);
    static Error decode(std::string filter, std::string message);
    static Error limit_exceeded(LimitKind limit);
    static Error source(std::string message);
    static Error xref(std::uint64_t offset, std::string message);
    static Error missing_object(std::uint32_t num, std::uint16_t gen);
    static Error reference_cycle(std::uint32_t num, std::uint16_t gen);
    static Error unsupported(std::string message);
    static Error invalid_argument(std::string message);
    static Error redaction(std::string message);
    static Error incremental_requires_clean_parse();

    ErrorKind kind() const { return kind_; }
    // The short stable code, e.g. "unexpected-eof".
    std::string_view code() const;
    // The display template filled with the fields.
    std::string display() const;

    std::uint64_t offset() const { return offset_; }
    const std::string& message() const { return message_; }
    const std::string& filter_name() const { return filter_; }
    std::uint32_t object_number() const { return num_; }
    std::uint16_t generation() const { return gen_; }
    LimitKind limit() const { return limit_; }
    int os_error() const { return os_error_; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    explicit Error(ErrorKind kind) : kind_(kind) {}

    ErrorKind kind_;
    std::uint64_t offset_ = 0;
    std::string message_;
    std::string filter_;
    std::uint32_t num_ = 0;
    std::uint16_t gen_ = 0;
    LimitKind limit_ = LimitKind::DecompressedStream;
    int os_error_ = 0;
};

template <class T>
using Result = std::expected<T, Error>;

}  // namespace deckforge::pdf
