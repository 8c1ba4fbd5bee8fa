/*
 * Scales a font height between pixel densities by a multiply-then-divide that rounds to nearest.
 */
#include "forms/Scaling.h"

#include <cstdint>

namespace forms {

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;  // as the Windows call of the same name answers
    // Widened first: the product of two ints can overflow an int.
    std::int64_t numerator = std::int64_t{a} * b;
    std::int64_t denominator = c;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const std::int64_t half = denominator / 2;
    // Halves round away from zero, whatever the sign: -11 from 96 to 144 is -1584 / 96 = -16.5,
    // giving -17.
    return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                           : (numerator - half) / denominator);
}

int ScaledFontHeight(int storedHeight, int storedPixelsPerInch, int screenPixelsPerInch) {
    if (screenPixelsPerInch == storedPixelsPerInch) return storedHeight;
    return MulDiv(storedHeight, screenPixelsPerInch, storedPixelsPerInch);
}

}  // namespace forms
