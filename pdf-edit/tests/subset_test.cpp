#include "pdf-edit/subset.hpp"

#include <gtest/gtest.h>

TEST(SubsetTag, EmptyUse) { EXPECT_EQ(deckforge::edit::subset_tag({}), "BJACAS"); }
