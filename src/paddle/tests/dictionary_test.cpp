#include "paddle/dictionary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paddle/ocr_engine.hpp"

namespace deckforge::paddle {
namespace {

using Entries = std::vector<std::string>;

TEST(BuildDictionary, SplitsDropsTheTrailingPieceAndBlanksEntryZero) {
    struct Case {
        const char* text;
        Entries expected;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"blank\n", {""}},
        {"blank\na\nb\n", {"", "a", "b"}},
        // Without a final "\n" the last piece is an entry.
        {"blank\na\nb", {"", "a", "b"}},
        // Only the one piece after the final "\n" is dropped; empty lines
        // before it are entries.
        {"blank\na\n\n", {"", "a", ""}},
        {"blank\n\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3\n \n", {"", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", " "}},
        // Entry 0 is emptied whatever it holds.
        {"x\ny\n", {"", "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(build_dictionary(c.text), c.expected) << "text: " << c.text;
}

TEST(CompiledDictionary, IsThePpOcrV5ListWithBlankAndSpace) {
    const std::string_view text = ppocrv5_dictionary_text();
    EXPECT_EQ(text.size(), 74'020U);
    EXPECT_TRUE(text.starts_with("blank\n"));
    EXPECT_TRUE(text.ends_with("\n \n"));
    EXPECT_EQ(text.find('\r'), std::string_view::npos);

    const Entries entries = build_dictionary(text);
    ASSERT_EQ(entries.size(), 18'385U);
    EXPECT_EQ(entries[0], "");
    EXPECT_EQ(entries[1], "\u3000");  // ideographic space
    EXPECT_EQ(entries[2], "\u4e00");  // 一
    EXPECT_EQ(entries[16'163], "0");
    EXPECT_EQ(entries[16'179], "A");
    EXPECT_EQ(entries[16'209], "a");
    EXPECT_EQ(entries[18'383], "\U0001F567");  // the last character of the list
    EXPECT_EQ(entries[18'384], " ");
    for (std::size_t id = 1; id < entries.size(); ++id) ASSERT_FALSE(entries[id].empty()) << "class " << id;
}

TEST(CompiledDictionary, IsTheEnginesDictionary) {
    const OcrEngine engine([](auto...) -> PaddleResult<SharedPlan> { return nullptr; });
    const auto dictionary = engine.dictionary();
    ASSERT_EQ(dictionary.size(), 18'385U);
    EXPECT_EQ(dictionary.front(), "");
    EXPECT_EQ(dictionary.back(), " ");
}

}  // namespace
}  // namespace deckforge::paddle
