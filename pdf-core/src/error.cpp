/*
 * Builds and renders the library's error values. Each factory starts from an Error of one kind and
 * fills only the fields that kind's text uses: offset, message, filter name, limit, or object
 * number and generation. code() turns the kind into a stable hyphenated identifier, and display()
 * turns it into a readable sentence built from those fields. A factory and its display case must
 * therefore agree on which fields are set.
 */
#include "pdf-core/error.hpp"

#include <cstring>

namespace deckforge::pdf {

std::string_view limit_name(LimitKind limit) {
    switch (limit) {
    case LimitKind::DecompressedStream: return "decompressed-stream";
    case LimitKind::DecodeRatio: return "decode-ratio";
    case LimitKind::ObjstmObjects: return "objstm-objects";
    case LimitKind::Objects: return "objects";
    case LimitKind::RecursionDepth: return "recursion-depth";
    case LimitKind::DecodedTotal: return "decoded-total";
    }
    // Reached only for a value outside the listed enumerators, since every case returns.
    return "unknown";
}

// Keeps the raw number in os_error_ and builds the message from the system's text followed by the
// number, giving for 2 something like "<text> (os error 2)".
Error Error::io(int os_error) {
    Error error(ErrorKind::Io);
    error.os_error_ = os_error;
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    error.message_ = std::string(strerror_r(os_error, buffer, sizeof buffer)) + " (os error " +
                     std::to_string(os_error) + ")";
    return error;
}

// Syntax and xref errors both pair a byte offset with a message; display() prints e.g. "syntax
// error at offset 120: <message>".
Error Error::syntax(std::uint64_t offset, std::string message) {
    Error error(ErrorKind::Syntax);
    error.offset_ = offset;
    error.message_ = std::move(message);
    return error;
}

// Carries only the offset; display() adds no message for this kind.
Error Error::unexpected_eof(std::uint64_t offset) {
    Error error(ErrorKind::UnexpectedEof);
    error.offset_ = offset;
    return error;
}

Error Error::filter(std::string filter, std::string message) {
    Error error(ErrorKind::Filter);
    error.filter_ = std::move(filter);
    error.message_ = std::move(message);
    return error;
}

Error Error::decode(std::string filter, std::string message) {
    Error error(ErrorKind::Decode);
    error.filter_ = std::move(filter);
    error.message_ = std::move(message);
    return error;
}

// Only the limit is stored; display() names it through limit_name.
Error Error::limit_exceeded(LimitKind limit) {
    Error error(ErrorKind::LimitExceeded);
    error.limit_ = limit;
    return error;
}

// display() prefixes this message with "source out of bounds: ".
Error Error::source(std::string message) {
    Error error(ErrorKind::Source);
    error.message_ = std::move(message);
    return error;
}

Error Error::xref(std::uint64_t offset, std::string message) {
    Error error(ErrorKind::Xref);
    error.offset_ = offset;
    error.message_ = std::move(message);
    return error;
}

// Object number and generation are the whole payload; display() prints them as e.g. "missing
// object 12 0".
Error Error::missing_object(std::uint32_t num, std::uint16_t gen) {
    Error error(ErrorKind::MissingObject);
    error.num_ = num;
    error.gen_ = gen;
    return error;
}

Error Error::reference_cycle(std::uint32_t num, std::uint16_t gen) {
    Error error(ErrorKind::ReferenceCycle);
    error.num_ = num;
    error.gen_ = gen;
    return error;
}

Error Error::unsupported(std::string message) {
    Error error(ErrorKind::Unsupported);
    error.message_ = std::move(message);
    return error;
}

Error Error::invalid_argument(std::string message) {
    Error error(ErrorKind::InvalidArgument);
    error.message_ = std::move(message);
    return error;
}

Error Error::redaction(std::string message) {
    Error error(ErrorKind::Redaction);
    error.message_ = std::move(message);
    return error;
}

// Has no fields; its text is fixed.
Error Error::incremental_requires_clean_parse() { return Error(ErrorKind::IncrementalRequiresCleanParse); }

// Identifiers are lowercase and hyphenated in the same style as limit_name's, and "unknown" covers
// values outside the enum.
std::string_view Error::code() const {
    switch (kind_) {
    case ErrorKind::Io: return "io";
    case ErrorKind::Syntax: return "syntax";
    case ErrorKind::UnexpectedEof: return "unexpected-eof";
    case ErrorKind::Filter: return "filter";
    case ErrorKind::Decode: return "decode";
    case ErrorKind::LimitExceeded: return "limit-exceeded";
    case ErrorKind::Source: return "source";
    case ErrorKind::Xref: return "xref";
    case ErrorKind::MissingObject: return "missing-object";
    case ErrorKind::ReferenceCycle: return "reference-cycle";
    case ErrorKind::Unsupported: return "unsupported";
    case ErrorKind::InvalidArgument: return "invalid-argument";
    case ErrorKind::Redaction: return "redaction";
    case ErrorKind::IncrementalRequiresCleanParse: return "incremental-requires-clean-parse";
    }
    return "unknown";
}

std::string Error::display() const {
    // Formatted once up front, even for kinds that print no offset, because several cases share
    // it.
    const std::string offset = std::to_string(offset_);
    switch (kind_) {
    case ErrorKind::Io: return "io error: " + message_;
    case ErrorKind::Syntax: return "syntax error at offset " + offset + ": " + message_;
    case ErrorKind::UnexpectedEof: return "unexpected end of input at offset " + offset;
    case ErrorKind::Filter: return "filter error in " + filter_ + ": " + message_;
    case ErrorKind::Decode: return "decode error in " + filter_ + ": " + message_;
    // For example, LimitKind::DecodeRatio renders as "limit exceeded: decode-ratio".
    case ErrorKind::LimitExceeded: return "limit exceeded: " + std::string(limit_name(limit_));
    case ErrorKind::Source: return "source out of bounds: " + message_;
    case ErrorKind::Xref: return "xref error at offset " + offset + ": " + message_;
    case ErrorKind::MissingObject: return "missing object " + std::to_string(num_) + " " + std::to_string(gen_);
    case ErrorKind::ReferenceCycle:
        return "reference cycle at object " + std::to_string(num_) + " " + std::to_string(gen_);
    case ErrorKind::Unsupported: return "unsupported: " + message_;
    case ErrorKind::InvalidArgument: return "invalid argument: " + message_;
    case ErrorKind::Redaction: return "redaction failed (fail-closed): " + message_;
    case ErrorKind::IncrementalRequiresCleanParse:
        return "incremental save requires a clean parse; use full save";
    }
    return "error";
}

}  // namespace deckforge::pdf
