/*
 * Checks the writing side. serialize must turn each Object kind into exact PDF text, and
 * document_hash and flate_encode are compared against independent computations. Document's
 * add_object, set_object and save are driven on the small two-object document that skeleton
 * builds. Saved files are searched for exact byte runs and, where it matters, reopened with
 * Document::open to show that the written table leads back to the same objects. Several tests save
 * twice and compare, so the output must depend only on the document.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "pdf-core/document.hpp"
#include "writer.hpp"

namespace deckforge::pdf {
namespace {

// Serializes with an empty source. EXPECT_TRUE records a failure, but whatever text was appended
// is still returned, so the caller's comparison fails as well.
std::string written(const Object& object) {
    std::string out;
    EXPECT_TRUE(serialize(object, {}, out));
    return out;
}

TEST(Writer, SerializesEveryKind) {
    Dictionary pages;
    pages.set("Type", Name{"Pages"});
    pages.set("Kids", Array{Reference{3, 0}});
    pages.set("Count", std::int64_t{1});
    // Reals print with no exponent and at most six decimals, so 1e-7 becomes 0.0 and 0.1234567
    // rounds to 0.123457; whole values keep ".0" and negative zero loses its sign. Literal strings
    // escape newline, tab, parentheses and backslash, and write other unprintable bytes as three
    // octal digits (0xE9 as \351). Names write space, '#', '/', parentheses and bytes above 0x7E
    // as #XX. Dictionary keys come out sorted, with no space between entries.
    const std::pair<Object, std::string> cases[] = {
        {Object{}, "null"},
        {Object{true}, "true"},
        {Object{std::int64_t{-42}}, "-42"},
        {Object{0.5}, "0.5"},
        {Object{3.0}, "3.0"},
        {Object{-0.0}, "0.0"},
        {Object{1e-7}, "0.0"},
        {Object{0.1234567}, "0.123457"},
        {Object{1.5}, "1.5"},
        {Object{-250.125}, "-250.125"},
        {Object{String{"a\nb\xE9()\\\t\x01"}}, "(a\\nb\\351\\(\\)\\\\\\t\\001)"},
        {Object{String{"\x01\xAB", true}}, "<01AB>"},
        {Object{Name{"A B#C"}}, "/A#20B#23C"},
        {Object{Name{"\xC3\xA9/()"}}, "/#C3#A9#2F#28#29"},
        {Object{Array{}}, "[]"},
        {Object{Array{std::int64_t{1}, Name{"X"}, Reference{7, 2}}}, "[1 /X 7 2 R]"},
        {Object{Dictionary{}}, "<<>>"},
        {Object{pages}, "<</Count 1/Kids [3 0 R]/Type /Pages>>"},
    };
    for (const auto& [object, text] : cases) EXPECT_EQ(written(object), text);
}

// The stored /Length 999 is ignored and replaced by the data's real size, 3. A SourceRange stream
// copies its bytes from the source passed to serialize: {2, 5} in "xxHELLOxx" is HELLO, while {8,
// 5} runs past the ninth byte and fails with code "source".
TEST(Writer, StreamsGetTheirTrueLength) {
    Dictionary dict;
    dict.set("Length", std::int64_t{999});
    dict.set("Filter", Name{"FlateDecode"});
    EXPECT_EQ(written(Object{Stream{dict, std::string("abc")}}),
              "<</Filter /FlateDecode/Length 3>>\nstream\nabc\nendstream");
    std::string out;
    const std::string source = "xxHELLOxx";
    ASSERT_TRUE(serialize(Object{Stream{{}, SourceRange{2, 5}}}, source, out));
    EXPECT_EQ(out, "<</Length 5>>\nstream\nHELLO\nendstream");
    out.clear();
    EXPECT_EQ(serialize(Object{Stream{{}, SourceRange{8, 5}}}, source, out).error().code(), "source");
}

// The hash has 16 bytes. The first eight come from a chain that xors in each byte and finally the
// length. The last eight come from a second seed, where each byte is offset by its index before
// mixing. Both halves are stored most significant byte first.
TEST(DocumentHash, MatchesTheDefinition) {
    // Independent evaluation of the two 64-bit hashes for "ab".
    std::uint64_t h1 = 0xCBF29CE484222325ULL;
    h1 = (h1 ^ 'a') * 0x100000001B3ULL;
    h1 = (h1 ^ 'b') * 0x100000001B3ULL;
    h1 = (h1 ^ 2) * 0x100000001B3ULL;
    std::uint64_t h2 = 0x10000000000001B3ULL;
    h2 = ((std::uint64_t{'a'} + 0) ^ h2) * 0x100000001B3ULL;
    h2 = ((std::uint64_t{'b'} + 1) ^ h2) * 0x100000001B3ULL;
    const auto hash = document_hash("ab");
    for (int i = 0; i < 8; ++i) {
        // Shifting by 56 - 8i takes byte i from the top, so index 0 holds the highest byte of h1
        // and index 8 the highest byte of h2.
        EXPECT_EQ(hash[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(h1 >> (56 - 8 * i)));
        EXPECT_EQ(hash[static_cast<std::size_t>(8 + i)], static_cast<std::uint8_t>(h2 >> (56 - 8 * i)));
    }
    // Reordering the same bytes must change the result.
    EXPECT_NE(document_hash("ab"), document_hash("ba"));
}

// A long run of one letter encodes short. 0x78 is the zlib header byte for deflate with a 32 KiB
// window. The output buffer is sized to the input, so uncompress succeeds only if the data expands
// to no more than that.
TEST(FlateEncode, ProducesZlibData) {
    const std::string input(100000, 'q');
    const std::string encoded = flate_encode(input);
    ASSERT_GE(encoded.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(encoded[0]), 0x78);
    std::string decoded(input.size(), '\0');
    uLongf length = static_cast<uLongf>(decoded.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(decoded.data()), &length,
                         reinterpret_cast<const Bytef*>(encoded.data()), static_cast<uLong>(encoded.size())),
              Z_OK);
    EXPECT_EQ(decoded, input);
}

// A document with a catalog (1), a page tree (2) and the given trailer size.
Document skeleton(std::int64_t trailer_size = 3) {
    DocumentParts parts;
    // Entry 0 is free and objects 1 and 2 are listed in use; set_object below then gives both
    // objects their values.
    parts.xref = {{0, FreeEntry{}}, {1, InUseEntry{9, 0}}, {2, InUseEntry{58, 0}}};
    parts.trailer.set("Root", Reference{1, 0});
    parts.trailer.set("Size", trailer_size);
    Document document(std::move(parts));
    Dictionary catalog;
    catalog.set("Type", Name{"Catalog"});
    catalog.set("Pages", Reference{2, 0});
    Dictionary pages;
    pages.set("Type", Name{"Pages"});
    pages.set("Kids", Array{});
    pages.set("Count", std::int64_t{0});
    // The catalog points at the page tree, which gives save the /Root chain it requires.
    EXPECT_TRUE(document.set_object(1, 0, catalog));
    EXPECT_TRUE(document.set_object(2, 0, pages));
    return document;
}

// Numbering starts at the trailer /Size with generation 0: 3, then 4 and 5, or 10 for the larger
// trailer. A number that was never set is a missing-object error.
TEST(Document, AddedObjectsTakeNumbersAfterTheHighestKnown) {
    Document document = skeleton(3);
    EXPECT_EQ(document.add_object(std::int64_t{1}), (Reference{3, 0}));
    EXPECT_EQ(document.add_object(std::int64_t{2}), (Reference{4, 0}));
    EXPECT_EQ(document.add_object(std::int64_t{3}), (Reference{5, 0}));
    Document larger = skeleton(10);
    EXPECT_EQ(larger.add_object(Object{}), (Reference{10, 0}));
    EXPECT_EQ(**larger.get(10), Object{});
    EXPECT_EQ(larger.get(77).error().code(), "missing-object");
}

// Setting object 5 stretches the table to six rows, 0 to 5, and rows 3 and 4 become free entries.
// Object 1 sits at offset 15: the nine-byte "%PDF-1.7\n" header plus a six-byte comment line
// holding four high bytes.
TEST(Document, FullSaveLayout) {
    Document document = skeleton();
    ASSERT_TRUE(document.set_object(5, 0, Object{std::int64_t{7}}));  // leaves a gap at 3 and 4
    const auto saved = document.save({});
    ASSERT_TRUE(saved) << saved.error().display();
    const std::string& pdf = *saved;
    EXPECT_TRUE(pdf.starts_with("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<</Pages 2 0 R/Type /Catalog>>\nendobj\n"));
    const auto xref = pdf.find("xref\n0 6\n0000000000 65535 f \n");
    ASSERT_NE(xref, std::string::npos);
    // Skips the nine bytes of "xref\n0 6\n" to reach the rows, each exactly 20 bytes long.
    const std::string table = pdf.substr(xref + 9, 6 * 20);
    EXPECT_EQ(table.substr(0, 20), "0000000000 65535 f \n");
    EXPECT_EQ(table.substr(20, 20), "0000000015 00000 n \n");
    EXPECT_EQ(table.substr(60, 20), "0000000000 65535 f \n") << "gaps become free entries";
    EXPECT_EQ(table.substr(80, 20), "0000000000 65535 f \n");
    // The trailer gains an /ID array, and its sorted keys put /ID before /Root and /Size.
    EXPECT_NE(pdf.find("trailer\n<</ID [<"), std::string::npos);
    EXPECT_NE(pdf.find(">]/Root 1 0 R/Size 6>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
    // Row 5's ten-digit offset must land on object 5, and the table must follow that object
    // directly.
    EXPECT_EQ(pdf.substr(std::stoul(table.substr(100, 10))), "5 0 obj\n7\nendobj\n" + pdf.substr(xref));
    // Two saves must match byte for byte, /ID included.
    EXPECT_EQ(document.save({}), saved) << "saving twice gives the same bytes";
}

// Number limit - 1 is accepted and the limit itself is refused, whether set directly or reached by
// add_object from a trailer /Size equal to the limit. A /Size far beyond the limit is not used for
// numbering; the next number then follows the highest set object.
TEST(Document, ObjectNumbersStayBelowTheObjectLimit) {
    Document document = skeleton();
    const auto limit = static_cast<std::uint32_t>(document.limits().objects);
    EXPECT_TRUE(document.set_object(limit - 1, 0, Object{}));
    EXPECT_EQ(document.set_object(limit, 0, Object{}).error().display(), "limit exceeded: objects");
    Document full = skeleton(limit);
    EXPECT_EQ(full.add_object(Object{}).error().display(), "limit exceeded: objects");
    // A trailer /Size beyond the limit does not steer new numbers there.
    Document sized = skeleton(4000000000);
    EXPECT_EQ(sized.add_object(Object{}), (Reference{3, 0}));
}

// Runs once with a classic table and once with a cross-reference stream. Rows 3 to 18 are written
// as free rows ("0 20"), but object 5000000 gets its own subsection, and the size bound shows that
// no rows are written for the numbers in between. In the stream, that second range holds two rows,
// one more than the objects listed there. Reopening shows that the table leads back to each
// object, and that a free row such as 18 reads as missing.
TEST(Document, SaveTableFollowsTheObjectsNotTheirNumbers) {
    for (const std::uint8_t xref_stream : {0, 1}) {
        Document document = skeleton();
        ASSERT_TRUE(document.set_object(19, 0, Object{std::int64_t{19}}));  // a short gap: free rows
        ASSERT_TRUE(document.set_object(5000000, 0, Object{std::int64_t{5}}));
        // Only the first option field changes between the two runs; the others stay zero.
        const auto saved = document.save(SaveOptions{xref_stream, 0, 0, 0});
        ASSERT_TRUE(saved) << saved.error().display();
        EXPECT_LT(saved->size(), 2000u) << "one row per object, not per number";
        if (xref_stream == 0) {
            EXPECT_NE(saved->find("xref\n0 20\n"), std::string::npos) << *saved;
            EXPECT_NE(saved->find("\n5000000 1\n"), std::string::npos) << *saved;
        } else {
            EXPECT_NE(saved->find("/Index [0 20 5000000 2]"), std::string::npos) << *saved;
        }
        auto reopened = Document::open(std::make_shared<const std::string>(*saved), false);
        ASSERT_TRUE(reopened) << reopened.error().display();
        EXPECT_EQ(**reopened->get(5000000), Object{std::int64_t{5}});
        EXPECT_EQ(**reopened->get(19), Object{std::int64_t{19}});
        EXPECT_EQ(reopened->get(18).error().code(), "missing-object");
    }
}

// A document built from empty parts has no trailer /Root, and save reports this as an xref error
// at offset 0 instead of writing a file.
TEST(Document, SaveNeedsARoot) {
    Document document(DocumentParts{});
    EXPECT_EQ(document.save({}).error().display(), "xref error at offset 0: cannot save: trailer has no /Root");
}

// Under compaction the orphan string, which no object reaches, disappears; the two equal Helvetica
// names collapse into one object; and the survivors are renumbered from 1 in order. The reference
// to 99, which has no object, is rewritten to 4, one past the last kept number, so /Size 4 leaves
// it outside the table.
TEST(Document, CompactionDropsMergesAndRenumbers) {
    Document document = skeleton();
    const Reference unused = *document.add_object(String{"orphan"});
    Dictionary pages;
    pages.set("Type", Name{"Pages"});
    const Reference font_a = *document.add_object(Name{"Helvetica"});
    const Reference font_b = *document.add_object(Name{"Helvetica"});
    pages.set("Kids", Array{font_a, font_b, Reference{99, 0}});
    ASSERT_TRUE(document.set_object(2, 0, pages));
    (void)unused;
    const auto saved = document.save(SaveOptions{0, 0, 0, 3});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->find("orphan"), std::string::npos);
    // 1, 2 and font_a survive as 1, 2, 3; font_b merges into font_a; the
    // dangling reference stays dangling.
    EXPECT_NE(saved->find("<</Kids [3 0 R 3 0 R 4 0 R]/Type /Pages>>"), std::string::npos) << *saved;
    EXPECT_NE(saved->find("/Size 4>>"), std::string::npos);
}

// With both the stream and compression options on, the 1000-byte stream is written with
// /FlateDecode and the table becomes object 4 of type /XRef, after objects 1 to 3. /W [1 1 2]
// gives one byte to the entry type, one to the second field and two to the third. startxref must
// point at that object, which is the last thing written before it.
TEST(Document, CrossReferenceStreamAndCompression) {
    Document document = skeleton();
    ASSERT_TRUE(document.add_object(Stream{{}, std::string(1000, 'z')}));
    const auto saved = document.save(SaveOptions{1, 1, 0, 0});
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("<</Filter /FlateDecode/Length "), std::string::npos);
    EXPECT_NE(saved->find("/Root 1 0 R/Size 5/Type /XRef/W [1 1 2]>>\nstream\n"), std::string::npos) << *saved;
    EXPECT_TRUE(saved->ends_with("\nendstream\nendobj\nstartxref\n" +
                                 std::to_string(saved->find("4 0 obj\n<</ID")) + "\n%%EOF\n"));
}

}  // namespace
}  // namespace deckforge::pdf
