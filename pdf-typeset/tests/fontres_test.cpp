#include "pdf-typeset/fontres.hpp"

#include <gtest/gtest.h>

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
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", latin, asian, complex, "Latin"},  // Arabic is not east-asian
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
