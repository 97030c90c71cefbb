// The charstring walker: which subroutines a glyph program reaches, and
// where it must give up.
#include "subset/charstring_walker.hpp"

#include <gtest/gtest.h>

#include "font_builder.hpp"

namespace deckforge::edit {
namespace {

using testing::cff_index;

// A Type 2 integer in its one-byte (-107..107) or shortint form.
std::string num(int v) {
    // Type 2 operands from -107 to 107 fit one byte as v + 139, so num(-107) is byte 32 and
    // num(107) is byte 246.
    if (v >= -107 && v <= 107) return std::string{static_cast<char>(v + 139)};
    // Larger values take a 28 prefix byte and the low 16 bits in two's complement, so num(-110)
    // becomes 0x1c 0xff 0x92.
    std::string out = testing::be16(static_cast<std::uint32_t>(v) & 0xffff);
    out.insert(out.begin(), '\x1c');
    return out;
}

const std::string kCallSubr = "\x0a";
const std::string kCallGsubr = "\x1d";
const std::string kReturn = "\x0b";
const std::string kEndChar = "\x0e";
const std::string kHstem = "\x01";
const std::string kHintMask = "\x13";
// Two-byte escape operator: its second byte equals kCallSubr's byte, so the "computed operand"
// case only passes if the walker reads 0x0c and its follower as one operator.
const std::string kAdd = "\x0c\x0a";

// ok is mark_subroutines' verdict; local and global hold one flag per subroutine, sized to the
// counts passed in.
struct Walk {
    bool ok;
    std::vector<bool> local;
    std::vector<bool> global;
};

// Builds real INDEX bytes so the walker reads subroutines through CffIndex the same way it does in
// a font; an empty list becomes a count-0 INDEX, and the result of read is dereferenced without a
// check.
Walk walk(const std::string& program, const std::vector<std::string>& local, const std::vector<std::string>& global) {
    const std::string local_bytes = cff_index(local);
    const std::string global_bytes = cff_index(global);
    const auto local_index = CffIndex::read(local_bytes, 0);
    const auto global_index = CffIndex::read(global_bytes, 0);
    // The flags start all false, so any true afterwards was set by this walk; ok starts false
    // until the call returns.
    Walk out{false, std::vector<bool>(local.size()), std::vector<bool>(global.size())};
    // Global table first, local second; each pairs an index with the vector the walker marks into.
    out.ok = mark_subroutines(program, {&*global_index, &out.global}, {&*local_index, &out.local});
    return out;
}

// The expected values show where the bias steps: counts below 1240 give 107, counts from 1240
// below 33900 give 1131, and 33900 or more give 32768, so each boundary is pinned from both sides.
TEST(CharstringWalker, BiasFollowsTheCount) {
    EXPECT_EQ(subroutine_bias(0), 107);
    EXPECT_EQ(subroutine_bias(1239), 107);
    EXPECT_EQ(subroutine_bias(1240), 1131);
    EXPECT_EQ(subroutine_bias(33899), 1131);
    EXPECT_EQ(subroutine_bias(33900), 32768);
}

TEST(CharstringWalker, MarksTheSubroutinesReached) {
    std::vector<std::string> many(1300, kReturn);
    // 1300 locals put the local bias at 1131, so the program's num(5) reaches local 1136; with one
    // global the global bias is 107, so that subroutine's -107 calls global 0.
    many[1131 + 5] = num(-107) + kCallGsubr + kReturn;  // local 1136 calls global 0
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> local;
        std::vector<std::string> global;
        bool ok;
        std::vector<std::size_t> local_used;
        std::vector<std::size_t> global_used;
    };
    // Worked operands: -110 + 4 = -106, plus bias 107, is local 1; endchar in local 0 ends the
    // glyph, so the later call to local 1 is never reached; a 16.16 operand with a nonzero low
    // half is not an integer index; endchar with four operands is refused; the self-calling
    // subroutine can only end at the nesting limit.
    const std::vector<Case> cases = {
        {"nothing called", num(1) + num(2) + "\x05" + kEndChar, {kReturn}, {kReturn}, true, {}, {}},
        {"local and global", num(-106) + kCallSubr + num(-107) + kCallGsubr + kEndChar, {kReturn, kReturn}, {kReturn}, true, {1}, {0}},
        {"nested", num(-107) + kCallSubr + kEndChar, {num(-106) + kCallSubr + kReturn, num(-107) + kCallGsubr + kReturn}, {kReturn}, true, {0, 1}, {0}},
        {"bias 1131", num(5) + kCallSubr + kEndChar, many, {kReturn}, true, {1136}, {0}},
        {"computed operand", num(-110) + num(4) + kAdd + kCallSubr + kEndChar, {kReturn, kReturn}, {}, true, {1}, {}},
        {"endchar inside a subroutine", num(-107) + kCallSubr + num(-106) + kCallSubr, {kEndChar, kReturn}, {}, true, {0}, {}},
        {"subroutine without return", num(-107) + kCallSubr + kEndChar, {num(1) + "\x15"}, {}, true, {0}, {}},
        // Two stems make one mask byte; 0x0a there is mask data, not a call.
        {"hint mask bytes", num(1) + num(2) + num(3) + num(4) + kHstem + kHintMask + "\x0a" + kEndChar, {}, {}, true, {}, {}},
        // Operands before the first mask are vertical stems: 10 stems in all, two mask bytes.
        {"implied stems", num(1) + num(2) + kHstem + num(1) + num(2) + num(3) + num(4) + num(5) + num(6) + num(7) +
                                 num(8) + num(9) + num(10) + num(11) + num(12) + num(13) + num(14) + num(15) + num(16) +
                                 num(17) + num(18) + kHintMask + "\x0a\x0a" + kEndChar,
         {}, {}, true, {}, {}},
        {"mask past the end", num(1) + num(2) + kHstem + kHintMask, {}, {}, false, {}, {}},
        {"index out of range", num(-105) + kCallSubr + kEndChar, {kReturn}, {}, false, {}, {}},
        {"call with no operand", kCallSubr + kEndChar, {kReturn}, {}, false, {}, {}},
        {"fractional operand", std::string("\xff") + testing::be32(0xff958000) + kCallSubr + kEndChar, {kReturn}, {}, false, {}, {}},
        {"calls itself", num(-107) + kCallSubr + kEndChar, {num(-107) + kCallSubr + kReturn}, {}, false, {}, {}},
        {"accented character", num(0) + num(0) + num(65) + num(66) + kEndChar, {}, {}, false, {}, {}},
        {"reserved operator", std::string("\x00", 1) + kEndChar, {}, {}, false, {}, {}},
        {"truncated number", "\x1c\x01", {}, {}, false, {}, {}},
        {"return from the glyph", kReturn, {}, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk result = walk(c.program, c.local, c.global);
        EXPECT_EQ(result.ok, c.ok);
        // After a refused walk the flags are left unchecked, so whatever was marked before the
        // walker stopped does not matter.
        if (!c.ok) continue;
        for (std::size_t i = 0; i < c.local.size(); ++i) {
            // A subroutine must be marked exactly when the case lists it, so an unexpected extra
            // mark fails as well as a missing one.
            EXPECT_EQ(result.local[i], std::find(c.local_used.begin(), c.local_used.end(), i) != c.local_used.end()) << i;
        }
        for (std::size_t i = 0; i < c.global.size(); ++i) {
            EXPECT_EQ(result.global[i], std::find(c.global_used.begin(), c.global_used.end(), i) != c.global_used.end()) << i;
        }
    }
}

// Subroutine i calls subroutine i + 1, `levels` deep.
std::vector<std::string> chain(int levels, int calls_per_level, const std::string& body) {
    // With fewer than 1240 subroutines the bias is 107, so operand i + 1 - 107 calls subroutine i
    // + 1; the last one calls nothing and only returns.
    std::vector<std::string> subrs;
    for (int i = 0; i < levels; ++i) {
        std::string s = body;
        if (i + 1 < levels) {
            for (int k = 0; k < calls_per_level; ++k) s += num(i + 1 - 107) + kCallSubr;
        }
        subrs.push_back(s + kReturn);
    }
    return subrs;
}

TEST(CharstringWalker, NestingAndWorkAreBounded) {
    const std::string glyph = num(-107) + kCallSubr + kEndChar;
    // The glyph's call plus ten chained subroutines is accepted, while eleven is refused, which
    // fixes the nesting limit between them.
    EXPECT_TRUE(walk(glyph, chain(10, 1, ""), {}).ok);
    EXPECT_FALSE(walk(glyph, chain(11, 1, ""), {}).ok);
    // Each level calls the next twice: 2^10 calls of a long body spend the budget.
    std::string body;
    // Each body is 40 push-and-drop pairs, so its length grows the work without growing the
    // operand stack.
    for (int i = 0; i < 40; ++i) body += num(1) + "\x0c\x12";  // push, drop
    // Two calls per level: 4 levels run 1 + 2 + 4 + 8 = 15 bodies and stay within the budget,
    // while 10 levels run 1023 bodies and exceed it.
    EXPECT_TRUE(walk(glyph, chain(4, 2, body), {}).ok);
    EXPECT_FALSE(walk(glyph, chain(10, 2, body), {}).ok);
}

}  // namespace
}  // namespace deckforge::edit
