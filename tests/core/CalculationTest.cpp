#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "Calculation.h"

using core::A;
using core::B;
using core::Calculate;
using core::MulByFive;
using sysutils::EConvertError;

namespace {

// Taken before any test runs: what the program starts with.
const std::uint8_t kAAtStart = core::A;
const std::uint8_t kBAtStart = core::B;

// A stand-in for an edit field that counts how often it is read and written.
class Field {
public:
    explicit Field(std::string text) : text_(std::move(text)) {}

    std::string Text() const {
        ++reads_;
        return text_;
    }
    void SetText(std::string text) {
        ++writes_;
        text_ = std::move(text);
    }

    const std::string& text() const { return text_; }
    int reads() const { return reads_; }
    int writes() const { return writes_; }

private:
    std::string text_;
    mutable int reads_ = 0;
    int writes_ = 0;
};

// The window's four fields, with the texts they show at start.
struct Window {
    Field edit1{"Edit1"}, edit2{"Edit2"}, edit3{"Edit3"}, edit4{"Edit4"};

    void Click() { Calculate(edit1, edit2, edit3, edit4); }

    // Clicks and returns the message of the error it raised, or "" if none.
    std::string ClickForError() {
        try {
            Click();
        } catch (const EConvertError& e) {
            return e.Message();
        }
        return "";
    }
};

std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

}  // namespace

TEST(Variables, StartAtZero) {
    EXPECT_EQ(kAAtStart, 0);
    EXPECT_EQ(kBAtStart, 0);
}

TEST(MulByFive, ChangesTheReferenceAndNeverTheValue) {
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            auto byReference = static_cast<std::uint8_t>(x);
            auto byValue = static_cast<std::uint8_t>(y);
            MulByFive(byReference, byValue);
            ASSERT_EQ(byReference, (x * 5) % 256) << x << ", " << y;
            ASSERT_EQ(byValue, y) << x << ", " << y;
        }
    }
}

TEST(Calculate, ShowsFiveTimesTheFirstAndTheSecondUnchanged) {
    struct Case {
        std::string refA, valB, resultA, resultB;
    } const cases[] = {
        {"7", "9", "35", "9"},
        {"52", "3", "4", "3"},        // 260 wraps
        {"-1", "0", "251", "0"},      // 255 * 5 = 1275, modulo 256
        {"300", "300", "220", "44"},  // 300 narrows to 44
        {"256", "255", "0", "255"},
        {"2147483647", "-2147483648", "251", "0"},
        {"$1F", "x10", "155", "16"},
        {"0x10", "1", "80", "1"},
        {"0X10", "1", "80", "1"},
        {"x10", "1", "80", "1"},
        {"X10", "1", "80", "1"},
        {"-$1", "$FFFFFFFF", "251", "255"},
        {"+5", "000000000000000000017", "25", "17"},
        {"1000000", "-2", "64", "254"},  // 1000000 narrows to 64, 320 wraps to 64
        {" 12", "5", "60", "5"},
        {"0", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.refA + "] [" + c.valB + "]");
        Window w;
        w.edit1.SetText(c.refA);
        w.edit2.SetText(c.valB);
        w.Click();
        EXPECT_EQ(w.edit3.text(), c.resultA);
        EXPECT_EQ(w.edit4.text(), c.resultB);
        EXPECT_EQ(w.edit1.text(), c.refA);
        EXPECT_EQ(w.edit2.text(), c.valB);
    }
}

TEST(Calculate, BadFirstNumberChangesNothingAndLeavesTheSecondUnread) {
    const std::string cases[] = {
        "2147483648", "$100000000", "12 ", "--5", "- 5", "5-",  "1.5",
        "1e3",        "1,000",      "-",   "$",   "0x",  "   ", "",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE("[" + text + "]");
        Window w;
        w.edit1.SetText(text);
        w.edit2.SetText("5");
        w.edit3.SetText("earlier A");
        w.edit4.SetText("earlier B");
        A = 77;
        B = 88;

        EXPECT_EQ(w.ClickForError(), NotAnInteger(text));
        EXPECT_EQ(A, 77);
        EXPECT_EQ(B, 88);
        EXPECT_EQ(w.edit2.reads(), 0);
        EXPECT_EQ(w.edit3.text(), "earlier A");
        EXPECT_EQ(w.edit4.text(), "earlier B");
        EXPECT_EQ(w.edit3.writes(), 1);
        EXPECT_EQ(w.edit4.writes(), 1);
    }
}

TEST(Calculate, BadSecondNumberKeepsTheNewFirstInAAndTheResultsAsTheyWere) {
    Window w;
    w.edit1.SetText("7");
    w.edit2.SetText("9");
    w.Click();
    ASSERT_EQ(w.edit3.text(), "35");

    w.edit1.SetText("300");
    w.edit2.SetText("nine");
    B = 9;
    EXPECT_EQ(w.ClickForError(), NotAnInteger("nine"));
    EXPECT_EQ(A, 44);  // read and narrowed, but not yet multiplied
    EXPECT_EQ(B, 9);
    EXPECT_EQ(w.edit3.text(), "35");
    EXPECT_EQ(w.edit4.text(), "9");
}

TEST(Calculate, FirstClickWithTheInitialTextsFailsOnEdit1) {
    Window w;
    EXPECT_EQ(w.ClickForError(), "'Edit1' is not a valid integer value");
    EXPECT_EQ(w.edit2.reads(), 0);
    EXPECT_EQ(w.edit3.text(), "Edit3");
    EXPECT_EQ(w.edit4.text(), "Edit4");
}

TEST(Calculate, EachClickStandsOnItsOwn) {
    // A and B keep their values between clicks; no result may depend on them,
    // nor on whatever the user typed into the result fields.
    struct Step {
        std::string refA, valB, typedIntoResults, resultA, resultB;
    } const steps[] = {
        {"7", "9", "", "35", "9"},
        {"7", "9", "", "35", "9"},  // not 175: A is read afresh
        {"1", "2", "100", "5", "2"},
        {"bad", "2", "typed", "typed", "typed"},  // failed: fields as they were
        {"0", "0", "999", "0", "0"},
        {"52", "nope", "x", "x", "x"},
        {"1", "1", "", "5", "1"},  // not 4, which the failed click left in A
    };
    Window w;
    for (const auto& s : steps) {
        SCOPED_TRACE("[" + s.refA + "] [" + s.valB + "]");
        w.edit1.SetText(s.refA);
        w.edit2.SetText(s.valB);
        if (!s.typedIntoResults.empty()) {
            w.edit3.SetText(s.typedIntoResults);
            w.edit4.SetText(s.typedIntoResults);
        }
        (void)w.ClickForError();
        EXPECT_EQ(w.edit3.text(), s.resultA);
        EXPECT_EQ(w.edit4.text(), s.resultB);
    }
}
