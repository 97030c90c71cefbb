#include <gtest/gtest.h>

#include "pdf_warnings.hpp"

namespace deckforge::py {
namespace {

using typeset::Degradation;
namespace degrade = typeset::degrade;

TEST(PdfWarnings, NoneForAFaithfulExport) { EXPECT_TRUE(degradation_warnings({}).empty()); }

TEST(PdfWarnings, FirstOfEachKindInCollectedOrder) {
    const std::vector<Degradation> collected{
        {degrade::GradientDegraded{"bgFill"}},
        {degrade::FontSubstituted{"Calibri", "Carlito"}},
        {degrade::GradientDegraded{"bgFill"}},
        {degrade::FontSubstituted{"Aptos", "Liberation Sans"}},
        // Different features are still one kind.
        {degrade::FeatureDegraded{"table-style", "first"}},
        {degrade::FeatureDegraded{"vertical-text", "second"}},
        {degrade::ImageDropped{"media 'image9.png' not found in package"}},
    };
    const std::vector<std::string> expected{
        "deckforge PDF export: bgFill gradient fill degraded to a solid color",
        "deckforge PDF export: font 'Calibri' not available; substituted 'Carlito'",
        "deckforge PDF export: table-style: first",
        "deckforge PDF export: image dropped: media 'image9.png' not found in package",
    };
    EXPECT_EQ(degradation_warnings(collected), expected);
}

}  // namespace
}  // namespace deckforge::py
