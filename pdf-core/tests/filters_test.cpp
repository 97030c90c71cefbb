/*
 * Tests the PDF stream filter layer: decode_stream, which reads /Filter and /DecodeParms from a
 * stream dictionary and runs the named stages in order, and the separate filters:: decoders for
 * Flate, LZW, ASCIIHex, ASCII85 and RunLength. Local helpers build dictionaries, hex-encode bytes
 * and make deterministic sample data. Other helpers produce raw deflate and LZW input, from zlib
 * and from a hand-written encoder, so the decoders can be checked by round trip. Parameterised
 * suites pair each input with either the expected bytes or the exact error text. Separate cases
 * check that every output limit accepts output of exactly its size and rejects output one byte
 * longer.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "filters.hpp"
#include "filters/decoders.hpp"
#include "pdf-core/document.hpp"

namespace deckforge::pdf {
namespace {

using namespace std::string_literals;

// Largest 64-bit value, so no output size in these tests can reach it.
constexpr std::uint64_t kNoLimit = UINT64_MAX;

// Takes the entries by value so each Object can be moved into the dictionary rather than copied.
Dictionary dict_of(std::vector<std::pair<std::string, Object>> entries) {
    Dictionary dict;
    for (auto& [key, value] : entries) dict.set(key, std::move(value));
    return dict;
}

// Both helpers wrap a plain value as an Object so it can sit in the brace lists passed to dict_of
// and Array.
Object name(const char* text) { return Name{text}; }
Object integer(std::int64_t value) { return value; }

// Writes two lowercase hex digits per byte, high nibble first. For example, the bytes 0x41 0xFF
// become "41ff>".
std::string hex_of(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    // The trailing '>' is the ASCIIHexDecode end marker, so the result can feed that filter
    // directly.
    return out + ">";
}

// Deterministic bytes; `alphabet` below 256 makes them repetitive enough for
// long LZW strings and real deflate matches.
std::string sample_bytes(std::size_t size, unsigned alphabet, std::uint32_t seed = 12345) {
    std::string out(size, '\0');
    for (char& c : out) {
        // A linear congruential step; only bits 16 and up are used, because the low bits of such a
        // generator repeat with short periods.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>((seed >> 16) % alphabet);
    }
    return out;
}

// Produces deflate data with no zlib header or Adler-32 trailer, so tests can check that
// flate_decode accepts both framings.
std::string raw_deflate(std::string_view data) {
    z_stream stream{};
    // Negative window bits (-15) ask zlib for raw deflate with a 32 KiB window; level 6 and
    // memLevel 8 are zlib's usual settings.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest possible output, so a single Z_FINISH call always has room
    // and must return Z_STREAM_END.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the buffer from the bound down to the bytes deflate actually wrote.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A plain LZW encoder written from the encoder's side: it widens its codes
// after making entry 511 (early) or 512 (late), and so on, and clears the
// table before codes would need 13 bits unless `clear_when_full` is off,
// in which case the table simply stops growing.
std::string lzw_encode(std::string_view data, bool early, bool clear_when_full = true) {
    // Bits not yet written out are kept in the low end of `held`, and `held_bits` counts them;
    // whole bytes leave from the top, most significant bit first.
    std::string out;
    std::uint32_t held = 0;
    unsigned held_bits = 0;
    // Appends `width` bits of `code` and then flushes every complete byte. For example, 256 at 9
    // bits writes 0x80 and keeps one 0 bit.
    auto put = [&](std::uint32_t code, unsigned width) {
        held = held << width | code;
        held_bits += width;
        while (held_bits >= 8) {
            out += static_cast<char>(held >> (held_bits - 8));
            held_bits -= 8;
        }
        // Masks off the bits already written, so `held` stays below 2^held_bits and cannot
        // overflow a 32-bit value when the next 12-bit code is shifted in.
        held &= (1u << held_bits) - 1;
    };
    // `next` is the number of the next table entry. With early change, one is added before the
    // threshold test, so widths switch one entry sooner: at next 512, early gives 10 bits while
    // late still gives 9.
    auto width = [&](std::uint32_t next) {
        const std::uint32_t reach = next + (early ? 1 : 0);
        return reach <= 512 ? 9u : reach <= 1024 ? 10u : reach <= 2048 ? 11u : 12u;
    };
    // Holds only multi-byte strings; single bytes are codes 0–255 implicitly, and 256 and 257 are
    // the clear and end codes, which is why new entries start at 258.
    std::map<std::string, std::uint32_t> table;
    std::uint32_t next = 258;
    // Lookup always succeeds, because `current` only grows into strings already found in the
    // table.
    auto code_of = [&](const std::string& s) {
        return s.size() == 1 ? static_cast<unsigned char>(s[0]) : table.at(s);
    };

    // The stream opens with a clear code at 9 bits, as a decoder with an empty table expects.
    put(256, 9);
    std::string current;
    for (const char c : data) {
        if (current.empty()) {
            current = c;
            continue;
        }
        std::string extended = current + c;
        // Greedy longest match: keep extending while the extended string is already known.
        if (table.contains(extended)) {
            current = std::move(extended);
            continue;
        }
        // Emits the code at the width for the entry about to be made, matching a reader that
        // widens as it adds entries.
        put(code_of(current), width(next));
        // Without clearing, entries stop at 4095, so `next` stays at 4096 and codes never need 13
        // bits.
        if (next < 4096) table[extended] = next++;
        current = c;
        // When this check fires, the newest entry is 4094 and the width is 12 bits for both rules,
        // so the clear code fits before the table resets to 258.
        if (clear_when_full && next == 4095) {
            put(256, width(next));
            table.clear();
            next = 258;
        }
    }
    if (!current.empty()) {
        put(code_of(current), width(next));
        // The reader makes an entry for this last code, so the end code is
        // as wide as the next code would be.
        ++next;
    }
    // The min keeps the end code at 12 bits when a full table has pushed `next` to 4097 after the
    // last code.
    put(257, width(std::min<std::uint32_t>(next, 4096)));
    // Pads the final partial byte with zero bits on the right.
    if (held_bits > 0) out += static_cast<char>(held << (8 - held_bits));
    return out;
}

// Tests compare against this text, so changes to Error::display wording show up here as failures.
std::string display(const Error& error) { return error.display(); }

// ---------------------------------------------------------------------------
// The chain

struct ChainCase {
    const char* label;
    Dictionary dict;
    std::string input;
    std::string expected;  // decoded bytes, or the error display when `fails`
    // Expected image_codec: set only for filters that stop the chain and hand the bytes to an
    // image decoder.
    std::optional<std::string> codec = std::nullopt;
    bool fails = false;
};

class FilterChain : public testing::TestWithParam<ChainCase> {};

TEST_P(FilterChain, DecodesOrFails) {
    const ChainCase& c = GetParam();
    // Runs with default reader limits; the limit behaviour is tested separately below.
    const auto result = decode_stream(c.dict, c.input, ReaderLimits{});
    if (c.fails) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(display(result.error()), c.expected);
        return;
    }
    ASSERT_TRUE(result.has_value()) << display(result.error());
    EXPECT_EQ(result->bytes, c.expected);
    EXPECT_EQ(result->image_codec, c.codec);
}

// Predictor 12 selects PNG row filters. Each row is one tag byte plus four data bytes, so the
// stride is 5.
Dictionary png_columns_4() { return dict_of({{"Predictor", integer(12)}, {"Columns", integer(4)}}); }

// The label becomes the test name, so labels must be unique and use only letters, digits and
// underscores. In hex_short_name, "414>" decodes to 0x41 and then 0x40, because the odd final
// digit is read with a zero appended. In codec_after_hex, the chain stops at CCF, so "AB" is never
// passed to Flate. In unknown_after_codec, names after a codec are still checked. In png_rows, the
// second row's Sub filter adds each byte to the one on its left, turning 01 01 01 01 into 01 02 03
// 04. In png_rows_short, the decoded data is 11 bytes, which is not a multiple of the stride 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterChain,
    testing::Values(
        ChainCase{"no_filter", {}, "raw bytes", "raw bytes"},
        ChainCase{"empty_filter_array", dict_of({{"Filter", Array{}}}), "raw", "raw"},
        ChainCase{"hex_short_name", dict_of({{"Filter", name("AHx")}}), "414>", "A@"},
        ChainCase{"hex_then_flate", dict_of({{"Filter", Array{name("AHx"), name("Fl")}}}),
                  hex_of(flate_encode("inflated after hex")), "inflated after hex"},
        ChainCase{"full_names", dict_of({{"Filter", Array{name("ASCII85Decode"), name("RunLengthDecode")}}}),
                  "<~!b#PJrciq~>", "abcxxx"},
        ChainCase{"dct_stops", dict_of({{"Filter", name("DCT")}}), "\xFF\xD8jpeg", "\xFF\xD8jpeg", "DCTDecode"},
        ChainCase{"codec_after_hex", dict_of({{"Filter", Array{name("AHx"), name("CCF"), name("Fl")}}}), "4142",
                  "AB", "CCITTFaxDecode"},
        ChainCase{"jpx", dict_of({{"Filter", name("JPXDecode")}}), "jp2", "jp2", "JPXDecode"},
        ChainCase{"jbig2", dict_of({{"Filter", Array{name("JBIG2Decode")}}}), "jb2", "jb2", "JBIG2Decode"},
        ChainCase{"filter_not_name", dict_of({{"Filter", integer(5)}}), "x",
                  "filter error in stream: /Filter is not a name or array", std::nullopt, true},
        ChainCase{"filter_null", dict_of({{"Filter", Object{}}}), "x",
                  "filter error in stream: /Filter is not a name or array", std::nullopt, true},
        ChainCase{"array_entry_not_name", dict_of({{"Filter", Array{name("AHx"), String{"Fl"}}}}), "x",
                  "filter error in stream: /Filter array entry not a name", std::nullopt, true},
        ChainCase{"unknown_name", dict_of({{"Filter", name("FlateDecod")}}), "x",
                  "filter error in stream: unknown /Filter name", std::nullopt, true},
        ChainCase{"unknown_after_codec", dict_of({{"Filter", Array{name("DCT"), name("Crypt")}}}), "x",
                  "filter error in stream: unknown /Filter name", std::nullopt, true},
        ChainCase{"invalid_utf8_name", dict_of({{"Filter", name("Fl\xC3")}}), "x",
                  "filter error in stream: unknown /Filter name", std::nullopt, true},
        ChainCase{"parms_wrong_kind", dict_of({{"Filter", name("AHx")}, {"DecodeParms", integer(1)}}), "41",
                  "filter error in stream: /DecodeParms not dict/array/null", std::nullopt, true},
        ChainCase{"parms_entry_wrong_kind",
                  dict_of({{"Filter", name("AHx")}, {"DecodeParms", Array{Object{}, name("x")}}}), "41",
                  "filter error in stream: /DecodeParms entry not dict/null", std::nullopt, true},
        ChainCase{"parms_checked_before_names",
                  dict_of({{"Filter", name("Bogus")}, {"DecodeParms", integer(1)}}), "41",
                  "filter error in stream: /DecodeParms not dict/array/null", std::nullopt, true},
        ChainCase{"parms_null", dict_of({{"Filter", name("AHx")}, {"DecodeParms", Object{}}}), "41", "A"},
        ChainCase{"png_rows", dict_of({{"Filter", name("AHx")}, {"DecodeParms", png_columns_4()}}),
                  "00 01020304 01 01010101>", "\x01\x02\x03\x04\x01\x02\x03\x04"},
        ChainCase{"png_rows_short", dict_of({{"Filter", name("AHx")}, {"DecodeParms", png_columns_4()}}),
                  "00 01020304 01 01010101 00>",
                  "filter error in predictor: PNG data length not a multiple of row stride", std::nullopt, true},
        ChainCase{"parms_array_second_filter",
                  dict_of({{"Filter", Array{name("A85"), name("AHx")}},
                           {"DecodeParms", Array{Object{}, png_columns_4()}}}),
                  "<~0JFV'0eb@:1GCX.0JO\\(0eb=90eb=G~>", "\x01\x02\x03\x04\x01\x02\x03\x04"},
        ChainCase{"parms_dict_first_filter_only",
                  dict_of({{"Filter", Array{name("AHx"), name("AHx")}},
                           {"DecodeParms", dict_of({{"Predictor", integer(2)}, {"Columns", integer(4)}})}}),
                  // The first stage gives 34 FD 03 FE; undoing the
                  // predictor there gives "4142", which the second reads.
                  // Parameters on the second stage would see a bad digit.
                  "34FD03FE", "AB"},
        ChainCase{"predictor_one_ignored",
                  dict_of({{"Filter", name("AHx")}, {"DecodeParms", dict_of({{"Predictor", integer(1)}})}}),
                  "0102", "\x01\x02"},
        ChainCase{"predictor_real_ignored",
                  dict_of({{"Filter", name("AHx")}, {"DecodeParms", dict_of({{"Predictor", Object{12.0}}})}}),
                  "0102", "\x01\x02"},
        ChainCase{"tiff_4_bits",
                  dict_of({{"Filter", name("Fl")},
                           {"DecodeParms", dict_of({{"Predictor", integer(2)}, {"BitsPerComponent", integer(4)}})}}),
                  flate_encode("ab"), "filter error in FlateDecode: TIFF2 BitsPerComponent unsupported",
                  std::nullopt, true},
        ChainCase{"error_in_first_stage_ends_chain", dict_of({{"Filter", Array{name("AHx"), name("Fl")}}}), "4x",
                  "decode error in ASCIIHexDecode: invalid hex digit", std::nullopt, true},
        ChainCase{"error_in_second_stage", dict_of({{"Filter", Array{name("AHx"), name("LZW")}}}), "FFFF",
                  "decode error in LZWDecode: corrupt or truncated LZW stream", std::nullopt, true}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.label); });

// Encodes the same 5000 bytes with the late and then the early width rule, and checks that the
// EarlyChange value sent through DecodeParms selects the matching rule in the decoder.
TEST(FilterChain, EarlyChangeParameterReachesLzw) {
    const std::string text = sample_bytes(5000, 200);
    const Dictionary late = dict_of({{"Filter", name("LZW")},
                                     {"DecodeParms", dict_of({{"EarlyChange", integer(0)}})}});
    const auto decoded = decode_stream(late, lzw_encode(text, false), ReaderLimits{});
    ASSERT_TRUE(decoded.has_value()) << display(decoded.error());
    EXPECT_EQ(decoded->bytes, text);

    // Anything but an integer 0 means early change.
    for (const Object& value : {integer(1), integer(-3), Object{0.0}}) {
        // The cases cover a positive integer, a negative integer and a real zero; a real 0.0 is
        // not an integer 0, so it still selects early change.
        const Dictionary early = dict_of({{"Filter", name("LZWDecode")}, {"DecodeParms", dict_of({{"EarlyChange", value}})}});
        const auto result = decode_stream(early, lzw_encode(text, true), ReaderLimits{});
        ASSERT_TRUE(result.has_value()) << display(result.error());
        EXPECT_EQ(result->bytes, text);
    }
}

TEST(FilterChain, EveryStageIsHeldToTheLimit) {
    ReaderLimits limits;
    limits.decompressed_stream = 1000;
    const Dictionary flate = dict_of({{"Filter", name("FlateDecode")}});
    EXPECT_TRUE(decode_stream(flate, flate_encode(std::string(1000, 'a')), limits).has_value());
    const auto over = decode_stream(flate, flate_encode(std::string(1001, 'a')), limits);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(display(over.error()), "limit exceeded: decompressed-stream");

    // The second stage expands past the limit although the first does not.
    const Dictionary chain = dict_of({{"Filter", Array{name("AHx"), name("RL")}}});
    // Hex "8161" is the run-length pair 0x81 'a', which gives 257 − 129 = 128 copies. Eight pairs
    // give 1024 bytes against the limit of 1000, while the hex stage alone gives only 16 bytes.
    const auto second = decode_stream(chain, "8161 8161 8161 8161 8161 8161 8161 8161>", limits);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().kind(), ErrorKind::LimitExceeded);
    EXPECT_EQ(second.error().limit(), LimitKind::DecompressedStream);
}

// ---------------------------------------------------------------------------
// Flate

TEST(FlateDecode, InflatesZlibAndRawData) {
    // The inputs are empty, one byte, 70000 bytes over all 256 values (hardly compressible) and
    // 300000 bytes over seven values (highly compressible). The same call must accept both the
    // zlib and the raw framing.
    const std::vector<std::string> inputs{"", "x", sample_bytes(70000, 256), sample_bytes(300000, 7)};
    for (const std::string& text : inputs) {
        const auto zlib_form = filters::flate_decode(flate_encode(text), kNoLimit);
        ASSERT_TRUE(zlib_form.has_value()) << display(zlib_form.error());
        EXPECT_EQ(*zlib_form, text);
        const auto raw_form = filters::flate_decode(raw_deflate(text), kNoLimit);
        ASSERT_TRUE(raw_form.has_value()) << display(raw_form.error());
        EXPECT_EQ(*raw_form, text);
    }
}

TEST(FlateDecode, KnownZlibVector) {
    // zlib.compress(b"hello, world") as produced by Python.
    const std::string vector = "\x78\x9c\xcb\x48\xcd\xc9\xc9\xd7\x51\x28\xcf\x2f\xca\x49\x01\x00\x1d\x54\x04\x89"s;
    EXPECT_EQ(filters::flate_decode(vector, kNoLimit), std::string("hello, world"));
}

TEST(FlateDecode, IgnoresBytesAfterTheStream) {
    // The text after the end of the deflate stream stands for the bytes that follow stream data in
    // a file; the decoder must stop at the end of the deflate data without reporting an error.
    EXPECT_EQ(filters::flate_decode(flate_encode("data") + "\r\nendstream", kNoLimit), std::string("data"));
}

struct FlateFailure {
    const char* label;
    std::string input;
    const char* message;
};

class FlateDecodeFailures : public testing::TestWithParam<FlateFailure> {};

TEST_P(FlateDecodeFailures, ReportsTheZlibAttempt) {
    const auto result = filters::flate_decode(GetParam().input, kNoLimit);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), ErrorKind::Decode);
    EXPECT_EQ(display(result.error()), std::string("decode error in FlateDecode: ") + GetParam().message);
}

std::string with_bad_checksum() {
    std::string data = flate_encode("checksum me");
    // The last byte belongs to the Adler-32 trailer. Flipping one bit leaves the deflate data
    // whole but makes the checksum wrong.
    data.back() = static_cast<char>(data.back() ^ 1);
    return data;
}

// The cases separate input that runs out (empty input, or a stream cut in half) from input that
// cannot be deflate data or that fails its checksum.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlateDecodeFailures,
    testing::Values(FlateFailure{"empty", "", "truncated deflate stream"},
                    FlateFailure{"cut_in_half", flate_encode(sample_bytes(4000, 256)).substr(0, 2000),
                                 "truncated deflate stream"},
                    FlateFailure{"not_deflate", "this is not compressed at all", "corrupt deflate stream"},
                    FlateFailure{"bad_checksum", with_bad_checksum(), "corrupt deflate stream"}),
    [](const testing::TestParamInfo<FlateFailure>& info) { return std::string(info.param.label); });

TEST(FlateDecode, StopsABombAtTheLimit) {
    // 64 MiB of zeros compress to about 64 KiB, in either form.
    const std::string zeros(std::size_t{64} << 20, '\0');
    // The size assertion confirms each input really is small before it is decoded. With a 1 MiB
    // limit, decoding must fail at the limit rather than expand all 64 MiB.
    for (const std::string& bomb : {flate_encode(zeros), raw_deflate(zeros)}) {
        ASSERT_LT(bomb.size(), std::size_t{1} << 17);
        const auto result = filters::flate_decode(bomb, std::uint64_t{1} << 20);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(display(result.error()), "limit exceeded: decompressed-stream");
    }
}

TEST(FlateDecode, LimitIsInclusive) {
    // 65536 × 2 + 17 = 131089 bytes of hardly compressible data, so the limit check is reached
    // with the output already well into the stream.
    const std::string text = sample_bytes(65536 * 2 + 17, 256);
    EXPECT_EQ(filters::flate_decode(flate_encode(text), text.size()), text);
    const auto over = filters::flate_decode(flate_encode(text), text.size() - 1);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind(), ErrorKind::LimitExceeded);
    // Small limits, below one inflate step, are enforced too.
    EXPECT_FALSE(filters::flate_decode(flate_encode("abcdef"), 5).has_value());
}

// ---------------------------------------------------------------------------
// LZW

TEST(LzwDecode, KnownVector) {
    // "-----A---B" with early change: codes 256 45 258 258 65 259 66 257.
    const std::string encoded = "\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01";
    // The string is also produced by the test encoder below, which ties lzw_encode to a fixed byte
    // sequence; this way a round trip cannot pass just because the encoder and decoder share a
    // mistake.
    EXPECT_EQ(filters::lzw_decode(encoded, true, kNoLimit), std::string("-----A---B"));
    EXPECT_EQ(lzw_encode("-----A---B", true), encoded);
}

struct LzwRoundTrip {
    const char* label;
    std::string text;
};

class LzwDecodeRoundTrip : public testing::TestWithParam<LzwRoundTrip> {};

// The texts are long enough to pass every code-width change and to fill
// the table, so a width switched one code too early or late shows.
TEST_P(LzwDecodeRoundTrip, BothWidthRules) {
    const std::string& text = GetParam().text;
    // Each width rule is checked twice: once with clear codes when the table fills, and once with
    // a table that stops growing at 4095 entries.
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "early change" : "late change");
        const auto decoded = filters::lzw_decode(lzw_encode(text, early), early, kNoLimit);
        ASSERT_TRUE(decoded.has_value()) << display(decoded.error());
        EXPECT_EQ(*decoded, text);
        const auto full_table = filters::lzw_decode(lzw_encode(text, early, false), early, kNoLimit);
        ASSERT_TRUE(full_table.has_value()) << display(full_table.error());
        EXPECT_EQ(*full_table, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LzwDecodeRoundTrip,
                         testing::Values(LzwRoundTrip{"empty_stream", ""}, LzwRoundTrip{"one_byte", "x"},
                                         LzwRoundTrip{"kwkwk", std::string(300, 'a')},
                                         LzwRoundTrip{"all_bytes", sample_bytes(30000, 256)},
                                         LzwRoundTrip{"small_alphabet", sample_bytes(60000, 3)},
                                         LzwRoundTrip{"text_like", sample_bytes(40000, 26)}),
                         [](const testing::TestParamInfo<LzwRoundTrip>& info) { return std::string(info.param.label); });

TEST(LzwDecode, WrongWidthRuleIsNoticed) {
    const std::string text = sample_bytes(3000, 256);
    // 3000 bytes over all 256 values make enough new entries to pass entry 512. A late-rule reader
    // then reads one code at the wrong width, so it either fails or produces different bytes.
    const auto decoded = filters::lzw_decode(lzw_encode(text, true), false, kNoLimit);
    EXPECT_TRUE(!decoded.has_value() || *decoded != text);
}

struct LzwFailure {
    const char* label;
    std::string input;
};

class LzwDecodeFailures : public testing::TestWithParam<LzwFailure> {};

TEST_P(LzwDecodeFailures, Corrupt) {
    // All four cases are decoded with early change; the hand-packed codes are all at 9 bits, where
    // both rules read the same way.
    const auto result = filters::lzw_decode(GetParam().input, true, kNoLimit);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(display(result.error()), "decode error in LZWDecode: corrupt or truncated LZW stream");
}

// Nine-bit codes packed by hand: 0x80 0x0B... is 256, 45; see KnownVector.
INSTANTIATE_TEST_SUITE_P(
    Cases, LzwDecodeFailures,
    testing::Values(LzwFailure{"no_end_code", std::string("\x80\x0B\x60\x50\x22\x0C\x0C", 7)},
                    LzwFailure{"partial_code", std::string("\x80", 1)},
                    // 256, then 258 with an empty table.
                    LzwFailure{"first_code_not_literal", std::string("\x80\x40\x80", 3)},
                    // 256, 45, then 300: beyond the next entry (258).
                    LzwFailure{"code_beyond_table", std::string("\x80\x0B\x65\x80", 4)}),
    [](const testing::TestParamInfo<LzwFailure>& info) { return std::string(info.param.label); });

TEST(LzwDecode, EmptyInputIsEmptyOutput) {
    EXPECT_EQ(filters::lzw_decode("", true, kNoLimit), std::string());
    // Empty input has no clear or end code and is still accepted, even with a limit of 0.
    EXPECT_EQ(filters::lzw_decode("", false, 0), std::string());
}

TEST(LzwDecode, LimitIsInclusive) {
    // An alphabet of four values compresses well, so the output is far larger than the encoded
    // input when the limit is hit.
    const std::string text = sample_bytes(20000, 4);
    const std::string encoded = lzw_encode(text, true);
    EXPECT_EQ(filters::lzw_decode(encoded, true, text.size()), text);
    const auto over = filters::lzw_decode(encoded, true, text.size() - 1);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind(), ErrorKind::LimitExceeded);
}

// ---------------------------------------------------------------------------
// The ASCII filters and RunLength

struct TextCase {
    const char* label;
    std::string input;
    std::string expected;  // output, or the error message when `fails`
    bool fails = false;
};

std::string case_name(const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); }

// On failure, the kind, the filter name and the bare message are compared separately; the message
// does not include the "decode error in …:" prefix that display() adds.
void check(const Result<std::string>& result, const TextCase& c, std::string_view filter) {
    if (c.fails) {
        // *result is printed only when the assertion fails, which means a value is present, so the
        // dereference is valid.
        ASSERT_FALSE(result.has_value()) << "decoded to " << testing::PrintToString(*result);
        EXPECT_EQ(result.error().kind(), ErrorKind::Decode);
        EXPECT_EQ(result.error().filter_name(), filter);
        EXPECT_EQ(result.error().message(), c.expected);
        return;
    }
    ASSERT_TRUE(result.has_value()) << display(result.error());
    EXPECT_EQ(*result, c.expected);
}

class AsciiHexDecode : public testing::TestWithParam<TextCase> {};

TEST_P(AsciiHexDecode, Decodes) {
    check(filters::ascii_hex_decode(GetParam().input, kNoLimit), GetParam(), "ASCIIHexDecode");
}

// whitespace covers NUL, tab, line feed, form feed, space and carriage return, all of which are
// skipped; vertical_tab_not_space shows that \v is not in that set. In after_end_ignored,
// everything after '>' is ignored, even bytes that are not hex digits.
INSTANTIATE_TEST_SUITE_P(Cases, AsciiHexDecode,
                         testing::Values(TextCase{"odd_final_digit", "414>", "A@"},
                                         TextCase{"both_cases", "6a6B7f", "jk\x7f"},
                                         TextCase{"no_end_marker", "4142", "AB"},
                                         TextCase{"whitespace", std::string("\0\t4\n1\f \r42>", 11), "AB"},
                                         TextCase{"after_end_ignored", "41>zz", "A"},
                                         TextCase{"empty", "", ""},
                                         TextCase{"only_end", ">", ""},
                                         TextCase{"bad_digit", "41g2", "invalid hex digit", true},
                                         TextCase{"vertical_tab_not_space", "41\v42", "invalid hex digit", true}),
                         case_name);

class Ascii85Decode : public testing::TestWithParam<TextCase> {};

TEST_P(Ascii85Decode, Decodes) {
    check(filters::ascii85_decode(GetParam().input, kNoLimit), GetParam(), "ASCII85Decode");
}

// In wraps_modulo_2_32, five 'u' characters (84 each) give 85^5 − 1 = 4437053124; reduced modulo
// 2^32 this is 142085828, or 0x08780EC4. In z_group, 'z' stands for four zero bytes and "!!!!\""
// encodes the value 1. In two_char_group, three characters give two bytes. In frame_only_at_start,
// the leading space means "<~" is not taken as a frame: '<' is read as data and the '~' ends it,
// leaving a one-character group. In single_final_char, six characters leave one character after a
// full group.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ascii85Decode,
    testing::Values(TextCase{"framed", "<~87cURD]j7BEbo7~>", "Hello world"},
                    TextCase{"line_breaks_in_groups", "<~87c\nURD]\r\nj7BE bo7~>", "Hello world"},
                    TextCase{"unframed", "87cURD]j7BEbo7", "Hello world"},
                    TextCase{"all_ones", "s8W-!", "\xFF\xFF\xFF\xFF"},
                    TextCase{"wraps_modulo_2_32", "uuuuu", "\x08\x78\x0E\xC4"},
                    TextCase{"z_group", "z!!!!\"", std::string("\0\0\0\0\0\0\0\1", 8)},
                    TextCase{"two_char_group", "@:B~>", "ab"},
                    TextCase{"after_tilde_ignored", "@:B~>garbage{}", "ab"},
                    TextCase{"empty", "", ""},
                    TextCase{"frame_only_at_start", " <~@:B", "final group has a single character", true},
                    TextCase{"z_inside_group", "!!z", "'z' shortcut inside a group", true},
                    TextCase{"above_u", "@:Bv", "character out of ASCII85 range", true},
                    TextCase{"control_byte", "@:\x01", "character out of ASCII85 range", true},
                    TextCase{"single_final_char", "87cURD~>", "final group has a single character", true}),
    case_name);

class RunLengthDecode : public testing::TestWithParam<TextCase> {};

TEST_P(RunLengthDecode, Decodes) {
    check(filters::run_length_decode(GetParam().input, kNoLimit), GetParam(), "RunLengthDecode");
}

// The literals are split after each \x escape so that letters such as 'a' or 'abc' are not read as
// further hex digits. The s suffix keeps the embedded NUL bytes. In literal_and_repeat, length 2
// copies three literal bytes and 0xFE repeats 'x' 257 − 254 = 3 times. 0x80 ends the data, and
// input that simply runs out also ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunLengthDecode,
    testing::Values(TextCase{"literal_and_repeat", "\x02" "abc\xFEx\x80", "abcxxx"},
                    TextCase{"after_end_ignored", "\x00" "a\x80\x05zzz"s, "a"},
                    TextCase{"no_end_byte", "\x00" "a\xFF" "b"s, "abb"},
                    TextCase{"longest_repeat", "\x81q", std::string(128, 'q')},
                    TextCase{"longest_literal", std::string(128, 'L').insert(0, 1, '\x7F'), std::string(128, 'L')},
                    TextCase{"empty", "", ""},
                    TextCase{"short_literal", "\x03" "abc", "truncated literal run", true},
                    TextCase{"missing_repeat_byte", "\x00" "a\xFE"s, "truncated replicate run", true}),
    case_name);

// Each decoder stops exactly at the limit: the full output fits a limit of
// its own size and not one byte less.
struct LimitCase {
    const char* label;
    // All four filters:: decoders share this signature, so each case can name its decoder
    // directly.
    Result<std::string> (*decode)(std::string_view, filters::OutputLimit);
    std::string input;
    std::size_t output_size;
};

class DecoderLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(DecoderLimits, Inclusive) {
    const LimitCase& c = GetParam();
    // The limit is set to the known output size, which must be accepted; output_size − 1 must then
    // fail with the limit error.
    const auto fits = c.decode(c.input, c.output_size);
    ASSERT_TRUE(fits.has_value()) << display(fits.error());
    EXPECT_EQ(fits->size(), c.output_size);
    const auto over = c.decode(c.input, c.output_size - 1);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(display(over.error()), "limit exceeded: decompressed-stream");
}

// "41424>" gives 41 42 40, so 3 bytes. "zzz" gives 3 × 4 = 12 bytes. "z@:B" gives 4 + 2 = 6 bytes.
// Two 0x81 runs give 2 × 128 = 256 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderLimits,
    testing::Values(LimitCase{"ascii_hex", filters::ascii_hex_decode, "41424>", 3},
                    LimitCase{"ascii85_z", filters::ascii85_decode, "zzz", 12},
                    LimitCase{"ascii85_partial", filters::ascii85_decode, "z@:B", 6},
                    LimitCase{"run_length", filters::run_length_decode, "\x81q\x81q", 256},
                    LimitCase{"flate", filters::flate_decode, flate_encode(std::string(200000, 'f')), 200000}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace deckforge::pdf
