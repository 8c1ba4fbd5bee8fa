/*
 * Pins down which texts StrToInt reads, which it refuses, and what the refusal says, then checks
 * IntToStr briefly. The accepting cases compare values directly. The refusing ones mostly go
 * through FailureOf, which turns the thrown error into its message, and compare that with the one
 * NotAnInteger builds. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SysUtils.h"

using sysutils::EConvertError;
using sysutils::IntToStr;
using sysutils::StrToInt;

namespace {

// The message a bad text must produce, written out independently of the code.
std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// Runs StrToInt and returns the message it threw, or "" when it did not throw.
std::string FailureOf(const std::string& text) {
    // Only EConvertError is caught; another exception type escapes and fails the test that called
    // this.
    try {
        (void)StrToInt(text);
    } catch (const EConvertError& e) {
        return e.Message();
    }
    // An empty result cannot pass for a refusal, since NotAnInteger's message holds fixed words
    // even for an empty text.
    return "";
}

}  // namespace

TEST(StrToInt, ReadsWholeNumbers) {
    // Decimal must fit the signed 32-bit range, while hexadecimal fills the 32 bits as a pattern:
    // $FFFFFFFF is -1, so -$FFFFFFFF negates that to 1.
    struct Case {
        std::string text;
        std::int32_t value;
    } const cases[] = {
        {"0", 0},
        {" 0", 0},
        {"-0", 0},
        {"+0", 0},
        {"7", 7},
        {"   12", 12},
        {"+5", 5},
        {"-1", -1},
        {"000000000000000000017", 17},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-0000002147483648", INT32_MIN},
        {"$1F", 31},
        {"$1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X10", 16},
        {"$aBcD", 0xABCD},
        {"$0", 0},
        {"0x0", 0},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN},  // negating the most negative number gives itself
        {"-$1", -1},
        {"-$FFFFFFFF", 1},
        {"+x10", 16},
        {"  -0x10", -16},
        {"$00000000000FFFFFFFF", -1},  // leading zeros do not count toward the 8 digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: [" + c.text + "]");
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
}

TEST(StrToInt, RejectsWhatIsNotAWholeNumber) {
    // The two texts with a NUL carry their length, 2, because a plain literal would end at the
    // NUL. The second is split in two so that "\0" and "1" are not read as the single octal escape
    // \01.
    const std::string cases[] = {
        "",
        " ",
        "     ",
        "-",
        "+",
        "$",
        "x",
        "X",
        "0x",
        "0X",
        "-$",
        "2147483648",
        "-2147483649",
        "4294967296",
        "99999999999999999999",
        "$100000000",
        "0x1FFFFFFFF",
        "12 ",
        "--5",
        "+-5",
        "- 5",
        "5-",
        "1.5",
        "1e3",
        "1,000",
        "\t5",
        "5\t",
        "\n5",
        "$G",
        "$-1",
        "0x-1",
        "00x10",
        "0$10",
        "$ 1",
        "x 1",
        "12abc",
        "abc",
        "\xEF\xBC\x91",  // a full-width digit one
        "1\xEF\xBC\x91",
        std::string("1\0", 2),
        std::string("\0"
                    "1",
                    2),
        "Edit1",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE("text: [" + text + "]");
        EXPECT_EQ(FailureOf(text), NotAnInteger(text));
    }
}

TEST(StrToInt, EmptyTextNamesTwoApostrophes) {
    EXPECT_EQ(FailureOf(""), "'' is not a valid integer value");
}

TEST(StrToInt, ErrorIsAnException) {
    // The error box catches the common base; the message must come through it.
    try {
        (void)StrToInt("1.5");
        // FAIL returns from the test at once and throws nothing, so the handler below does not see
        // it.
        FAIL() << "no exception";
    } catch (const sysutils::Exception& e) {
        EXPECT_EQ(e.Message(), "'1.5' is not a valid integer value");
        EXPECT_STREQ(e.what(), "'1.5' is not a valid integer value");
    }
}

TEST(StrToInt, ErrorKnowsWhereItQuotesTheText) {
    // The box sets the quoted text apart: exactly the text, whatever it holds.
    for (const std::string text : {"", "1.5", "'", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 1", "x' is"}) {
        SCOPED_TRACE("text: [" + text + "]");
        try {
            (void)StrToInt(text);
            FAIL() << "no exception";
        } catch (const sysutils::Exception& e) {
            // For 1.5 the offset is 1 and the length 3. Texts that hold apostrophes themselves
            // show that the span cannot be found by searching the message for the next apostrophe.
            EXPECT_EQ(e.Message().substr(e.Quoted().offset, e.Quoted().length), text);
            EXPECT_EQ(e.Quoted().offset, 1u);
        }
    }
}

TEST(StrToInt, VeryLongTextsAreReadWhole) {
    const std::string zeros(1'000'000, '0');
    const std::string spaces(1'000'000, ' ');
    EXPECT_EQ(StrToInt(zeros), 0);
    EXPECT_EQ(StrToInt(zeros + "42"), 42);
    // The zeros between sign and digits must not count toward overflow, even at the lowest value.
    EXPECT_EQ(StrToInt(spaces + "-" + zeros + "2147483648"), INT32_MIN);
    EXPECT_EQ(StrToInt("$" + zeros + "FFFFFFFF"), -1);

    const std::string bad = zeros + "42 ";
    EXPECT_EQ(FailureOf(bad), NotAnInteger(bad));
    // Overflows within the first dozen digits, yet the message must still quote all million.
    const std::string tooBig = std::string(1'000'000, '9');
    EXPECT_EQ(FailureOf(tooBig), NotAnInteger(tooBig));
}

TEST(IntToStr, WritesPlainDecimal) {
    for (int value = 0; value <= 255; ++value) {
        SCOPED_TRACE(value);
        EXPECT_EQ(IntToStr(value), std::to_string(value));
    }
    EXPECT_EQ(IntToStr(-7), "-7");
    // Its magnitude is one more than INT64_MAX, so negating it first in 64 signed bits would
    // overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}
