/*
 * Tests for cross-reference streams, object streams and repair of damaged files, using PDFs
 * assembled in memory. build_compressed and padded_object_streams write whole files whose
 * cross-reference rows use /W [1 4 2], recording offsets as the text grows, so a test can then
 * rewrite exact bytes to damage them. xref_stream_at_start calls read_xref_stream directly on a
 * lone object at offset 0, and the other tests open documents through open_text with repair and
 * limits chosen per case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "decode_budget.hpp"
#include "pdf-core/document.hpp"
#include "xref.hpp"

namespace deckforge::pdf {
namespace {

// Writes the low `width` bytes of `value`, most significant first, as a cross-reference stream
// field: big_endian(300, 2) gives the bytes 0x01 0x2C. Higher bytes that do not fit are dropped.
std::string big_endian(std::uint64_t value, int width) {
    std::string out;
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// `offsets[i]` is where object i + 1 begins, used for its type-1 row.
struct Built {
    std::string pdf;
    std::vector<std::size_t> offsets;  // of objects 1..n
};

// Objects 1..n written directly, then objects given as (number, body) inside
// an object stream numbered `objstm_num`, then a cross-reference stream.
Built build_compressed(const std::vector<std::string>& direct, std::uint32_t objstm_num,
                       const std::vector<std::pair<std::uint32_t, std::string>>& packed,
                       std::optional<std::uint32_t> self_contained = std::nullopt) {
    Built built;
    built.pdf = "%PDF-1.5\n";
    for (std::size_t i = 0; i < direct.size(); ++i) {
        built.offsets.push_back(built.pdf.size());
        built.pdf += std::to_string(i + 1) + " 0 obj\n" + direct[i] + "\nendobj\n";
    }
    // The object stream header is "number offset" pairs, with offsets counted from the first body,
    // and /First is the header length: packed {{2, "A"}, {5, "BB"}} gives the header "2 0 5 2 ".
    std::string header;
    std::string bodies;
    for (const auto& [num, body] : packed) {
        header += std::to_string(num) + " " + std::to_string(bodies.size()) + " ";
        bodies += body + "\n";
    }
    const std::size_t objstm_offset = built.pdf.size();
    built.pdf += std::to_string(objstm_num) + " 0 obj\n<</Type /ObjStm/N " + std::to_string(packed.size()) + "/First " +
                 std::to_string(header.size()) + "/Length " + std::to_string(header.size() + bodies.size()) +
                 ">>\nstream\n" + header + bodies + "\nendstream\nendobj\n";

    // The cross-reference stream takes the number after the object stream, and its own row,
    // written below, points at built.pdf.size() before it is appended, which is where it will
    // start.
    const std::uint32_t xref_num = objstm_num + 1;
    // The rows must reach the highest number used anywhere, including the self-contained number
    // and every packed one.
    std::uint32_t last = std::max(xref_num, self_contained.value_or(0));
    for (const auto& [num, body] : packed) last = std::max(last, num);
    std::string entries;
    for (std::uint32_t num = 0; num <= last; ++num) {
        // A type-2 row naming its own number as the container; when `self_contained` is empty the
        // comparison never matches.
        if (num == self_contained) {
            entries += big_endian(2, 1) + big_endian(num, 4) + big_endian(0, 2);
        } else if (num >= 1 && num <= direct.size()) {
            entries += big_endian(1, 1) + big_endian(built.offsets[num - 1], 4) + big_endian(0, 2);
        } else if (num == objstm_num) {
            entries += big_endian(1, 1) + big_endian(objstm_offset, 4) + big_endian(0, 2);
        } else if (num == xref_num) {
            entries += big_endian(1, 1) + big_endian(built.pdf.size(), 4) + big_endian(0, 2);
        } else {
            bool placed = false;
            for (std::size_t index = 0; index < packed.size(); ++index) {
                if (packed[index].first != num) continue;
                // `index` is the position within `packed`, matching the order the header above was
                // written in.
                entries += big_endian(2, 1) + big_endian(objstm_num, 4) + big_endian(index, 2);
                placed = true;
                break;
            }
            // Numbers with no object get free rows with generation 65535.
            if (!placed) entries += big_endian(0, 1) + big_endian(0, 4) + big_endian(65535, 2);
        }
    }
    const std::size_t xref_offset = built.pdf.size();
    // /Size is last + 1 so every written row is covered, and /Root 1 0 R relies on the first
    // direct object being the catalog.
    built.pdf += std::to_string(xref_num) + " 0 obj\n<</Type /XRef/Size " + std::to_string(last + 1) +
                 "/W [1 4 2]/Root 1 0 R/Length " + std::to_string(entries.size()) + ">>\nstream\n" + entries +
                 "\nendstream\nendobj\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
    return built;
}

// Document::open takes the text as a shared string, and the defaults open without repair under the
// default limits.
Result<Document> open_text(std::string text, bool repair = false, ReaderLimits limits = {}) {
    return Document::open(std::make_shared<const std::string>(std::move(text)), repair, limits);
}

// A cross-reference stream read on its own, with the default limits.
Result<XrefSection> xref_stream_at_start(std::string_view pdf) {
    // The budget gets the default per-document total, the same default the limits passed below
    // carry.
    DecodeBudget budget(ReaderLimits{}.decoded_total);
    return read_xref_stream(pdf, 0, {}, budget);
}

// A catalog (1) and page tree (2), then `count` Flate-encoded object streams
// numbered 10, 11, ... each holding one object (20, 21, ...) followed by
// `padding` zero bytes, then a cross-reference stream. `cut` bytes are taken
// off the end of each stream's encoded data.
std::string padded_object_streams(std::uint32_t count, std::size_t padding, std::size_t cut = 0) {
    std::string pdf = "%PDF-1.5\n";
    std::vector<std::pair<std::uint32_t, std::size_t>> offsets;
    offsets.emplace_back(1, pdf.size());
    pdf += "1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n";
    offsets.emplace_back(2, pdf.size());
    pdf += "2 0 obj\n<</Type /Pages/Kids []/Count 0>>\nendobj\n";
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string header = std::to_string(20 + i) + " 0 ";
        // The decoded data is the header, "null" and `padding` zero bytes, so each stream decodes
        // to slightly more than `padding` bytes.
        std::string data = flate_encode(header + "null" + std::string(padding, '\0'));
        // Dropping the last `cut` bytes of compressed data leaves a deflate stream that ends
        // early.
        data.resize(data.size() - cut);
        offsets.emplace_back(10 + i, pdf.size());
        pdf += std::to_string(10 + i) + " 0 obj\n<</Type /ObjStm/N 1/First " + std::to_string(header.size()) +
               "/Filter /FlateDecode/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream\nendobj\n";
    }
    const std::uint32_t size = 20 + count;
    std::string rows;
    for (std::uint32_t num = 0; num < size; ++num) {
        const auto direct = std::find_if(offsets.begin(), offsets.end(), [&](const auto& entry) { return entry.first == num; });
        if (direct != offsets.end()) {
            rows += big_endian(1, 1) + big_endian(direct->second, 4) + big_endian(0, 2);
        } else if (num >= 20) {
            // Object 20 + i lives at index 0 of object stream 10 + i, so its container is num -
            // 10.
            rows += big_endian(2, 1) + big_endian(num - 10, 4) + big_endian(0, 2);
        } else {
            // Numbers 0 and 3 to 9 (and any stream numbers beyond `count`) get free rows.
            rows += big_endian(0, 1) + big_endian(0, 4) + big_endian(65535, 2);
        }
    }
    const std::size_t xref_offset = pdf.size();
    pdf += std::to_string(size) + " 0 obj\n<</Type /XRef/Size " + std::to_string(size) + "/W [1 4 2]/Root 1 0 R/Length " +
           std::to_string(rows.size()) + ">>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(xref_offset) + "\n%%EOF\n";
    return pdf;
}

// Object 2, the page tree the catalog names, sits at index 0 of object stream 3, so its entry is
// CompressedEntry{3, 0}.
TEST(CompressedXref, ObjectsInsideObjectStreams) {
    const Built built = build_compressed({"<</Type /Catalog/Pages 2 0 R>>"}, 3,
                                         {{2, "<</Type /Pages/Kids []/Count 0>>"}, {5, "[1 2 3]"}});
    auto document = open_text(built.pdf);
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_EQ(document->xref().at(2), XrefEntry{(CompressedEntry{3, 0})});
    const auto array = document->get(5);
    ASSERT_TRUE(array) << array.error().display();
    EXPECT_EQ(**array, (Object{Array{std::int64_t{1}, std::int64_t{2}, std::int64_t{3}}}));
    const auto saved = document->save({});
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("5 0 obj\n[1 2 3]\nendobj"), std::string::npos) << "compressed objects are written out";
}

// With /W [0 2 1] each row is three bytes: row 0 is offset 0 and generation 0, row 1 is offset 9
// and generation 0.
TEST(CompressedXref, StreamFieldWidths) {
    // With a zero-width type field every entry is in use.
    const std::string entries = big_endian(0, 2) + big_endian(0, 1) + big_endian(9, 2) + big_endian(0, 1);
    const std::string pdf = "1 0 obj\n<</Type /XRef/Size 2/W [0 2 1]/Length " + std::to_string(entries.size()) +
                            ">>\nstream\n" + entries + "\nendstream\nendobj\n";
    const auto section = xref_stream_at_start(pdf);
    ASSERT_TRUE(section) << section.error().display();
    EXPECT_EQ(section->entries.at(1), XrefEntry{(InUseEntry{9, 0})});
    EXPECT_EQ(section->entries.at(0), XrefEntry{(InUseEntry{0, 0})});

    // Each case shares a four-byte body "abcd". The last one passes every dictionary check and
    // fails only after decoding, because /Index [0 99] needs 99 rows of 4 bytes, 396 bytes, and
    // the data holds 4.
    const std::pair<std::string, std::string> failures[] = {
        {"/W [1 2]", "xref stream /W must have 3 entries"},
        {"/W [0 0 0]", "xref stream /W widths are all zero"},
        {"/W 3", "xref stream missing/bad /W"},
        {"/W [1 2 1]/Index 5", "/Index is not an array"},
        {"/W [1 2 1]/Index [0]", "/Index must have an even length"},
        {"/W [1 2 1]/Index [0 99]", "xref stream data shorter than /Index implies"},
    };
    for (const auto& [extra, message] : failures) {
        const std::string bad = "1 0 obj\n<</Type /XRef/Size 2" + extra + "/Length 4>>\nstream\nabcd\nendstream\nendobj\n";
        const auto result = xref_stream_at_start(bad);
        ASSERT_FALSE(result) << extra;
        EXPECT_EQ(result.error().message(), message);
    }
}

TEST(CompressedXref, DeclaredEntriesStayWithinTheObjectLimit) {
    // Four zero rows of /W [1 2 1]; the declarations ask for far more.
    const std::string rows(16, '\0');
    // The third case counts both subsections, 10,000,000 rows together, even though they name the
    // same numbers.
    const std::string cases[] = {
        "/Size 4294967295",
        "/Size 4/Index [0 4 2147483640 4]",
        "/Size 4/Index [0 5000000 0 5000000]",
    };
    for (const auto& declared : cases) {
        const std::string pdf = "1 0 obj\n<</Type /XRef" + declared + "/W [1 2 1]/Length 16>>\nstream\n" + rows +
                                "\nendstream\nendobj\n";
        const auto section = xref_stream_at_start(pdf);
        ASSERT_FALSE(section) << declared;
        EXPECT_EQ(section.error().display(), "limit exceeded: objects") << declared;
    }
}

TEST(CompressedXref, DecodedBytesAreBoundedPerDocument) {
    ReaderLimits limits;
    limits.decoded_total = 1000000;
    // Four streams of 300,000 decoded bytes: three fit, the fourth does not.
    auto document = open_text(padded_object_streams(4, 300000), false, limits);
    ASSERT_TRUE(document) << document.error().display();
    for (const std::uint32_t num : {20u, 21u, 22u}) EXPECT_TRUE(document->get(num)) << num;
    EXPECT_EQ(document->get(23).error().display(), "limit exceeded: decoded-total");
    EXPECT_TRUE(document->get(20)) << "what was decoded stays available";

    // Decoding that ends in an error is paid for too: the fourth truncated
    // stream finds the budget spent, and nothing is decoded again.
    auto truncated = open_text(padded_object_streams(4, 300000, 8), false, limits);
    ASSERT_TRUE(truncated) << truncated.error().display();
    for (const std::uint32_t num : {20u, 21u, 22u}) {
        EXPECT_EQ(truncated->get(num).error().display(), "decode error in FlateDecode: truncated deflate stream") << num;
    }
    EXPECT_EQ(truncated->get(23).error().display(), "limit exceeded: decoded-total");
    EXPECT_EQ(truncated->get(20).error().display(), "limit exceeded: decoded-total");

    // A repaired file keeps the streams its scan decoded instead of spending
    // on them a second time.
    std::string damaged = padded_object_streams(1, 600000);
    // Replacing the first digit of the startxref offset with '9' breaks the chain, so the file
    // opens only through repair; one 600,000-byte stream fits the budget once but could not be
    // paid for twice.
    damaged.replace(damaged.rfind("startxref\n") + 10, 1, "9");
    auto repaired = open_text(damaged, true, limits);
    ASSERT_TRUE(repaired) << repaired.error().display();
    ASSERT_FALSE(repaired->clean_parse());
    EXPECT_TRUE(repaired->get(20)) << repaired->get(20).error().display();
}

TEST(CompressedXref, ObjectStreamFailures) {
    // Object 7 claims to live in object stream 7, that is in itself.
    Built self = build_compressed({"<</Type /Catalog/Pages 2 0 R>>"}, 3, {{2, "<</Type /Pages/Kids []/Count 0>>"}}, 7);
    auto document = open_text(self.pdf);
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_EQ(document->get(7).error().display(), "xref error at offset 0: object stream contains itself");
    EXPECT_TRUE(document->get(4)) << "the cross-reference stream is an ordinary object";

    // The header of object stream 3 lists object 2 at index 0, not object 7.
    Built moved = build_compressed({"<</Type /Catalog/Pages 2 0 R>>"}, 3, {{2, "<</Type /Pages/Kids []/Count 0>>"}}, 7);
    // Rewrites object 7's row to point at index 0 of stream 3, where the header lists object 2.
    const std::string entry_7 = big_endian(2, 1) + big_endian(7, 4) + big_endian(0, 2);
    moved.pdf.replace(moved.pdf.find(entry_7), entry_7.size(), big_endian(2, 1) + big_endian(3, 4) + big_endian(0, 2));
    auto misplaced = open_text(moved.pdf);
    ASSERT_TRUE(misplaced) << misplaced.error().display();
    EXPECT_EQ(misplaced->get(7).error().display(), "xref error at offset 0: object stream lists another object at that index");
    EXPECT_TRUE(misplaced->get(2));

    // Offsets that go back would let objects overlap.
    Built backwards = build_compressed({"<</Type /Catalog/Pages 2 0 R>>", "<</Type /Pages/Kids []/Count 0>>"}, 3,
                                       {{5, "(five)"}, {6, "(six)"}});
    // "(five)\n" is seven bytes, so the header reads "5 0 6 7 "; swapping the offsets makes them
    // run backwards.
    backwards.pdf.replace(backwards.pdf.find("5 0 6 7 "), 8, "5 7 6 0 ");
    auto overlapping = open_text(backwards.pdf);
    ASSERT_TRUE(overlapping) << overlapping.error().display();
    EXPECT_EQ(overlapping->get(5).error().display(), "xref error at offset 0: objstm header: offsets out of order");

    ReaderLimits small;
    // Stream 3 holds two objects against a limit of one, and the failure surfaces when object 5 is
    // fetched, not at open.
    small.objstm_objects = 1;
    const Built many = build_compressed({"<</Type /Catalog/Pages 2 0 R>>"}, 3,
                                        {{2, "<</Type /Pages/Kids []/Count 0>>"}, {5, "null"}});
    auto limited = open_text(many.pdf, true, small);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->get(5).error().display(), "limit exceeded: objstm-objects");
}

TEST(Repair, ScanRebuildsADamagedFile) {
    // Object 2 is defined twice, object 3 never closes, and the table and startxref offset are
    // nonsense, so only a scan can open it.
    std::string pdf = "%PDF-1.4\n1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n"
                      "2 0 obj\n<</Type /Pages/Kids []/Count 1>>\nendobj\n"
                      "2 0 obj\n<</Type /Pages/Kids []/Count 2>>\nendobj\n"
                      "3 0 obj garbage (\nxref\nnonsense\nstartxref\n12345\n%%EOF\n";
    EXPECT_FALSE(open_text(pdf, false));
    auto document = open_text(pdf, true);
    ASSERT_TRUE(document) << document.error().display();
    ASSERT_FALSE(document->warnings().empty());
    EXPECT_EQ(document->warnings()[0].code, 1);
    EXPECT_FALSE(document->clean_parse());
    EXPECT_EQ(*(*document->get(2))->dictionary()->find("Count"), Object{std::int64_t{2}}) << "the last definition wins";
    std::vector<std::string> notes;
    for (const auto& note : document->repair_notes()) notes.push_back(std::to_string(note.kind) + " " + note.message);
    // Object 3 does not parse and is left out, so a save still succeeds.
    EXPECT_EQ(notes, (std::vector<std::string>{"0 recovered 2 object(s) by full-file scan",
                                               "2 located /Type /Catalog at object 1",
                                               "1 synthesized trailer with /Size 3"}));
    EXPECT_TRUE(document->save({}));
}

TEST(Repair, ObjectStreamsFillInWhatTheScanMissed) {
    // Two object streams list object 5; the first in scan order wins, and
    // object 2, found directly, is never taken from a stream.
    Built built = build_compressed({"<</Type /Catalog/Pages 2 0 R>>", "<</Type /Pages/Kids []/Count 0>>"}, 3,
                                   {{5, "(first)"}, {2, "(stream copy)"}});
    // Cutting at the last "4 0 obj" removes the cross-reference stream and startxref, so repair
    // has to find every object by scanning.
    std::string pdf = built.pdf.substr(0, built.pdf.rfind("4 0 obj"));
    // A second object stream listing object 5 as "(second)", placed after stream 3 in scan order.
    pdf += "6 0 obj\n<</Type /ObjStm/N 1/First 4/Length 13>>\nstream\n5 0 (second)\nendstream\nendobj\n";
    auto document = open_text(pdf, true);
    ASSERT_TRUE(document) << document.error().display();
    EXPECT_EQ(**document->get(5), (Object{String{"first"}}));
    EXPECT_EQ(*(*document->get(2))->dictionary()->find("Type"), Object{Name{"Pages"}});
    bool noted = false;
    for (const auto& note : document->repair_notes()) noted = noted || (note.kind == 4 && note.message == "recovered 1 object(s) from object stream(s)");
    EXPECT_TRUE(noted);
}

TEST(Repair, ObjectsThatNeverCloseCostOnePassEach) {
    // Half a million objects that run to the end of the file: reading from
    // each one to the end would copy over a trillion bytes of strings.
    for (const std::string opener : {"(", "<</Length 5>>stream\n"}) {
        std::string pdf = "%PDF-1.4\n1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n"
                          "2 0 obj\n<</Type /Pages/Kids []/Count 0>>\nendobj\n";
        // Numbers 3 to 499,999 each open a string or stream that never ends before the end of the
        // file.
        for (std::uint32_t num = 3; num < 500000; ++num) pdf += std::to_string(num) + " 0 obj " + opener + "\n";
        auto document = open_text(std::move(pdf), true);
        ASSERT_TRUE(document) << opener << ": " << document.error().display();
        // Only the catalog and page tree are recovered; none of the unclosed objects is kept.
        EXPECT_EQ(document->repair_notes().front().message, "recovered 2 object(s) by full-file scan") << opener;
    }
}

TEST(Repair, AnObjectMayReachPastTheNextCandidate) {
    // Stream 3's data holds what looks like the start of object 9.
    const std::string data = "BT (9 0 obj) Tj ET\n9 0 obj\nnot an object";
    const std::string pdf = "%PDF-1.4\n1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n"
                            "2 0 obj\n<</Type /Pages/Kids []/Count 0>>\nendobj\n3 0 obj\n<</Length " +
                            std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream\nendobj\n";
    auto document = open_text(pdf, true);
    ASSERT_TRUE(document) << document.error().display();
    const auto stream = document->get(3);
    ASSERT_TRUE(stream) << stream.error().display();
    // The stream's bytes come back whole, so the candidate for object 9 did not cut stream 3
    // short.
    EXPECT_EQ(stream_bytes((*stream)->get_if<Stream>()->data, pdf), data);
}

TEST(Repair, NothingToRecover) {
    // No text of the form "N G obj" appears, so the scan recovers nothing and repair fails.
    const auto document = open_text("%PDF-1.4\nthis has no objects at all\n", true);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().display(), "xref error at offset 0: object scan found no indirect objects");
}

}  // namespace
}  // namespace deckforge::pdf
