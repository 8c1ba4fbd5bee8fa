// TForm1 as it was laid out, at 96 pixels per inch. Each label names the
// field to its right, for screen readers.
#include <array>

#include "Unit1.h"

namespace {

using forms::kNoTabOrder;
using forms::TControlKind;

// clang-format off
constexpr std::array<forms::TControlLayout, 9> kControls = {{
    // kind                 name       left top  width height text         tab order    names
    {TControlKind::Label,  "Label1",   16,  16,  24,  13,    "RefA",      kNoTabOrder, "Edit1"},
    {TControlKind::Edit,   "Edit1",    48,  16,  105, 21,    "Edit1",     0},
    {TControlKind::Label,  "Label2",   184, 16,  22,  13,    "ValB",      kNoTabOrder, "Edit2"},
    {TControlKind::Edit,   "Edit2",    216, 16,  105, 21,    "Edit2",     1},
    {TControlKind::Button, "Button1",  128, 48,  105, 25,    "Вычислить", 4},
    {TControlKind::Label,  "Label3",   16,  88,  24,  13,    "RefA",      kNoTabOrder, "Edit3"},
    {TControlKind::Edit,   "Edit3",    48,  88,  105, 21,    "Edit3",     2},
    {TControlKind::Label,  "Label4",   184, 88,  22,  13,    "ValB",      kNoTabOrder, "Edit4"},
    {TControlKind::Edit,   "Edit4",    216, 88,  105, 21,    "Edit4",     3},
}};
// clang-format on

}  // namespace

const forms::TFormLayout Form1Layout = {
    .Caption = "Передача по ссылке и значению",
    .Left = 192,
    .Top = 124,
    .ClientWidth = 343,
    .ClientHeight = 136,
    .BorderStyle = forms::TBorderStyle::bsSingle,
    .Color = forms::TColor::clBtnFace,
    .Font = {.Name = "MS Sans Serif",
             .Height = -11,
             .Charset = forms::TFontCharset::DEFAULT_CHARSET,
             .Color = forms::TColor::clWindowText},
    .PixelsPerInch = 96,
    .TextHeight = 13,
    .Controls = kControls,
};
