// The stored layout of a form: the values a form and its controls are created
// with, kept as constant data by the program that owns the form. A form
// keeps referring to it, to lay itself out again on another screen.
#pragma once

#include <span>
#include <string_view>

namespace forms {

enum class TBorderStyle {
    bsSizeable,  // a border that can be dragged to resize the window
    bsSingle,    // a fixed single border: no resizing by dragging
};

// Colours the window system defines; the form library maps them to the
// desktop's own.
enum class TColor {
    clBtnFace,
    clWindowText,
};

enum class TFontCharset {
    DEFAULT_CHARSET,
};

struct TFontLayout {
    std::string_view Name;
    // Negative: the character height in pixels, without internal leading.
    int Height;
    TFontCharset Charset;
    TColor Color;
};

enum class TControlKind { Label, Edit, Button };

// TabOrder for a control that takes no focus.
inline constexpr int kNoTabOrder = -1;

struct TControlLayout {
    TControlKind Kind;
    std::string_view Name;
    int Left, Top, Width, Height;
    std::string_view Text;  // a label's or button's Caption, an edit's Text
    int TabOrder;
    // For a label: the control it names, whose accessible name it becomes.
    std::string_view FocusControl = {};
};

struct TFormLayout {
    std::string_view Caption;
    int Left, Top;  // the window's position on the screen
    int ClientWidth, ClientHeight;
    TBorderStyle BorderStyle;
    TColor Color;
    TFontLayout Font;
    // The density the layout was made for, and the text height of the font
    // measured there. At run time the form is scaled from these.
    int PixelsPerInch;
    int TextHeight;
    std::span<const TControlLayout> Controls;
};

}  // namespace forms
