// Walking Type 2 charstrings.
//
// Checked:   numbers and operators are complete; a hint mask's bytes lie in
//            the program; call operands are integers naming a subroutine of
//            the INDEX, after the bias; the operand stack never underflows.
// Tolerated: a subroutine that ends without return returns; a glyph that
//            ends without endchar ends; path operators are not checked,
//            only their operands cleared.
// Bounded:   call depth kMaxCallDepth (a subroutine that calls itself ends
//            there), operand stack kMaxStack, kOperationBudget operators and
//            operands per glyph.
#include "subset/charstring_walker.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

// The Type 2 nesting limit for subroutine calls.
constexpr std::size_t kMaxCallDepth = 10;
// The Type 2 argument stack limit.
constexpr std::size_t kMaxStack = 48;
// Ample for real glyphs (a few thousand steps at most) while cutting short
// programs that fan out through nested calls.
constexpr std::uint32_t kOperationBudget = 1 << 16;
constexpr std::size_t kTransientSize = 32;

enum Op : std::uint8_t {
    kHstem = 1, kVstem = 3, kEscape = 12, kCallSubr = 10, kReturn = 11, kEndChar = 14, kHstemHm = 18,
    kHintMask = 19, kCntrMask = 20, kVstemHm = 23, kShortInt = 28, kCallGsubr = 29, kFixed = 255,
};

enum EscapeOp : std::uint8_t {
    kAnd = 3, kOr = 4, kNot = 5, kAbs = 9, kAdd = 10, kSub = 11, kDiv = 12, kNeg = 14, kEq = 15, kDrop = 18,
    kPut = 20, kGet = 21, kIfElse = 22, kRandom = 23, kMul = 24, kSqrt = 26, kDup = 27, kExch = 28, kIndex = 29,
    kRoll = 30,
};

struct Frame {
    std::string_view code;
    std::size_t at = 0;
};

class Walker {
public:
    Walker(SubroutineUse global, SubroutineUse local) : global_(global), local_(local) {}

    bool run(std::string_view charstring);

private:
    bool push(double value) {
        if (size_ == kMaxStack) return false;
        stack_[size_++] = value;
        return true;
    }
    bool pop(double& value) {
        if (size_ == 0) return false;
        value = stack_[--size_];
        return true;
    }
    bool number(std::uint8_t b0, Frame& frame);
    bool call(const SubroutineUse& use);
    bool escape(std::uint8_t op);
    bool hint_mask(Frame& frame);

    SubroutineUse global_;
    SubroutineUse local_;
    std::vector<Frame> frames_;
    std::array<double, kMaxStack> stack_{};
    std::size_t size_ = 0;
    std::array<double, kTransientSize> transient_{};
    std::uint32_t stems_ = 0;
};

bool Walker::number(std::uint8_t b0, Frame& frame) {
    const std::string_view code = frame.code;
    const std::size_t left = code.size() - frame.at;
    double value = 0;
    if (b0 >= 32 && b0 <= 246) {
        value = b0 - 139;
    } else if (b0 >= 247 && b0 <= 254) {
        if (left < 1) return false;
        const int b1 = read_u8(code, frame.at++);
        value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
    } else if (b0 == kShortInt) {
        if (left < 2) return false;
        value = static_cast<std::int16_t>(read_u16(code, frame.at));
        frame.at += 2;
    } else {
        if (left < 4) return false;
        value = static_cast<std::int32_t>(read_u32(code, frame.at)) / 65536.0;
        frame.at += 4;
    }
    return push(value);
}

bool Walker::call(const SubroutineUse& use) {
    double operand = 0;
    if (!pop(operand) || use.subrs == nullptr || frames_.size() > kMaxCallDepth) return false;
    if (!std::isfinite(operand) || operand != std::floor(operand) || std::fabs(operand) > 1e6) return false;
    const std::int64_t index = static_cast<std::int64_t>(operand) + subroutine_bias(use.subrs->count());
    if (index < 0 || index >= use.subrs->count()) return false;
    (*use.used)[static_cast<std::size_t>(index)] = true;
    frames_.push_back({use.subrs->item(static_cast<std::uint32_t>(index)), 0});
    return true;
}

bool Walker::hint_mask(Frame& frame) {
    // Operands before the first mask are the vertical stems of an implied vstemhm.
    stems_ += static_cast<std::uint32_t>(size_ / 2);
    size_ = 0;
    const std::size_t bytes = (stems_ + 7) / 8;
    if (frame.code.size() - frame.at < bytes) return false;
    frame.at += bytes;
    return true;
}

bool Walker::escape(std::uint8_t op) {
    double a = 0;
    double b = 0;
    switch (op) {
    case kAbs:
    case kNeg:
    case kNot:
    case kSqrt:
        if (!pop(a)) return false;
        if (op == kAbs) return push(std::fabs(a));
        if (op == kNeg) return push(-a);
        if (op == kNot) return push(a == 0 ? 1 : 0);
        return push(a > 0 ? std::sqrt(a) : 0);
    case kAnd:
    case kOr:
    case kAdd:
    case kSub:
    case kMul:
    case kDiv:
    case kEq:
        if (!pop(b) || !pop(a)) return false;
        if (op == kAnd) return push(a != 0 && b != 0 ? 1 : 0);
        if (op == kOr) return push(a != 0 || b != 0 ? 1 : 0);
        if (op == kAdd) return push(a + b);
        if (op == kSub) return push(a - b);
        if (op == kMul) return push(a * b);
        if (op == kDiv) return push(b != 0 ? a / b : 0);
        return push(a == b ? 1 : 0);
    case kDrop: return pop(a);
    case kDup: return pop(a) && push(a) && push(a);
    case kExch: return pop(b) && pop(a) && push(b) && push(a);
    case kRandom: return push(0.5);  // any value in (0, 1]; fixed keeps the walk deterministic
    case kPut:
        if (!pop(b) || !pop(a) || !(b >= 0 && b < kTransientSize)) return false;
        transient_[static_cast<std::size_t>(b)] = a;
        return true;
    case kGet:
        if (!pop(a) || !(a >= 0 && a < kTransientSize)) return false;
        return push(transient_[static_cast<std::size_t>(a)]);
    case kIfElse: {
        double s1 = 0;
        double s2 = 0;
        if (!pop(b) || !pop(a) || !pop(s2) || !pop(s1)) return false;
        return push(a <= b ? s1 : s2);
    }
    case kIndex:
        if (!pop(a) || size_ == 0) return false;
        if (a < 0) a = 0;
        if (a >= static_cast<double>(size_)) return false;
        return push(stack_[size_ - 1 - static_cast<std::size_t>(a)]);
    case kRoll: {
        if (!pop(b) || !pop(a) || !(a >= 0 && a <= static_cast<double>(size_)) || !(std::fabs(b) < 1e9)) return false;
        const auto n = static_cast<std::int64_t>(a);
        if (n == 0) return true;
        std::int64_t shift = static_cast<std::int64_t>(b) % n;
        if (shift < 0) shift += n;
        const auto end = stack_.begin() + static_cast<std::ptrdiff_t>(size_);
        std::rotate(end - n, end - shift, end);
        return true;
    }
    default:
        // Flex, dotsection and the reserved codes take their operands with them.
        size_ = 0;
        return true;
    }
}

bool Walker::run(std::string_view charstring) {
    frames_.reserve(kMaxCallDepth + 2);
    frames_.push_back({charstring, 0});
    std::uint32_t budget = kOperationBudget;
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.at >= frame.code.size()) {
            frames_.pop_back();
            continue;
        }
        if (budget-- == 0) return false;
        const std::uint8_t b0 = read_u8(frame.code, frame.at++);
        if (b0 >= 32 || b0 == kShortInt) {
            if (!number(b0, frame)) return false;
            continue;
        }
        switch (b0) {
        case kHstem:
        case kVstem:
        case kHstemHm:
        case kVstemHm:
            stems_ += static_cast<std::uint32_t>(size_ / 2);
            size_ = 0;
            break;
        case kHintMask:
        case kCntrMask:
            if (!hint_mask(frame)) return false;
            break;
        case kCallSubr:
            if (!call(local_)) return false;
            break;
        case kCallGsubr:
            if (!call(global_)) return false;
            break;
        case kReturn:
            if (frames_.size() == 1) return false;
            frames_.pop_back();
            break;
        case kEndChar:
            // Four operands (five with a width) would be the accented-character form.
            return size_ < 4;
        case kEscape:
            if (frame.at >= frame.code.size()) return false;
            if (!escape(read_u8(frame.code, frame.at++))) return false;
            break;
        case 0:
        case 2:
        case 9:
        case 13:
        case 15:
        case 16:
        case 17:
            return false;  // reserved in Type 2
        default:
            size_ = 0;  // a path operator
            break;
        }
    }
    return true;
}

}  // namespace

std::int32_t subroutine_bias(std::uint32_t count) {
    if (count < 1240) return 107;
    if (count < 33900) return 1131;
    return 32768;
}

bool mark_subroutines(std::string_view charstring, SubroutineUse global, SubroutineUse local) {
    return Walker(global, local).run(charstring);
}

}  // namespace deckforge::edit
