#include "pdf-typeset/fontres.hpp"

#include <gtest/gtest.h>

#include "fontres/symbol_charts.hpp"

namespace deckforge::typeset {
namespace {

TEST(NormalizeFamily, NfkcLowerCaseAndWhiteSpace) {
    const std::pair<const char*, const char*> cases[] = {
        {"Liberation Sans", "liberation sans"},
        {"  LIBERATION \t\n  Sans  ", "liberation sans"},
        {"Liberation\xc2\xa0Sans", "liberation sans"},              // no-break space
        {"Liberation\xe3\x80\x80Sans", "liberation sans"},          // ideographic space
        {"\xef\xbc\xa1\xef\xbd\x92\xef\xbd\x89\xef\xbd\x81\xef\xbd\x8c", "arial"},  // full-width letters
        {"\xef\xac\x81ne", "fine"},                                 // the fi ligature
        {"\xe1\xba\x9e", "\xc3\x9f"},                               // capital sharp s
        {"\xce\xa3\xce\xa3", "\xcf\x83\xcf\x82"},                   // sigma, final sigma at the end
        {"\xce\xa3 A", "\xcf\x83 a"},                               // a lone sigma is not word-final
        {"A\xce\xa3 B", "a\xcf\x82 b"},
        {"\xc4\xb0", "i\xcc\x87"},                                  // dotted capital I
        {"\xe5\xbe\xae\xe8\xbd\xaf\xe9\x9b\x85\xe9\xbb\x91", "\xe5\xbe\xae\xe8\xbd\xaf\xe9\x9b\x85\xe9\xbb\x91"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(normalize_family(input), expected) << input;
}

TEST(RunFamily, ChoosesTheTypefaceForTheText) {
    const std::optional<std::string> none;
    const std::optional<std::string> latin = "Latin", asian = "Asian", complex = "Complex";
    struct Case {
        const char* text;
        const std::optional<std::string>&latin, &asian, &complex;
        const char* expected;
    };
    const Case cases[] = {
        {"Hello", latin, asian, complex, "Latin"},
        {"Hello \xe4\xb8\xad", latin, asian, complex, "Asian"},
        {"\xe4\xb8\xad", latin, none, complex, "Latin"},
        {"Hello", none, asian, complex, "Asian"},
        {"Hello", none, none, complex, "Complex"},
        {"\xe4\xb8\xad", none, none, complex, "Complex"},
        {"Hello", none, none, none, "Calibri"},
        {"\xea\xb0\x80", latin, asian, none, "Asian"},           // hangul
        {"\xe3\x80\x81", latin, asian, none, "Asian"},           // ideographic comma
        {"\xef\xbc\x81", latin, asian, none, "Asian"},           // full-width exclamation mark
        {"\xf0\xa0\x80\x80", latin, asian, none, "Asian"},       // U+20000
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", latin, asian, complex, "Complex"},  // Arabic
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", latin, asian, none, "Latin"},
        {"\xe0\xb8\x9c 12", latin, asian, complex, "Complex"},  // Thai with digits
        {"12 %", latin, asian, complex, "Latin"},
        {"\xe4\xb8", latin, asian, none, "Latin"},               // a cut-off sequence decodes to nothing asian
    };
    for (const auto& c : cases) EXPECT_EQ(run_family(c.text, c.latin, c.asian, c.complex), c.expected) << c.text;
}

TEST(FontResolver, CompiledInTablesAndPinnedFace) {
    auto resolver = FontResolver::create(FaceDatabase{}, HostPlatform::Linux);
    ASSERT_TRUE(resolver.has_value());
    EXPECT_EQ(resolver->database().faces().size(), 15u);
    EXPECT_EQ(resolver->family_faces("liberation sans").size(), 4u);
    EXPECT_EQ(resolver->family_faces("liberation mono").size(), 4u);
    EXPECT_EQ(resolver->family_faces("noto sans math").size(), 1u);
    // Every family of the fallback tail is compiled in.
    for (const char* tail : {"noto sans symbols 2", "noto sans symbols2", "noto sans symbols"})
        EXPECT_EQ(resolver->family_faces(tail).size(), 1u) << tail;
    EXPECT_TRUE(resolver->family_faces("Liberation Sans").empty());  // lookups take normalised names
    const FaceEntry* pinned = resolver->database().face(resolver->pinned_face());
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(pinned->postscript_name, "LiberationSans");

    const std::vector<std::string> linux_list{"noto sans cjk sc", "noto sans sc", "noto serif cjk sc",
                                              "wenquanyi zen hei", "dejavu sans", "noto sans math",
                                              "noto sans symbols 2", "noto sans symbols", "liberation sans"};
    EXPECT_EQ(resolver->fallback_list(), linux_list);
    for (const auto platform : {HostPlatform::MacOs, HostPlatform::Windows}) {
        auto other = FontResolver::create(FaceDatabase{}, platform);
        ASSERT_TRUE(other.has_value());
        const auto& list = other->fallback_list();
        EXPECT_EQ(list.front(), platform == HostPlatform::MacOs ? "pingfang sc" : "microsoft yahei");
        EXPECT_EQ(list.back(), "liberation sans");
    }
}

TEST(FontResolver, AddingFilesNeverRenumbers) {
    auto resolver = FontResolver::create(FaceDatabase{}, HostPlatform::Linux);
    ASSERT_TRUE(resolver.has_value());
    const FaceId pinned = resolver->pinned_face();
    const std::vector<FaceId> before(resolver->family_faces("liberation sans").begin(),
                                     resolver->family_faces("liberation sans").end());
    EXPECT_EQ(resolver->add_font_file(last_resort_font()), 1u);
    const auto after = resolver->family_faces("liberation sans");
    ASSERT_EQ(after.size(), 5u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(resolver->pinned_face(), pinned);
    EXPECT_EQ(resolver->add_font_file(FontBytes::owned("not a font")), 0u);
}

}  // namespace
}  // namespace deckforge::typeset

namespace deckforge::typeset {
namespace {

TEST(SymbolCharts, CodesReadAsUnicode) {
    struct Case {
        SymbolFont font;
        char32_t code, expected;
    };
    const Case cases[] = {
        // The bullets decks use, each as the byte and as the private-use code.
        {SymbolFont::Wingdings, U'l', U'\u25CF'}, {SymbolFont::Wingdings, 0xF06C, U'\u25CF'},
        {SymbolFont::Wingdings, 0xA7, U'\u25AA'}, {SymbolFont::Wingdings, 0xF0A7, U'\u25AA'},
        {SymbolFont::Wingdings, 0xD8, U'\u27A2'}, {SymbolFont::Wingdings, 0xF0D8, U'\u27A2'},
        {SymbolFont::Wingdings, 0xFC, U'\u2714'}, {SymbolFont::Wingdings, 0xF0FC, U'\u2714'},
        {SymbolFont::Wingdings, U'q', U'\u274F'}, {SymbolFont::Wingdings, U'v', U'\u2756'},
        {SymbolFont::Wingdings, U'n', U'\u25FC'}, {SymbolFont::Wingdings, U'u', U'\u25C6'},
        {SymbolFont::Wingdings, U' ', U' '},      {SymbolFont::Wingdings, 0xF020, U' '},
        {SymbolFont::Wingdings, 0x80, U'\U0001F10B'},  // a C1 code in the byte form still maps
        {SymbolFont::Symbol, U'a', U'\u03B1'},    {SymbolFont::Symbol, 0xF061, U'\u03B1'},
        {SymbolFont::Symbol, U'D', U'\u0394'},    {SymbolFont::Symbol, U'W', U'\u03A9'},
        {SymbolFont::Symbol, 0xB7, U'\u2022'},    {SymbolFont::Symbol, 0xF0B7, U'\u2022'},
        {SymbolFont::Symbol, 0xDE, U'\u21D2'},    {SymbolFont::Symbol, 0xE2, U'\u00AE'},
        {SymbolFont::Symbol, U'7', U'7'},
        {SymbolFont::Wingdings2, U'P', U'\U0001F5F8'}, {SymbolFont::Wingdings2, 0xF0F9, U'\u2042'},
        {SymbolFont::Wingdings3, U'!', U'\u2B60'}, {SymbolFont::Wingdings3, 0xF0F0, U'\U0001F897'},
        {SymbolFont::Webdings, U'!', U'\U0001F577'}, {SymbolFont::Webdings, 0xFF, U'\U0001F54A'},
        // No equivalent, or not a code of the font: unchanged.
        {SymbolFont::Wingdings, 0xFF, 0xFF},      {SymbolFont::Wingdings, 0xF0FF, 0xF0FF},
        {SymbolFont::Wingdings2, 0xFA, 0xFA},     {SymbolFont::Symbol, U'`', U'`'},
        {SymbolFont::Symbol, 0xF0E6, 0xF0E6},     {SymbolFont::Symbol, 0x7F, 0x7F},
        {SymbolFont::Wingdings, U'\n', U'\n'},    {SymbolFont::Wingdings, 0xF01F, 0xF01F},
        {SymbolFont::Wingdings, 0xF100, 0xF100},  {SymbolFont::Wingdings, U'\u25CF', U'\u25CF'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(symbol_to_unicode(c.font, c.code), c.expected)
            << "font " << int(c.font) << " code " << std::hex << std::uint32_t(c.code);
    }
}

TEST(SymbolCharts, EveryEntryIsAnOrdinaryCharacter) {
    // A mistyped entry would likely land in a surrogate or private-use block.
    for (const auto font : {SymbolFont::Symbol, SymbolFont::Wingdings, SymbolFont::Wingdings2, SymbolFont::Wingdings3,
                            SymbolFont::Webdings}) {
        for (char32_t code = 0x20; code <= 0xFF; ++code) {
            const char32_t c = symbol_to_unicode(font, code);
            if (c == code) continue;
            EXPECT_TRUE(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0xE000 && c <= 0xF8FF) &&
                        !(c >= 0xF0000))
                << "font " << int(font) << " code " << std::hex << std::uint32_t(code);
        }
    }
}

TEST(SymbolCharts, FamiliesAndText) {
    EXPECT_EQ(symbol_font("wingdings"), SymbolFont::Wingdings);
    EXPECT_EQ(symbol_font("wingdings 2"), SymbolFont::Wingdings2);
    EXPECT_EQ(symbol_font("wingdings 3"), SymbolFont::Wingdings3);
    EXPECT_EQ(symbol_font("webdings"), SymbolFont::Webdings);
    EXPECT_EQ(symbol_font("symbol"), SymbolFont::Symbol);
    EXPECT_EQ(symbol_font("Wingdings"), std::nullopt);  // names arrive normalised
    EXPECT_EQ(symbol_font("wingdings2"), std::nullopt);
    // A malformed byte reads as U+FFFD, as everywhere in the page builder.
    EXPECT_EQ(symbol_to_unicode(SymbolFont::Symbol, "a\xff" "b\xef\x81\xa7"), "\u03B1\uFFFD\u03B2\u03B3");
}

}  // namespace
}  // namespace deckforge::typeset
