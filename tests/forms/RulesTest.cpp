// The form library's rules that need no window: scaling and the error text.
#include <gtest/gtest.h>

#include <string>

#include "forms/Forms.h"
#include "forms/Scaling.h"

TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    } const cases[] = {
        {11, 144, 96, 17},                                        // 16.5
        {-11, 144, 96, -17},                                      // -16.5
        {11, 120, 96, 14},                                        // 13.75
        {-11, 120, 96, -14}, {343, 16, 13, 422},                  // 422.15
        {21, 14, 13, 23},                                         // 22.6
        {13, 13, 13, 13},    {0, 5, 7, 0},       {7, 1, -2, -4},  // -3.5
        {-7, 1, -2, 4},      {1, 1, 0, -1},  // no answer, as the Windows call says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " * " + std::to_string(c.b) + " / " +
                     std::to_string(c.c));
        EXPECT_EQ(forms::MulDiv(c.a, c.b, c.c), c.expected);
    }
}

// The heights are negative and keep their sign through scaling: 11 * 120 / 96 is 13.75, so -11
// becomes -14.
TEST(Scaling, FontFollowsTheScreenDensity) {
    EXPECT_EQ(forms::ScaledFontHeight(-11, 96, 96), -11);
    EXPECT_EQ(forms::ScaledFontHeight(-11, 96, 120), -14);
    EXPECT_EQ(forms::ScaledFontHeight(-11, 96, 144), -17);
    EXPECT_EQ(forms::ScaledFontHeight(-11, 96, 192), -22);
    EXPECT_EQ(forms::ScaledFontHeight(-11, 96, 72), -8);  // -8.25
}

TEST(Scaling, LayoutFollowsTheMeasuredTextHeight) {
    const forms::TextHeightScale same(13, 13);
    EXPECT_EQ(same(343), 343);
    EXPECT_EQ(same(136), 136);

    // The first argument multiplies and the second divides: 343 * 16 / 13 is 422.15, hence 422.
    const forms::TextHeightScale taller(16, 13);
    EXPECT_EQ(taller(343), 422);
    EXPECT_EQ(taller(136), 167);  // 167.4
    EXPECT_EQ(taller(21), 26);    // 25.8

    const forms::TextHeightScale shorter(12, 13);
    EXPECT_EQ(shorter(343), 317);  // 316.6
    EXPECT_EQ(shorter(16), 15);    // 14.8
}

// The Cyrillic case catches a comparison of signed bytes: its last byte, 0xB0, would count as
// negative and sort before the full stop.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    struct Case {
        std::string message, shown;
    } const cases[] = {
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Done.", "Done."},
        {"Really?", "Really?."},  // '?' sorts after '.'
        {"Stop!", "Stop!"},       // '!' sorts before it
        {"(see above)", "(see above)"},
        {"a-", "a-"},
        {"a/", "a/."},
        {"1", "1."},
        {"Ошибка", "Ошибка."},
        {"", ""},
        {"'  '", "'  '"},  // an apostrophe sorts before '.'
        {"trailing space ", "trailing space "},
    };
    for (const auto& c : cases) {
        // The brackets keep an empty text or a trailing space visible in a failure report.
        SCOPED_TRACE("[" + c.message + "]");
        EXPECT_EQ(forms::ErrorBoxText(c.message), c.shown);
    }
}
