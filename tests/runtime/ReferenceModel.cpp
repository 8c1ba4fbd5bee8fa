/*
 * Matches the whole text against one pattern, then works out the value in 64 bits, so that the
 * 32-bit limits can be applied afterwards. Hex digits are read as a 32-bit pattern that may wrap
 * to a negative number, while decimal digits must lie within the signed range.
 */
#include "ReferenceModel.h"

#include <regex>

namespace reference {

std::optional<std::int32_t> StrToInt(std::string_view text) {
    // Groups: 1 sign, 2 hex prefix, 3 hex digits, 4 decimal digits.
    static const std::regex shape(R"( *([+-]?)(?:(\$|[xX]|0[xX])([0-9A-Fa-f]+)|([0-9]+)))");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, shape)) return std::nullopt;

    const bool negative = m[1].str() == "-";
    const bool hex = m[2].matched;
    std::string digits = hex ? m[3].str() : m[4].str();
    // Leading zeros must go before the digit counts below, or a long but small number would be
    // refused.
    digits.erase(0, digits.find_first_not_of('0'));  // all zeros leaves ""

    constexpr std::int64_t twoTo32 = std::int64_t{1} << 32;
    if (hex) {
        if (digits.size() > 8) return std::nullopt;
        std::int64_t bits = digits.empty() ? 0 : std::stoll(digits, nullptr, 16);
        // FFFFFFFF becomes -1 here, and a minus sign then makes it 1.
        if (bits >= twoTo32 / 2) bits -= twoTo32;
        if (negative) bits = -bits;
        if (bits > INT32_MAX) bits -= twoTo32;  // only -(-2^31) gets here
        return static_cast<std::int32_t>(bits);
    }
    // Ten digits fit easily in 64 bits; a much longer run would make stoll throw.
    if (digits.size() > 10) return std::nullopt;
    std::int64_t value = digits.empty() ? 0 : std::stoll(digits);
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string NotAnIntegerMessage(std::string_view text) {
    std::string message = "'";
    message.append(text).append("' is not a valid integer value");
    return message;
}

}  // namespace reference
