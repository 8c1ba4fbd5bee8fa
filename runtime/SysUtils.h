// The run-time library the program is written against: the exception that
// the error box shows, and the number conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace sysutils {

// Where a message quotes a text it was raised for: bytes [offset, offset +
// length) of the message. Empty where it quotes none.
struct QuotedPart {
    std::size_t offset = 0, length = 0;
};

// The base of every error the program shows to the user. Message() is the
// text as raised; the error box decides how to present it, and sets the
// quoted part apart from the words around it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, QuotedPart quoted = {});

    const std::string& Message() const noexcept { return message_; }
    const QuotedPart& Quoted() const noexcept { return quoted_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    QuotedPart quoted_;
};

// Raised by StrToInt for a text that is not a whole number. The message is
// "'<text>' is not a valid integer value", with the text exactly as given;
// the text is its quoted part.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Converts a text to a signed 32-bit integer, or throws EConvertError.
//
//   [spaces] [+|-] ( digits | ($|x|X|0x|0X) hexdigits )
//
// - Only the space character (code 32) may lead; a tab or any other
//   character fails.
// - Decimal: leading zeros are free; the value with its sign must lie in
//   -2147483648 .. 2147483647.
// - Hexadecimal: leading zeros are free; the digits must fit in 32 bits,
//   which are read as two's complement ($FFFFFFFF is -1) and then negated
//   for "-".
// - Nothing may follow the last digit, not even a space.
//
// Runs in time linear in the text's length and allocates only to throw.
std::int32_t StrToInt(std::string_view text);

// The decimal text of a number: "-" for a negative one, no leading zeros,
// "0" for zero.
std::string IntToStr(std::int64_t value);

}  // namespace sysutils
