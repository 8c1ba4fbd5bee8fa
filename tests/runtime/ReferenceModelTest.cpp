/*
 * Runs the program's StrToInt and the reference model side by side on random texts and stops at
 * the first disagreement. A seeded generator builds each text, the model gives the expected
 * answer, and the program must then either return that value or throw EConvertError with the
 * model's message. Accepted and refused texts are counted, so that a generator drifting to one
 * side fails the test too.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>

#include "ReferenceModel.h"
#include "SysUtils.h"

namespace {

// The pieces a text is made of: everything that means something to the
// rules, plus characters that look like they might.
constexpr std::array<std::string_view, 45> kPieces = {" ",
                                                      "\t",
                                                      "+",
                                                      "-",
                                                      "$",
                                                      "x",
                                                      "X",
                                                      "0",
                                                      "1",
                                                      "2",
                                                      "3",
                                                      "4",
                                                      "5",
                                                      "6",
                                                      "7",
                                                      "8",
                                                      "9",
                                                      "a",
                                                      "b",
                                                      "c",
                                                      "d",
                                                      "e",
                                                      "f",
                                                      "A",
                                                      "B",
                                                      "C",
                                                      "D",
                                                      "E",
                                                      "F",
                                                      "g",
                                                      ".",
                                                      "e",
                                                      ",",
                                                      "\xC3\xA9" /* é */,
                                                      "\xEF\xBC\x91" /* full-width 1 */,
                                                      "0",
                                                      "0",
                                                      "0",
                                                      "9",
                                                      "F",
                                                      "f",
                                                      " ",
                                                      "-",
                                                      "$",
                                                      "x"};

// Makes test texts from a single random engine. Each draw moves the engine on, so adding, removing
// or reordering draws changes all the texts that follow, even with the same seed.
class TextGenerator {
public:
    explicit TextGenerator(std::uint64_t seed) : random_(seed) {}

    // Half the texts are pieces at random; the other half are shaped like
    // numbers, with now and then one piece changed, so that the boundaries of
    // the rules (digit counts, the 32-bit limits, prefixes) are well visited.
    std::string Next() { return Pick(2) == 0 ? Scrambled() : NumberLike(); }

private:
    // Gives an index from 0 to n - 1, as the distribution includes both ends. n must be at least
    // 1, because 0 - 1 would wrap to the largest size_t.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // Pieces listed more than once in the table, such as "0" and "-", are drawn more often.
    std::string_view AnyPiece() { return kPieces[Pick(kPieces.size())]; }

    // Joins 0 to 39 pieces, so the empty text comes up as well.
    std::string Scrambled() {
        std::string text;
        const std::size_t length = Pick(40);
        for (std::size_t i = 0; i < length; ++i) text += AnyPiece();
        return text;
    }

    // Builds the text in the order the rules read it: spaces, sign, prefix, zeros, digits.
    // Repeated empty entries in the tables are weights: half the texts get no sign, and three in
    // eight get no prefix and so are decimal.
    std::string NumberLike() {
        static constexpr std::string_view kSigns[] = {"", "", "+", "-"};
        static constexpr std::string_view kPrefixes[] = {"", "", "", "$", "x", "X", "0x", "0X"};
        static constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";
        std::string text(Pick(4), ' ');
        text += kSigns[Pick(4)];
        const std::string_view prefix = kPrefixes[Pick(8)];
        text += prefix;
        // A third of the texts get 0 to 11 extra zeros, which add length without adding value.
        text.append(Pick(3) == 0 ? Pick(12) : 0, '0');
        // 0 to 11 digits fall on both sides of the model's limits of 8 hex and 10 decimal digits.
        // With 0 digits and no zeros before them, a prefix stands alone, which is not a number.
        const std::size_t digits = Pick(12);
        for (std::size_t i = 0; i < digits; ++i) {
            // Mostly the largest digits, to reach the overflow limits.
            if (prefix.empty()) {
                text += Pick(2) == 0 ? '9' : static_cast<char>('0' + Pick(10));
            } else {
                text += Pick(2) == 0 ? 'F' : kHexDigits[Pick(kHexDigits.size())];
            }
        }
        // A quarter of the texts that are not empty get one piece inserted. The position may equal
        // the size, which puts the piece at the end; nothing is overwritten.
        if (Pick(4) == 0 && !text.empty()) {
            const std::size_t at = Pick(text.size() + 1);
            text.insert(at, AnyPiece());
        }
        return text;
    }

    std::mt19937_64 random_;
};

}  // namespace

TEST(StrToIntAgainstReference, AgreesOnValueOrMessageForRandomTexts) {
    // The fixed seed repeats the same texts on each run with one standard library, so a failure
    // can be reproduced. Another library may turn the same engine output into different texts.
    TextGenerator generator(20261222);
    int valid = 0;
    int invalid = 0;
    constexpr int kTexts = 200'000;
    for (int i = 0; i < kTexts; ++i) {
        const std::string text = generator.Next();
        const auto expected = reference::StrToInt(text);
        try {
            const std::int32_t value = sysutils::StrToInt(text);
            // This must come before the next line, which reads the expected value and may do so
            // only when there is one.
            ASSERT_TRUE(expected.has_value()) << "accepted [" << text << "] as " << value;
            ASSERT_EQ(value, *expected) << "[" << text << "]";
            ++valid;
        } catch (const sysutils::EConvertError& e) {
            // The expected value is read for the report only when the assertion fails, and it
            // fails only when there is a value.
            ASSERT_FALSE(expected.has_value()) << "rejected [" << text << "], worth " << *expected;
            ASSERT_EQ(e.Message(), reference::NotAnIntegerMessage(text));
            ++invalid;
        }
    }
    // The generator must reach both sides of the rules to prove anything.
    EXPECT_GT(valid, kTexts / 5);
    // With 200,000 texts, more than 40,000 must be accepted and more than 40,000 refused.
    EXPECT_GT(invalid, kTexts / 5);
}
