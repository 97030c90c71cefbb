#include "pdf-typeset/context.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "faces/database_access.hpp"
#include "sfnt_builder.hpp"

namespace deckforge::typeset {
namespace {

// Compiled-in faces only, so results do not depend on the machine's fonts.
DocumentContext compiled_only() {
    auto context = create_document_context(HostPlatform::Linux, false);
    EXPECT_TRUE(context.has_value());
    return std::move(*context);
}

Degradation substituted(const char* requested, const char* substitute) {
    return {degrade::FontSubstituted{requested, substitute}};
}

struct ResolveCase {
    const char* requested;
    bool bold, italic;
    const char* postscript;
    std::vector<Degradation> raised;
};

TEST(ResolveFamily, DirectSubstitutedAndLastResort) {
    const ResolveCase cases[] = {
        {"Liberation Sans", true, false, "LiberationSans-Bold", {}},
        {"  LIBERATION   serif ", false, true, "LiberationSerif-Italic", {}},
        {"Times New Roman", true, true, "LiberationSerif-BoldItalic", {substituted("Times New Roman", "Liberation Serif")}},
        // No Carlito among the compiled-in faces.
        {"Calibri", false, false, "LiberationSans", {substituted("Calibri", "Liberation Sans")}},
        {"\xe5\xae\x8b\xe4\xbd\x93", false, false, "LiberationSans",
         {substituted("\xe5\xae\x8b\xe4\xbd\x93", "Liberation Sans")}},
        {"No Such Family", true, false, "LiberationSans-Bold", {substituted("No Such Family", "Liberation Sans")}},
        {"Noto Sans Math", true, false, "NotoSansMath-Regular",
         {{degrade::FontStyleMissing{true, false, "Noto Sans Math"}}}},
        {"Nope", false, true, "LiberationSans-Italic", {substituted("Nope", "Liberation Sans")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        DocumentContext context = compiled_only();
        const ResolvedFace face = context.resolve_family(c.requested, c.bold, c.italic);
        EXPECT_EQ(face.postscript_name, c.postscript);
        EXPECT_EQ(face.bold, c.bold);
        EXPECT_EQ(face.italic, c.italic);
        EXPECT_EQ(context.resolver().database().face(face.face)->postscript_name, c.postscript);
        EXPECT_EQ(context.degradations(), c.raised);
        context.resolve_family(c.requested, c.bold, c.italic);
        EXPECT_EQ(context.degradations().size(), c.raised.size()) << "memoised requests raise nothing new";
    }
}

TEST(ResolveFamily, MemoisedPerExactText) {
    DocumentContext context = compiled_only();
    const auto first = context.resolve_family("Calibri", false, false);
    const auto second = context.resolve_family("calibri  ", false, false);
    context.resolve_family("Calibri", true, false);
    EXPECT_EQ(first.face, second.face);
    EXPECT_EQ(first.family, "Liberation Sans");
    const std::vector<Degradation> expected{substituted("Calibri", "Liberation Sans"),
                                            substituted("calibri  ", "Liberation Sans"),
                                            substituted("Calibri", "Liberation Sans")};
    EXPECT_EQ(context.degradations(), expected);
}

TEST(FaceForChar, FallbackWalkAndGlyphMissingOnce) {
    DocumentContext context = compiled_only();
    const auto sans = context.resolve_family("Liberation Sans", false, false);
    const auto bold = context.resolve_family("Liberation Sans", true, false);
    const std::uint32_t own = context.face_for_char(sans, U'A');
    EXPECT_EQ(context.fonts()[own].file.postscript_name, "LiberationSans");
    EXPECT_TRUE(context.degradations().empty());

    // Mathematical bold capital A: only Noto Sans Math has it.
    const std::uint32_t math = context.face_for_char(sans, U'\U0001D400');
    EXPECT_EQ(context.fonts()[math].file.postscript_name, "NotoSansMath-Regular");
    EXPECT_NE(glyph_for(context.fonts()[math], U'\U0001D400'), 0);
    EXPECT_EQ(context.face_for_char(sans, U'\U0001D400'), math);
    EXPECT_EQ(context.face_for_char(bold, U'\U0001D400'), math);  // same family text: no second record

    // Nothing compiled in covers CJK: the resolved face draws its glyph 0.
    EXPECT_EQ(context.face_for_char(sans, U'\u4E2D'), own);
    EXPECT_EQ(context.face_for_char(sans, U'\u4E2D'), own);

    const std::vector<Degradation> expected{{degrade::GlyphMissing{U'\U0001D400', "Liberation Sans"}},
                                            {degrade::GlyphMissing{U'\u4E2D', "Liberation Sans"}}};
    EXPECT_EQ(context.degradations(), expected);
    EXPECT_EQ(context.fonts().size(), 2u);
}

TEST(FaceForChar, FallbackNeverReturnsTheResolvedFaceForAMissingGlyph) {
    DocumentContext context = compiled_only();
    // Noto Sans Math lacks the euro sign; the walk reaches Liberation Sans.
    const auto math = context.resolve_family("Noto Sans Math", false, false);
    const std::uint32_t index = context.face_for_char(math, U'\u20AC');
    EXPECT_EQ(context.fonts()[index].file.postscript_name, "LiberationSans");
    ASSERT_EQ(context.degradations().size(), 1u);
    EXPECT_EQ(context.degradations()[0], (Degradation{degrade::GlyphMissing{U'\u20AC', "Noto Sans Math"}}));
}

TEST(UseFace, LoadsOnceAndSubstitutesUnparseableFaces) {
    FaceDatabase database;
    FaceEntry broken;
    broken.families = {"Broken"};
    broken.postscript_name = "Broken";
    broken.path = (std::filesystem::temp_directory_path() / "deckforge-no-such-font.ttf").string();
    FaceDatabaseAccess::append(database, broken);
    auto resolver = FontResolver::create(std::move(database), HostPlatform::Linux);
    ASSERT_TRUE(resolver.has_value());
    DocumentContext context(std::move(*resolver));

    const FaceId broken_id = context.resolver().database().faces()[0].id;
    const std::uint32_t index = context.use_face(broken_id);
    EXPECT_EQ(context.use_face(broken_id), index);
    ASSERT_EQ(context.fonts().size(), 1u);
    EXPECT_EQ(context.fonts()[index].file.postscript_name, "LiberationSans");
    EXPECT_TRUE(context.covers(broken_id, U'A'));
    EXPECT_FALSE(context.covers(broken_id, U'\u4E2D'));

    const auto resolved = context.resolve_family("Broken", false, false);
    EXPECT_EQ(resolved.face, broken_id);
    EXPECT_EQ(context.face_for_char(resolved, U'A'), index);
    EXPECT_TRUE(context.degradations().empty());
}

class FontMap : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("deckforge-font-map-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::string write(const char* name, const std::string& bytes) {
        const auto path = directory_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path directory_;
};

TEST_F(FontMap, FileFacesComeUnderTheirOwnNames) {
    testing::MiniFont regular, bold;
    regular.family = bold.family = "Mini Sans";
    bold.postscript = "MiniSans-Bold";
    bold.weight = 700;
    const std::string collection =
        testing::write_fonts({testing::mini_tables(regular), testing::mini_tables(bold)});

    DocumentContext context = compiled_only();
    apply_font_map(context, {{"Ignored Key", write("mini.ttc", collection)}, {"Broken", write("broken.ttf", "junk")}});
    const auto face = context.resolve_family("mini sans", true, false);
    EXPECT_EQ(face.family, "Mini Sans");
    EXPECT_EQ(face.postscript_name, "MiniSans-Bold");
    EXPECT_EQ(face.face_index, 1u);
    context.resolve_family("Ignored Key", false, false);
    const std::vector<Degradation> expected{substituted("Ignored Key", "Liberation Sans")};
    EXPECT_EQ(context.degradations(), expected);
}

TEST_F(FontMap, SystemCollectionFile) {
    const char* path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    DocumentContext context = compiled_only();
    apply_font_map(context, {{"x", path}});
    EXPECT_GT(context.resolver().database().faces().size(), 15u + 4u);
    const auto face = context.resolve_family("Noto Sans CJK SC", false, false);
    EXPECT_EQ(face.postscript_name, "NotoSansCJKsc-Regular");
    EXPECT_TRUE(context.degradations().empty());
    const auto latin = context.resolve_family("Liberation Sans", false, false);
    EXPECT_EQ(context.fonts()[context.face_for_char(latin, U'\u4E2D')].file.postscript_name, "NotoSansCJKsc-Regular");
}

TEST_F(FontMap, OverridesInAscendingKeyOrder) {
    DocumentContext context = compiled_only();
    apply_font_map(context, {
                                {"CALIBRI", "Liberation Serif"},  // sorts before "Calibri", which replaces it
                                {"Calibri", "Liberation Mono"},
                                {"Times New Roman", directory_.string()},  // an unreadable file: ignored
                                {"Foo", "No Such Family"},
                            });
    EXPECT_EQ(context.resolve_family("Calibri", false, false).postscript_name, "LiberationMono");
    EXPECT_EQ(context.resolve_family("Times New Roman", false, false).postscript_name, "LiberationSerif");
    EXPECT_EQ(context.resolve_family("foo", false, false).postscript_name, "LiberationSans");
    const std::vector<Degradation> expected{substituted("Calibri", "Liberation Mono"),
                                            substituted("Times New Roman", "Liberation Serif"),
                                            substituted("foo", "Liberation Sans")};
    EXPECT_EQ(context.degradations(), expected);
}

TEST(DocumentContext, WithSystemFonts) {
    auto context = create_document_context(HostPlatform::Linux, true);
    ASSERT_TRUE(context.has_value());
    const auto& faces = context->resolver().database().faces();
    ASSERT_GE(faces.size(), 15u);
    // The compiled-in faces come after the system's, in their fixed order.
    EXPECT_EQ(faces[faces.size() - 15].postscript_name, "LiberationSans");
    EXPECT_TRUE(faces[faces.size() - 15].path.empty());
    EXPECT_TRUE(context->images().empty());
    EXPECT_TRUE(context->fonts().empty());
}

}  // namespace
}  // namespace deckforge::typeset
