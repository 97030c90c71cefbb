/*
 * Checks the integer and on/off attribute parsers against exact text: an optional sign, decimal
 * digits only, no surrounding space, and std::nullopt for anything out of the target type's range
 * or not an integer at all.
 */
#include <gtest/gtest.h>

#include "attribute_values.hpp"

namespace deckforge {
namespace {

struct I64Case {
    const char* text;
    std::optional<std::int64_t> expected;
};

TEST(AttributeValues, SignedSixtyFourBit) {
    // Each row pairs input text with its expected result; the INT64 bounds are accepted exactly,
    // while one past the maximum, a decimal point, a hex prefix, a doubled sign, a lone sign or
    // padding all fail.
    const I64Case cases[] = {
        {"12192000", 12192000},
        {"+5", 5},
        {"-42", -42},
        {"0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"12.5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_i64(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AttributeValues, UnsignedThirtyTwoBit) {
    EXPECT_EQ(parse_u32("4294967295"), 4294967295u);
    EXPECT_EQ(parse_u32("+7"), 7u);
    EXPECT_EQ(parse_u32("4294967296"), std::nullopt);
    EXPECT_EQ(parse_u32("-1"), std::nullopt);
    EXPECT_EQ(parse_u32("+"), std::nullopt);
    EXPECT_EQ(parse_u32(""), std::nullopt);
}

TEST(AttributeValues, NarrowIntegers) {
    EXPECT_EQ(parse_i32("-2147483648"), INT32_MIN);
    EXPECT_EQ(parse_i32("2147483648"), std::nullopt);
    EXPECT_EQ(parse_u8("255"), 255);
    EXPECT_EQ(parse_u8("300"), std::nullopt);
    EXPECT_EQ(parse_u8("+3"), 3);
}

TEST(AttributeValues, OnOff) {
    for (const char* yes : {"1", "true", "TRUE", "True", "on", "ON", "oN"}) EXPECT_TRUE(parse_on_off(yes)) << yes;
    // Words are matched without regard to case, but "yes", "off", padded text and digits other
    // than 1 all read as false rather than failing.
    for (const char* no : {"0", "false", "yes", "", " 1", "true ", "2", "off"}) EXPECT_FALSE(parse_on_off(no)) << no;
}

}  // namespace
}  // namespace deckforge
