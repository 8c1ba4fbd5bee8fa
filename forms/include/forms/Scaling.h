// How a stored layout adapts to the screen it is shown on. Pure arithmetic,
// shared by every backend.
#pragma once

namespace forms {

// a * b / c, rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);

// The font height to use on a screen of `screenPixelsPerInch`, for a font
// stored as `storedHeight` at `storedPixelsPerInch`.
int ScaledFontHeight(int storedHeight, int storedPixelsPerInch, int screenPixelsPerInch);

// Scales client sizes, positions and sizes of controls by the ratio of the
// text height measured at run time to the one stored with the layout. The
// identity when they are equal.
class TextHeightScale {
public:
    TextHeightScale(int measured, int stored) : measured_(measured), stored_(stored) {}
    int operator()(int value) const {
        return measured_ == stored_ ? value : MulDiv(value, measured_, stored_);
    }

private:
    int measured_;
    int stored_;
};

}  // namespace forms
