/*
 * Maps each CoreError kind to the Python exception slot it is raised as.
 */
#include "error_slots.hpp"

namespace deckforge::py {

ExceptionSlot exception_slot(const CoreError& error) {
    switch (error.kind()) {
    case ErrorKind::Zip: return ExceptionSlot::PptZipError;
    case ErrorKind::Xml: return ExceptionSlot::PptXmlError;
    case ErrorKind::Unsupported: return ExceptionSlot::PptUnsupportedError;
    case ErrorKind::InvalidArgument: return ExceptionSlot::ValueError;
    case ErrorKind::Io:
        // Io errors split on the I/O kind, and only NotFound becomes FileNotFoundError.
        return error.io_kind() == IoKind::NotFound ? ExceptionSlot::FileNotFoundError : ExceptionSlot::OSError;
    case ErrorKind::Render: return ExceptionSlot::PptError;
    case ErrorKind::Ocr: return ExceptionSlot::PptOcrError;
    }
    // Reached only for a kind value outside the listed cases, which falls back to the base
    // PptError.
    return ExceptionSlot::PptError;
}

}  // namespace deckforge::py
