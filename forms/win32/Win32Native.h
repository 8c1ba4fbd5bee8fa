// What the Windows backend's files share.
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

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "native/Native.h"

namespace forms::win32 {

std::wstring ToWide(std::string_view text);
std::string ToUtf8(std::wstring_view text);

// A window's text, however long.
std::wstring WindowText(HWND window);

// Throws the error of the call that just failed, naming what it was for.
[[noreturn]] void ThrowLastError(const char* what);

HINSTANCE Instance();

std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events);

// Has screen readers say `text` once, politely, of `window`'s controls that
// changed (Win32Announce.cpp).
void Announce(HWND window, std::wstring_view text, std::span<const HWND> changed);
// The window handle behind a native window of this backend.
HWND HandleOf(const native::Window& window);

}  // namespace forms::win32
