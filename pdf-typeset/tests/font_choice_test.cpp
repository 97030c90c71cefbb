// Which face a family missing from the database comes to: fontconfig's
// configured substitutions keep its class, and a symbol font's codes are
// drawn as the Unicode characters they stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fontres/resolver_state.hpp"
#include "pdf-typeset/context.hpp"
#include "pdf-typeset/flow.hpp"
#include "sfnt_builder.hpp"

namespace deckforge::typeset {
namespace {

DocumentContext make_context(bool system_fonts) {
    auto context = create_document_context(HostPlatform::Linux, system_fonts);
    EXPECT_TRUE(context.has_value());
    return std::move(*context);
}

Degradation substituted(const std::string& requested, const std::string& substitute) {
    return {degrade::FontSubstituted{requested, substitute}};
}

bool has_family(const DocumentContext& context, const std::string& family) {
    return !context.resolver().family_faces(normalize_family(family)).empty();
}

enum class Class { Serif, Monospace, LastResort };

struct ClassCase {
    const char* requested;
    Class expected;
    // The face expected where its package is installed; the case is skipped
    // on machines without it. Otherwise any face of the class will do.
    const char* family;
};

TEST(ConfiguredSubstitution, KeepsTheClassOfTheRequest) {
    const std::vector<std::string> serif = configured_families("serif");
    if (serif.empty()) GTEST_SKIP() << "fontconfig has no configuration";
    const ClassCase cases[] = {
        {"Palatino Linotype", Class::Serif, "P052"},  // fonts-urw-base35
        {"Palatino", Class::Serif, "P052"},
        {"Cambria", Class::Serif, "Caladea"},  // fonts-crosextra-caladea
        {"Georgia", Class::Serif, nullptr},
        {"Garamond", Class::Serif, nullptr},
        {"Courier New", Class::Monospace, "Liberation Mono"},
        {"Consolas", Class::Monospace, nullptr},
        // Known to fontconfig only as its default sans-serif: the last resort.
        {"FooBar", Class::LastResort, nullptr},
        {"Segoe UI", Class::LastResort, nullptr},
        // Read through their charts instead (below), never a text face.
        {"Wingdings", Class::LastResort, nullptr},
        {"Symbol", Class::LastResort, nullptr},
    };
    DocumentContext context = make_context(true);
    const bool any_serif =
        std::any_of(serif.begin(), serif.end(), [&](const std::string& f) { return has_family(context, f); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        if (c.family != nullptr && !has_family(context, c.family)) continue;
        if (c.family == nullptr && c.expected == Class::Serif && !any_serif) continue;
        const std::size_t before = context.degradations().size();
        const ResolvedFace face = context.resolve_family(c.requested, false, false);
        const std::vector<Degradation> raised(context.degradations().begin() + before, context.degradations().end());
        EXPECT_EQ(raised, std::vector<Degradation>{substituted(c.requested, face.family)});
        if (c.family != nullptr) {
            EXPECT_EQ(face.family, c.family);
        }
        switch (c.expected) {
        case Class::Serif:
            if (c.family == nullptr) {
                EXPECT_NE(std::find(serif.begin(), serif.end(), face.family), serif.end()) << face.family;
            }
            break;
        case Class::Monospace:
            EXPECT_TRUE(context.fonts()[context.use_face(face.face)].file.fixed_pitch) << face.family;
            break;
        case Class::LastResort:
            EXPECT_EQ(face.face, context.resolver().pinned_face()) << face.family;
            break;
        }
    }
}

TEST(ConfiguredSubstitution, NotConsultedWithoutTheSystemFonts) {
    // Compiled-in faces alone must resolve alike on every machine, even
    // though the configuration names compiled-in Liberation Mono here.
    DocumentContext context = make_context(false);
    EXPECT_EQ(context.resolve_family("Courier New", false, false).family, "Liberation Sans");
}

std::vector<const draw::Text*> texts(const LaidOut& laid) {
    std::vector<const draw::Text*> out;
    for (const DrawItem& item : laid.items)
        if (const auto* text = std::get_if<draw::Text>(&item.value)) out.push_back(text);
    return out;
}

TextRun run(std::string text, std::string family) {
    TextRun r;
    r.text = std::move(text);
    r.family = std::move(family);
    r.size = 12.0;
    return r;
}

LaidOut lay_out(DocumentContext& context, const ParagraphBlock& paragraph) {
    return layout_paragraphs(context, {paragraph}, 400.0, true);
}

TEST(SymbolFontRuns, WingdingsBulletDrawsTheBlackCircle) {
    DocumentContext context = make_context(false);
    ParagraphBlock p;
    p.runs = {run("item", "Liberation Sans")};
    p.bullet = Bullet{"l", "Wingdings", std::nullopt};
    p.left_indent = 18;
    const LaidOut laid = lay_out(context, p);
    const auto drawn = texts(laid);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->text, "\u25CF");
    EXPECT_NE(glyph_for(context.fonts()[drawn[0]->font], U'\u25CF'), 0);
    EXPECT_EQ(context.degradations(), std::vector<Degradation>{substituted("Wingdings", "Liberation Sans")});
}

TEST(SymbolFontRuns, MappedCharactersDrawFromWhicheverFaceHasThem) {
    struct Case {
        const char* family;
        const char* text;
        const char* drawn;
        const char* postscript;
        std::vector<Degradation> more;  // after the family's FontSubstituted
    };
    const Case cases[] = {
        // The private-use form; the pinned face has no arrowhead, a
        // compiled-in symbol face has, and nothing more is reported.
        {"Wingdings", "\xef\x83\x98", "\u27A2", "NotoSansSymbols2-Regular", {}},
        {"Symbol", "a", "\u03B1", "LiberationSans", {}},
        // No face has the interrobang: the ordinary missing-glyph path.
        {"Wingdings 2", "]", "\u203D", "LiberationSans", {{degrade::GlyphMissing{U'\u203D', "Liberation Sans"}}}},
        // No equivalent in the chart: drawn as stored.
        {"Wingdings", "\xc3\xbf", "\xc3\xbf", "LiberationSans", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DocumentContext context = make_context(false);
        ParagraphBlock p;
        p.runs = {run(c.text, c.family)};
        const LaidOut laid = lay_out(context, p);
        const auto drawn = texts(laid);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0]->text, c.drawn);
        EXPECT_EQ(context.fonts()[drawn[0]->font].file.postscript_name, c.postscript);
        std::vector<Degradation> expected{substituted(c.family, "Liberation Sans")};
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(context.degradations(), expected);
    }
}

TEST(SymbolFontRuns, AnInstalledSymbolFontDrawsItsOwnCodes) {
    testing::MiniFont font;
    font.family = "Wingdings";
    font.postscript = "Wingdings-Regular";
    font.cmaps = {{3, 1, testing::cmap_format4({{U'l', 1}})}};

    DocumentContext context = make_context(false);
    EXPECT_EQ(context.resolver().symbol_text("Wingdings", "l"), "\u25CF");
    context.resolver().add_font_file(FontBytes::owned(testing::mini_font(font)));
    EXPECT_EQ(context.resolver().symbol_text("Wingdings", "l"), std::nullopt) << "the font arrived after a lookup";

    ParagraphBlock p;
    p.runs = {run("l", "Wingdings")};
    const LaidOut laid = lay_out(context, p);
    const auto drawn = texts(laid);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->text, "l");
    EXPECT_EQ(context.fonts()[drawn[0]->font].file.postscript_name, "Wingdings-Regular");
    EXPECT_TRUE(context.degradations().empty());
}

}  // namespace
}  // namespace deckforge::typeset
