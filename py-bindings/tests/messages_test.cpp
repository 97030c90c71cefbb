#include <gtest/gtest.h>

#include "messages.hpp"

namespace deckforge::py {
namespace {

TEST(Messages, Representations) {
    EXPECT_EQ(presentation_repr(3, 12192000, 6858000),
              "<deckforge.Presentation slide_count=3 slide_size=(12192000, 6858000)>");
    EXPECT_EQ(presentation_repr(1, 0, -5), "<deckforge.Presentation slide_count=1 slide_size=(0, -5)>");
    EXPECT_EQ(slide_repr(0, 12), "<deckforge.Slide index=0 shapes=12>");
}

TEST(Messages, SlideIndexError) {
    EXPECT_EQ(slide_index_error("3", 3), "slide index 3 out of range (slide_count = 3)");
    EXPECT_EQ(slide_index_error("-1", 0), "slide index -1 out of range (slide_count = 0)");
}

}  // namespace
}  // namespace deckforge::py
