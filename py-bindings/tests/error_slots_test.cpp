#include <gtest/gtest.h>

#include <cerrno>

#include "error_slots.hpp"

namespace deckforge::py {
namespace {

TEST(ErrorSlots, EveryKindMapsToItsException) {
    const std::pair<CoreError, ExceptionSlot> cases[] = {
        {CoreError::zip("x"), ExceptionSlot::PptZipError},
        {CoreError::xml("x"), ExceptionSlot::PptXmlError},
        {CoreError::unsupported("x"), ExceptionSlot::PptUnsupportedError},
        {CoreError::invalid_argument("x"), ExceptionSlot::ValueError},
        {CoreError::io_from_errno(ENOENT), ExceptionSlot::FileNotFoundError},
        {CoreError::io(IoKind::NotFound, "gone"), ExceptionSlot::FileNotFoundError},
        {CoreError::io_from_errno(EISDIR), ExceptionSlot::OSError},
        {CoreError::io_from_errno(EACCES), ExceptionSlot::OSError},
        {CoreError::render("x"), ExceptionSlot::PptError},
        {CoreError::ocr("x"), ExceptionSlot::PptOcrError},
    };
    for (const auto& [error, slot] : cases) EXPECT_EQ(exception_slot(error), slot) << error.display();
}

TEST(ErrorSlots, DisplayedMessagesCarryTheKindPrefix) {
    EXPECT_EQ(CoreError::zip("open archive: bad").display(), "zip error: open archive: bad");
    EXPECT_EQ(CoreError::xml("no slides could be parsed").display(), "xml error: no slides could be parsed");
    EXPECT_EQ(CoreError::unsupported("x").display(), "unsupported: x");
    EXPECT_EQ(CoreError::invalid_argument("x").display(), "invalid argument: x");
    EXPECT_EQ(CoreError::render("x").display(), "render error: x");
    EXPECT_EQ(CoreError::ocr("paddle: x").display(), "ocr error: paddle: x");
    EXPECT_EQ(CoreError::io_from_errno(ENOENT).display(), "io error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace deckforge::py
