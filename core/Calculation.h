// What the program teaches: one variable handed to a procedure by reference,
// another by value, and what each looks like afterwards.
#pragma once

#include <cstdint>

#include "SysUtils.h"

namespace core {

// The two variables of the demonstration. They live as long as the program,
// start at zero and keep their values from one click to the next.
extern std::uint8_t A;
extern std::uint8_t B;

// X refers to the caller's own variable, so multiplying it changes the
// caller's variable. Y is a copy: multiplying it changes only the copy, and
// the caller never sees that.
inline void MulByFive(std::uint8_t& X, [[maybe_unused]] std::uint8_t Y) {
    X = static_cast<std::uint8_t>(X * 5);
    Y = static_cast<std::uint8_t>(Y * 5);
}

// What a click on "Вычислить" does, in this order:
//   1. the first input's number, narrowed to 8 bits, into A;
//   2. the second input's number, narrowed to 8 bits, into B;
//   3. MulByFive(A, B);
//   4. A's decimal text into the first result, then B's into the second.
// A bad number throws EConvertError out of step 1 or 2: after a bad first
// input nothing has changed and the second input was not read; after a bad
// second input A holds the new first number. The results are written only
// once both numbers were read.
//
// Works on anything with Text() and SetText(std::string): the window's edits
// or plain test fields.
template <class Input, class Output>
void Calculate(const Input& refA, const Input& valB, Output& resultA, Output& resultB) {
    // Storing into an 8-bit variable keeps the low 8 bits: -1 becomes 255,
    // 300 becomes 44.
    A = static_cast<std::uint8_t>(sysutils::StrToInt(refA.Text()));
    B = static_cast<std::uint8_t>(sysutils::StrToInt(valB.Text()));
    MulByFive(A, B);
    resultA.SetText(sysutils::IntToStr(A));
    resultB.SetText(sysutils::IntToStr(B));
}

}  // namespace core
