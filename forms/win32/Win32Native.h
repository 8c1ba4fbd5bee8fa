// The Windows side of the form library's classes, shared by the Windows
// backend's files.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The form library has a character set of the same name.
constexpr BYTE kWindowsDefaultCharset = DEFAULT_CHARSET;
#undef DEFAULT_CHARSET

#include <string>
#include <string_view>

#include "Forms.h"
#include "StdCtrls.h"

namespace forms {

std::wstring ToWide(std::string_view text);
std::string ToUtf8(std::wstring_view text);

// A window's text, however long.
std::wstring WindowText(HWND window);

struct TForm::Native {
    HWND window = nullptr;
    HFONT font = nullptr;      // the form's font, which every control takes
    int nextId = 100;          // control IDs stay clear of IDOK and IDCANCEL
    HWND lastFocus = nullptr;  // the control to give the focus back to
};

struct TControl::Native {
    HWND window = nullptr;
    TWinControl* focusControl = nullptr;  // a label's: the control it names
};

// Shows the main form as the program was asked to start: maximised,
// minimised without activation, or normal.
void ShowMainForm(TForm& form);

}  // namespace forms
