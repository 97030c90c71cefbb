/*
 * Checks the reading side: the header and startxref search, classic tables read by
 * read_classic_table, /Prev chains read by read_xref_chain, catalog validation, lazy object
 * loading through get and resolve, and repair mode. make_pdf writes well-formed files with exact
 * offsets. Several tests then patch bytes in place, keeping every length unchanged so that the
 * other offsets stay right. Reader limits appear both as the default ReaderLimits and as a
 * tightened copy.
 */
#include <gtest/gtest.h>

#include <vector>

#include "decode_budget.hpp"
#include "pdf-core/document.hpp"
#include "xref.hpp"

namespace deckforge::pdf {
namespace {

// Builds a PDF from object bodies with a correct classic table; `junk` goes
// before the header.
std::string make_pdf(const std::vector<std::string>& bodies, std::string_view header = "%PDF-1.4",
                     std::string_view junk = "", std::string_view trailer_extra = "") {
    // Junk goes first, but every offset below subtracts its length, so the table records positions
    // counted from the header and the reader has to add the junk length back.
    std::string pdf(junk);
    pdf += header;
    pdf += "\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Object i is numbered i + 1, matching the order of the table's rows.
        offsets.push_back(pdf.size() - junk.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size() - junk.size();
    // One subsection starting at 0, with row 0 free at generation 65535, then one row per body.
    pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        std::string digits = std::to_string(offset);
        // Offsets are padded to ten digits, so each row is exactly 20 bytes including " 00000 n
        // \n".
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    // trailer_extra lands inside the trailer dictionary after /Root; because the trailer follows
    // the table, it moves no recorded offset.
    pdf += "trailer\n<</Size " + std::to_string(bodies.size() + 1) + "/Root 1 0 R" + std::string(trailer_extra) +
           ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Object 1 is the catalog and object 2 an empty page tree, the smallest pair the validation
// accepts.
const std::vector<std::string> kMinimal = {"<</Type /Catalog/Pages 2 0 R>>", "<</Type /Pages/Kids []/Count 0>>"};

// The document holds the text through a shared pointer; repair selects the lenient open.
Result<Document> open_text(std::string text, bool repair = false) {
    return Document::open(std::make_shared<const std::string>(std::move(text)), repair);
}

// The minor version comes from the header. Object 9 has no row, so get reports it missing without
// parsing anything.
TEST(Open, CleanFileLoadsLazily) {
    auto document = open_text(make_pdf(kMinimal));
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_EQ(document->version_minor(), 4);
    EXPECT_TRUE(document->clean_parse());
    EXPECT_TRUE(document->warnings().empty());
    const auto pages = document->get(2);
    ASSERT_TRUE(pages);
    EXPECT_EQ(*(*pages)->dictionary()->find("Count"), Object{std::int64_t{0}});
    EXPECT_EQ(document->get(9).error().display(), "missing object 9 0");
}

TEST(Open, HeaderChecks) {
    // Offset 22 in the last case is the full length of "%PDF-1.4\nno table here", where the search
    // for startxref ends. A header placed after 1100 bytes of junk is not found at all, so the
    // header search covers less than that.
    const std::pair<std::string, std::string> cases[] = {
        {"", "source out of bounds: empty document"},
        {"%PDF", "unsupported: missing %PDF- header"},
        {"%PDF-1\n" + std::string(100, ' '), "unsupported: malformed %PDF- version"},
        {std::string(1100, 'x') + "%PDF-1.4", "unsupported: missing %PDF- header"},
        {"%PDF-1.4\nno table here", "xref error at offset 22: no startxref in file tail"},
    };
    for (const auto& [text, message] : cases) {
        const auto document = open_text(text);
        ASSERT_FALSE(document) << text;
        EXPECT_EQ(document.error().display(), message);
    }
}

// Three bytes of junk are tolerated with warning code 7, which also clears clean_parse.
TEST(Open, JunkBeforeTheHeaderShiftsEveryOffset) {
    auto document = open_text(make_pdf(kMinimal, "%PDF-1.4", "abc"));
    ASSERT_TRUE(document) << document.error().display();
    ASSERT_EQ(document->warnings().size(), 1u);
    EXPECT_EQ(document->warnings()[0].message, "3 junk byte(s) before %PDF- header");
    EXPECT_EQ(document->warnings()[0].code, 7);
    EXPECT_FALSE(document->clean_parse());
    EXPECT_TRUE(document->get(2));
}

// A catalog /Version name of the form 1.x replaces the header's minor version; "/17" and "/1.x" do
// not parse and leave the header's 4. The later save writes the replaced version into its own
// header.
TEST(Open, CatalogVersionOverridesTheHeader) {
    struct Case {
        const char* version;
        std::uint8_t minor;
    };
    for (const auto& [version, minor] : {Case{"/1.7", 7}, Case{"/17", 4}, Case{"/1.x", 4}}) {
        auto document = open_text(make_pdf({std::string("<</Type /Catalog/Pages 2 0 R/Version ") + version + ">>", kMinimal[1]}));
        ASSERT_TRUE(document);
        EXPECT_EQ(document->version_minor(), minor) << version;
    }
    auto document = open_text(make_pdf({"<</Type /Catalog/Pages 2 0 R/Version /1.7>>", kMinimal[1]}));
    EXPECT_TRUE(document->save({})->starts_with("%PDF-1.7\n"));
}

// Each file breaks one catalog rule. A strict open refuses it with the given message, while a
// repair open still succeeds and ends its warnings with code 2.
TEST(Open, ValidationGate) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"<</Type /Pages>>", kMinimal[1]}, "xref error at offset 0: /Root is not /Type /Catalog"},
        {{"<</Type /Catalog>>", kMinimal[1]}, "xref error at offset 0: catalog has no /Pages"},
        {{"<</Type /Catalog/Pages 2 0 R>>", "42"}, "xref error at offset 0: /Pages is not a page-tree node"},
        {{"[1 2]", kMinimal[1]}, "xref error at offset 0: /Root is not a dictionary"},
    };
    for (const auto& [bodies, message] : cases) {
        const auto strict = open_text(make_pdf(bodies));
        ASSERT_FALSE(strict);
        EXPECT_EQ(strict.error().display(), message);
        const auto lenient = open_text(make_pdf(bodies), true);
        ASSERT_TRUE(lenient) << "repair keeps the clean document as a fallback";
        ASSERT_FALSE(lenient->warnings().empty());
        EXPECT_EQ(lenient->warnings().back().code, 2);
    }
}

// Objects 3 and 4 are references to each other, so resolving either would go round without end if
// the cycle were not caught. Resolving the page tree gives its three keys.
TEST(Open, ReferenceCyclesAndDepth) {
    auto document = open_text(make_pdf({"<</Type /Catalog/Pages 2 0 R>>", kMinimal[1], "4 0 R", "3 0 R"}));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->resolve(Reference{3, 0}).error().display(), "reference cycle at object 3 0");
    EXPECT_EQ(document->resolve(Reference{2, 0}).value()->dictionary()->size(), 3u);
}

// Objects 2 and 3 find object 1 at offset 0 and are refused because the number differs; object 4
// is refused because the generation differs. Three of the four listed objects therefore cannot be
// read.
TEST(Open, AnEntryMustLeadToTheObjectItNames) {
    // Every entry points at offset 0, where the header comment is skipped and
    // object 1 begins; object 4's entry asks for generation 1.
    const std::string objects = "%PDF-1.4\n1 0 obj\n<</Type /Catalog/Pages 1 0 R/Count 0>>\nendobj\n";
    // The startxref value is the length of the objects text, because the table follows it
    // directly.
    const std::string pdf = objects + "xref\n0 5\n0000000000 65535 f \n0000000000 00000 n \n0000000000 00000 n \n" +
                            "0000000000 00000 n \n0000000000 00001 n \ntrailer\n<</Size 5/Root 1 0 R>>\nstartxref\n" +
                            std::to_string(objects.size()) + "\n%%EOF\n";
    auto document = open_text(pdf);
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_TRUE(document->get(1));
    for (const std::uint32_t num : {2u, 3u, 4u}) {
        EXPECT_EQ(document->get(num).error().display(),
                  "xref error at offset 0: object at xref offset has another number or generation")
            << num;
    }
    EXPECT_EQ(document->save({}).error().kind(), ErrorKind::Xref) << "a full save does not copy object 1 under three numbers";
}

// Object 4's entry is moved into the middle of object 3, so reading object 4 fails. Object 3 must
// still parse in full as a reference to 5, so the stray entry must not be treated as the end of
// object 3.
TEST(Open, ABogusOffsetDoesNotCutAnotherObjectShort) {
    // Object 4's entry points into object 3, at the "0 R" of its reference.
    std::string pdf = make_pdf({kMinimal[0], kMinimal[1], "5 0 R", "null", "(five)"});
    // Adding two steps past "5 " to the "0".
    const std::size_t reference = pdf.find("5 0 R") + 2;
    const std::string digits = std::to_string(reference);
    // Past the nine bytes of "xref\n0 6\n" and four 20-byte rows to row 4, whose first ten bytes
    // are the offset.
    const std::size_t entry_4 = pdf.find("xref\n0 6\n") + 9 + 4 * 20;
    pdf.replace(entry_4, 10, std::string(10 - digits.size(), '0') + digits);
    auto document = open_text(pdf);
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_EQ(document->get(4).error().message(), "malformed object at xref offset");
    EXPECT_EQ(**document->get(3), Object{(Reference{5, 0})});
}

// Object 3000's string opens last and is closed by the first ')', so it is empty; every outer
// string holds the text of all later objects.
TEST(Open, NestedObjectsCostAFewPassesOfTheFile) {
    // Each object begins inside the previous one's string, "3 0 obj (4 0 obj
    // (5 0 obj (...)))", and the table lists every one of them: read whole,
    // they would hold some forty megabytes of copies of one another.
    const std::uint32_t last = 3000;
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (const auto& body : kMinimal) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (std::uint32_t num = 3; num <= last; ++num) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(num) + " 0 obj (";
    }
    // 2998 closing parentheses, one for each of objects 3 to 3000.
    pdf += std::string(last - 2, ')') + "\nendobj\n";
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(last + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        const std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf += "trailer\n<</Size " + std::to_string(last + 1) + "/Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    auto document = open_text(pdf);
    ASSERT_TRUE(document) << document.error().display();

    // Sums the string sizes of every object that reads; objects that fail add nothing. Each
    // readable object here is expected to be a string.
    std::size_t held = 0;
    for (std::uint32_t num = 3; num <= last; ++num) {
        if (const auto object = document->get(num)) held += (*object)->get_if<String>()->bytes.size();
    }
    // Three file sizes allow some rereading, but not the near-quadratic total of the full nested
    // strings.
    EXPECT_LE(held, 3 * pdf.size());
    EXPECT_EQ(**document->get(last), Object{String{""}}) << "the innermost object lies within its bound";
}

// Rows here are 19 bytes with a single line feed, so the reader must split on whitespace rather
// than count 20-byte records.
TEST(XrefTable, FieldsNotFixedWidthRecords) {
    // Nineteen-byte entries, separated by single spaces and line feeds.
    const std::string text = "xref\n0 3\n0000000000 65535 f\n0000000017 00000 n\n0000000081 00002 n\ntrailer\n<</Size 3>>";
    const auto section = read_classic_table(text, 0, {});
    ASSERT_TRUE(section) << section.error().display();
    EXPECT_EQ(section->entries.at(1), XrefEntry{(InUseEntry{17, 0})});
    EXPECT_EQ(section->entries.at(2), XrefEntry{(InUseEntry{81, 2})});
    EXPECT_EQ(section->entries.at(0), XrefEntry{FreeEntry{}});
}

// A blank line between rows is read where an offset should be. 2^32 is past 32-bit object numbers,
// and a start of 4294967295 with two rows overflows on the second. A count of 9 cannot fit in the
// bytes that remain.
TEST(XrefTable, Failures) {
    const std::pair<std::string, std::string> cases[] = {
        {"xraf", "expected 'xref' keyword"},
        {"xref\n", "expected subsection start number"},
        {"xref\n0\n", "expected subsection entry count"},
        {"xref\n4294967296 1\n0000000000 65535 f\n", "subsection start out of range"},
        {"xref\n0 2\n0000000000 65535 f\n\n0000000017 00000 n\ntrailer<<>>", "entry offset not a number"},
        {"xref\n0 1\n0000000000 x f\n", "entry generation not a number"},
        {"xref\n0 1\n0000000000 65535 q\n", "entry type is not 'n' or 'f'"},
        {"xref\n4294967295 2\n0000000000 65535 f\n0000000000 65535 f\n", "object number overflow"},
        {"xref\n0 1\n0000000000 65535 f\ntrailer\n[1]", "trailer is not a dictionary"},
        {"xref\n0 1\n0000000000 65535 f\ntrailer\n<</Size", "malformed trailer dictionary"},
        {"xref\n0 9\n0000000000 65535 f \ntrailer<<>>", "subsection declares more entries than the file holds"},
    };
    // Without an object limit, so that the 32-bit checks are what fails.
    ReaderLimits unbounded;
    // With the object limit at its maximum, only the 32-bit and format checks can fail.
    unbounded.objects = UINT64_MAX;
    for (const auto& [text, message] : cases) {
        const auto section = read_classic_table(text, 0, unbounded);
        ASSERT_FALSE(section) << text;
        EXPECT_EQ(section.error().kind(), ErrorKind::Xref);
        EXPECT_EQ(section.error().message(), message) << text;
    }
}

// Under the default limits, number 8388607 is accepted and 8388608 is refused, whether it comes
// from the start number or from counting rows. An empty subsection is accepted at any start
// because it names no object.
TEST(XrefTable, ObjectNumbersStayBelowTheObjectLimit) {
    const std::string entry = "0000000009 00000 n \n";
    const std::pair<std::string, bool> cases[] = {
        {"xref\n8388607 1\n" + entry, true},
        {"xref\n8388607 2\n" + entry + entry, false},
        {"xref\n2147483640 1\n" + entry, false},
        {"xref\n4294967295 2\n" + entry + entry, false},
        {"xref\n2147483640 0\n", true},
    };
    for (const auto& [table, accepted] : cases) {
        const auto section = read_classic_table(table + "trailer\n<<>>", 0, {});
        ASSERT_EQ(section.has_value(), accepted) << table;
        if (!accepted) {
            EXPECT_EQ(section.error().display(), "limit exceeded: objects") << table;
        }
    }

    // Nor does the repair scan take such numbers, so a file whose only
    // object is numbered four billion has nothing to recover.
    const auto lone = open_text("%PDF-1.7\n4000000000 0 obj\n<</Type/Catalog/Pages 4000000000 0 R>>\nendobj\n", true);
    ASSERT_FALSE(lone);
    EXPECT_EQ(lone.error().display(), "xref error at offset 0: object scan found no indirect objects");
}

// The update section holds only object 2, with /Count 5. Sections are read newest first, so it
// wins over the base file's object 2, and the merged table has three rows, 0 to 2.
TEST(XrefChain, PrevLinksNewestFirstAndLoopsEnd) {
    // Base file, then an update that replaces object 2 and points back. The
    // base trailer's /Pads entry keeps room for a /Prev of the same width.
    std::string pdf = make_pdf(kMinimal, "%PDF-1.4", "", "/Pads 0000000000");
    // Reads the value after the last startxref, ten characters past the start of its keyword.
    const std::size_t first_xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    const std::size_t update_object = pdf.size();
    pdf += "2 0 obj\n<</Type /Pages/Kids []/Count 5>>\nendobj\n";
    const std::size_t second_xref = pdf.size();
    std::string digits = std::to_string(update_object);
    pdf += "xref\n2 1\n" + std::string(10 - digits.size(), '0') + digits + " 00000 n \ntrailer\n<</Size 3/Root 1 0 R/Prev " +
           std::to_string(first_xref) + ">>\nstartxref\n" + std::to_string(second_xref) + "\n%%EOF\n";
    auto document = open_text(pdf);
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_EQ(*(*document->get(2))->dictionary()->find("Count"), Object{std::int64_t{5}});
    EXPECT_EQ(document->xref().size(), 3u);

    // A /Prev leading back to a section already read ends the chain, with a
    // warning: pointing at its own section, or at the newer one.
    const std::string to_itself = make_pdf(kMinimal, "%PDF-1.4", "", "/Prev " + std::to_string(first_xref));
    std::string to_newer = pdf;
    const std::string newer = std::to_string(second_xref);
    // The base trailer now links forward to the update section, which links back to the base,
    // forming a two-section loop.
    to_newer.replace(to_newer.find("/Pads 0000000000"), 16, "/Prev " + std::string(10 - newer.size(), '0') + newer);
    // Each loop ends at the first repeated offset with a single warning, code 9, naming that
    // offset, and the document still opens.
    for (const auto& [looped, target] : {std::pair{to_itself, first_xref}, std::pair{to_newer, second_xref}}) {
        auto reopened = open_text(looped);
        ASSERT_TRUE(reopened) << reopened.error().display();
        ASSERT_EQ(reopened->warnings().size(), 1u);
        EXPECT_EQ(reopened->warnings()[0].code, 9);
        EXPECT_EQ(reopened->warnings()[0].offset, target);
        EXPECT_EQ(reopened->warnings()[0].message, "cross-reference /Prev loops back to offset " + std::to_string(target));
    }
}

// Ten objects allow twenty rows across all sections: two sections of eight rows give 16 and pass,
// while three give 24 and fail.
TEST(XrefChain, SectionsTogetherListAtMostTwiceTheObjectLimit) {
    ReaderLimits limits;
    limits.objects = 10;
    // Each section lists objects 0 to 7 again and points back at the one before.
    auto chain_of = [](int sections) {
        std::string pdf = "%PDF-1.4\n";
        std::size_t previous = 0;
        for (int i = 0; i < sections; ++i) {
            const std::size_t at = pdf.size();
            pdf += "xref\n0 8\n";
            for (int entry = 0; entry < 8; ++entry) pdf += "0000000000 65535 f \n";
            pdf += "trailer\n<<" + (i > 0 ? "/Prev " + std::to_string(previous) : std::string()) + ">>\n";
            previous = at;
        }
        return pdf + "startxref\n" + std::to_string(previous) + "\n%%EOF\n";
    };
    // One budget serves both reads.
    DecodeBudget budget(limits.decoded_total);
    EXPECT_TRUE(read_xref_chain(chain_of(2), 0, limits, budget));
    const auto three = read_xref_chain(chain_of(3), 0, limits, budget);
    ASSERT_FALSE(three);
    EXPECT_EQ(three.error().display(), "limit exceeded: objects");
}

// The first case fails at offset 13, the end of the text, having found no digits. A 23-digit
// offset cannot fit in 64 bits. With two keywords the last one is used, and \r\n counts as
// whitespace.
TEST(XrefChain, StartxrefChecks) {
    EXPECT_EQ(find_startxref("startxref\n  \n"), std::unexpected(Error::xref(13, "startxref offset is not a number")));
    EXPECT_EQ(find_startxref("startxref 99999999999999999999999").error().message(), "startxref offset out of range");
    EXPECT_EQ(find_startxref("startxref 1 startxref\r\n42\n%%EOF"), 42u);
}

// The stored /Length 99 is wrong, and the save writes the real size, 5. Reopening the saved file
// and saving again must give the same bytes.
TEST(Open, FullSaveOfAnOpenedFile) {
    auto document = open_text(make_pdf({"<</Type /Catalog/Pages 2 0 R>>", "<</Type /Pages/Kids []/Count 0>>",
                                        "<</Length 99>>\nstream\nhello\nendstream"}));
    ASSERT_TRUE(document);
    const auto saved = document->save({});
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("3 0 obj\n<</Length 5>>\nstream\nhello\nendstream\nendobj\n"), std::string::npos);
    auto reopened = open_text(*saved);
    ASSERT_TRUE(reopened) << reopened.error().display();
    EXPECT_EQ(reopened->save({}), saved) << "a saved file saves to the same bytes";
}

}  // namespace
}  // namespace deckforge::pdf
