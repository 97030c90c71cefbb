// Which Python exception class each native error becomes.
#pragma once

#include <cstdint>

#include "ppt-core/core_error.hpp"

namespace deckforge::py {

enum class ExceptionSlot : std::uint8_t {
    PptError,
    PptZipError,
    PptXmlError,
    PptUnsupportedError,
    PptOcrError,
    ValueError,
    FileNotFoundError,
    OSError,
};

ExceptionSlot exception_slot(const CoreError& error);

}  // namespace deckforge::py
