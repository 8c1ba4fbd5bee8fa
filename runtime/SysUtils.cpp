#include "SysUtils.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <utility>

namespace sysutils {

Exception::Exception(std::string message, QuotedPart quoted)
    : message_(std::move(message)), quoted_(quoted) {}

namespace {

// Kept out of line so that the good path needs no stack frame for building the
// message.
[[noreturn, gnu::noinline, gnu::cold]] void ThrowNotAnInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw EConvertError(std::move(message), {1, text.size()});
}

// The value of each character as a hexadecimal digit, or -1 for a character
// that is not one.
constexpr std::array<std::int8_t, 256> kHexDigitValue = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::int8_t>(c - 'A' + 10);
    return table;
}();

// Length of the hexadecimal prefix at `p`, or 0 for none. A lone "0" is
// decimal; "0x" is a prefix even with nothing after it.
std::size_t HexPrefixLength(const char* p, const char* end) {
    if (p == end) return 0;
    if (*p == '$' || *p == 'x' || *p == 'X') return 1;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 2;
    return 0;
}

// The end of the run of significant digits starting at `p`, looking at no
// more than one digit beyond `maxDigits`: a longer run fails anyway, and the
// bound keeps the value read so far within 64 bits, so no step can overflow.
const char* SignificantDigitsEnd(const char* p, const char* end, std::ptrdiff_t maxDigits) {
    return end - p > maxDigits ? p + maxDigits + 1 : end;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();

    while (p != end && *p == ' ') ++p;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }

    const std::size_t prefix = HexPrefixLength(p, end);
    const bool hex = prefix != 0;
    p += prefix;

    const char* const digits = p;
    while (p != end && *p == '0') ++p;

    std::uint64_t magnitude = 0;
    std::uint64_t limit = 0;
    if (hex) {
        for (const char* stop = SignificantDigitsEnd(p, end, 8); p != stop; ++p) {
            const int digit = kHexDigitValue[static_cast<unsigned char>(*p)];
            if (digit < 0) break;
            magnitude = magnitude << 4 | static_cast<unsigned>(digit);
        }
        limit = 0xFFFFFFFFu;
    } else {
        for (const char* stop = SignificantDigitsEnd(p, end, 10); p != stop; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            magnitude = magnitude * 10 + digit;
        }
        limit = negative ? 2147483648u : 2147483647u;
    }
    // No digits, something after them, or too many of them.
    if (p == digits || p != end || magnitude > limit) ThrowNotAnInteger(text);

    // A hexadecimal number's 32 bits are a two's-complement number, and "-"
    // negates it; negating -2147483648 gives itself, as it does on the machine.
    auto bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::string IntToStr(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace sysutils
