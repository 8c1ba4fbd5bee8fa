// The toolkit as a whole on the Windows API: the program's name and start
// request, the message loop, the error box and the clipboard. Windows and
// controls are in Win32Window.cpp.
//
// What Windows or this backend does itself, not asked by the library:
//  - The dialog manager: Tab and Shift+Tab through the controls' z-order,
//    which the form sets; Space and Enter on a focused button; an edit's
//    whole text selected when Tab reaches it.
//  - Screen readers name an edit after the static text before it in z-order.
//  - Ctrl+C in the error box through a keyboard hook of the box's own loop.
// Events it never sends: ControlEvents::FocusEntered (the dialog manager
// selects on Tab itself).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shared/Text.h"
#include "win32/Win32Native.h"

namespace forms::win32 {

std::wstring ToWide(std::string_view text) {
    if (text.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring WindowText(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

void ThrowLastError(const char* what) {
    const DWORD error = GetLastError();
    wchar_t* message = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string reason = message != nullptr ? ToUtf8(message) : std::string();
    if (message != nullptr) LocalFree(message);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    throw std::runtime_error(std::string(what) + " failed (error " + std::to_string(error) +
                             (reason.empty() ? "" : ": " + reason) + ")");
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

namespace {

// CF_UNICODETEXT holds lines as Windows writes them.
std::wstring WithWindowsLineEnds(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

// The open error box, seen by the keyboard hook of its own message loop.
const native::Box* gOpenBox = nullptr;

LRESULT CALLBACK ErrorBoxKeys(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && gOpenBox != nullptr && gOpenBox->copyRequested &&
        message->message == WM_KEYDOWN &&
        (message->wParam == 'C' || message->wParam == VK_INSERT) &&
        (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        HWND box = GetAncestor(message->hwnd, GA_ROOT);
        gOpenBox->copyRequested(ToUtf8(WindowText(GetDlgItem(box, IDOK))));
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Installs the hook for the box's lifetime, and removes it on every way out.
// A box opened over another (a copy that failed) gives the hook back to the
// one below when it closes.
class BoxKeysHook {
public:
    explicit BoxKeysHook(const native::Box& box)
        : hook_(SetWindowsHookExW(WH_MSGFILTER, ErrorBoxKeys, nullptr, GetCurrentThreadId())),
          below_(std::exchange(gOpenBox, &box)) {}
    ~BoxKeysHook() {
        gOpenBox = below_;
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    }
    BoxKeysHook(const BoxKeysHook&) = delete;
    BoxKeysHook& operator=(const BoxKeysHook&) = delete;

private:
    HHOOK hook_;
    const native::Box* below_;
};

// What a message box adds to its text, at 96 dpi, besides its frame and
// icon (the margins around and between them) and its title (the button's
// row and the margins above and below), as Windows lays the box out.
constexpr int kBesideText = 46;
constexpr int kBelowText = 72;
// The widest the text is made, at 96 dpi: three inches, narrower than the
// width at which the system's box breaks lines again by its own rule (about
// 305 pixels in Wine's), so that the lines it shows are the balanced ones.
constexpr int kTextWidth = 288;

class Platform final : public native::Platform {
public:
    // The program's own file: a shortcut is followed before the program
    // starts, so its target's name, not the shortcut's.
    std::string ProgramPath() const override {
        std::vector<wchar_t> path(MAX_PATH);
        DWORD length = 0;
        while ((length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()))) == path.size()) {
            path.resize(path.size() * 2);
        }
        return ToUtf8({path.data(), length});
    }
    std::string_view PathSeparators() const override { return "\\/"; }

    native::ShowState StartState() const override {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        GetStartupInfoW(&startup);
        if (startup.dwFlags & STARTF_USESHOWWINDOW) {
            if (startup.wShowWindow == SW_SHOWMAXIMIZED) return native::ShowState::Maximized;
            if (startup.wShowWindow == SW_SHOWMINNOACTIVE) {
                return native::ShowState::MinimizedNoActivate;
            }
        }
        return native::ShowState::Normal;
    }

    std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events) override {
        return win32::CreateTopLevel(events);
    }

    bool RunLoop(std::function<void()> /*ended*/) override {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // The dialog manager gives the form Tab and Shift+Tab through the
            // tab order, Space and Enter on a focused button, and selects an
            // edit's text when Tab reaches it.
            HWND root = GetAncestor(message.hwnd, GA_ROOT);
            if (root != nullptr && IsDialogMessageW(root, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return true;
    }

    void QuitLoop() override { PostQuitMessage(0); }

    void ReleaseMouseCapture() override {
        if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    }

    // The box's text without the isolates around the field's text, which
    // the system's message box draws as missing characters (seen under
    // Wine), and lays out as if they were not there. So that an embedding or
    // override typed into the field cannot turn the message's own words
    // around, each one the field's text leaves open is closed (U+202C)
    // where its isolate ended; Wine draws that as a blank. Isolates typed
    // into the field are left as they are: Wine draws them as missing
    // characters too, and they change nothing of the order it lays out.
    static std::wstring WithoutIsolates(std::wstring_view text) {
        std::wstring out;
        out.reserve(text.size() + 4);
        std::size_t open = 0;  // embeddings and overrides the isolate left open
        for (const wchar_t c : text) {
            if (c == L'\u2068' || c == L'\u2069') {
                out.append(open, L'\u202C');
                open = 0;
                continue;
            }
            if (c == L'\u202A' || c == L'\u202B' || c == L'\u202D' || c == L'\u202E') ++open;
            if (c == L'\u202C' && open > 0) --open;
            out += c;
        }
        out.append(open, L'\u202C');
        return out;
    }

    // The text broken to fit the work area of the owner's monitor, in the
    // message boxes' font at its density: the system's box breaks a line
    // only by its own rule (Wine's not at all), and is as wide as the widest
    // line. What it adds beside and below the text is allowed for as
    // Windows lays the box out; a text taller than the area keeps its first
    // and last lines that fit, with "…" between.
    static std::string FittedToScreen(const std::string& shown, HWND owner) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(owner != nullptr ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY),
                        &monitor);
        const int areaWidth = monitor.rcWork.right - monitor.rcWork.left;
        const int areaHeight = monitor.rcWork.bottom - monitor.rcWork.top;
        HDC screen = GetDC(nullptr);
        const int dpi = std::max(GetDeviceCaps(screen, LOGPIXELSY), 96);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        HFONT font = nullptr;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            font = CreateFontIndirectW(&metrics.lfMessageFont);
        }
        HGDIOBJ previous =
            SelectObject(screen, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICW text{};
        GetTextMetricsW(screen, &text);
        const auto measure = [screen](std::string_view line) {
            const std::wstring wide = WithoutIsolates(ToWide(line));
            SIZE extent{};
            GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &extent);
            return static_cast<int>(extent.cx);
        };
        // Beside the text: the frame, the icon, and the margins around and
        // between them; below it: the title, the button's row and margins.
        const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        const int frameX =
            2 * (GetSystemMetrics(SM_CXFIXEDFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
        const int frameY =
            2 * (GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
        const int margin = std::min(areaWidth, areaHeight) / 40;
        const int beside = frameX + GetSystemMetrics(SM_CXICON) + scaled(kBesideText) + 2 * margin;
        const int below = frameY + GetSystemMetrics(SM_CYCAPTION) + scaled(kBelowText) + 2 * margin;
        const int room = std::min(areaWidth - beside, scaled(kTextWidth));
        std::string fitted = text::BrokenToWidth(shown, std::max(room, 1), measure);
        const int lineHeight = std::max<int>(text.tmHeight, 1);
        fitted = text::KeptToLines(
            fitted, static_cast<std::size_t>(std::max((areaHeight - below) / lineHeight, 1)));
        SelectObject(screen, previous);
        if (font != nullptr) DeleteObject(font);
        ReleaseDC(nullptr, screen);
        return fitted;
    }

    void ShowErrorBox(const native::Box& box, native::Window* owner) override {
        HWND ownerHandle = owner == nullptr ? nullptr : HandleOf(*owner);
        const std::wstring text = WithoutIsolates(ToWide(FittedToScreen(box.text, ownerHandle)));
        const std::wstring caption = ToWide(box.caption);
        BoxKeysHook keys(box);
        MessageBoxW(ownerHandle, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP | MB_APPLMODAL);
    }

    void SetClipboardText(std::string_view text) override {
        const std::wstring copied = WithWindowsLineEnds(ToWide(text));
        // The clipboard takes data only from a window that opened it.
        if (!OpenClipboard(GetActiveWindow())) return;
        EmptyClipboard();
        const std::size_t bytes = (copied.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* data = GlobalLock(memory)) {
                std::memcpy(data, copied.c_str(), bytes);
                GlobalUnlock(memory);
                if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
            } else {
                GlobalFree(memory);
            }
        }
        CloseClipboard();
    }
};

}  // namespace

}  // namespace forms::win32

namespace forms::native {

std::unique_ptr<Platform> CreatePlatform(int /*argc*/, char* /*argv*/[]) {
    return std::make_unique<win32::Platform>();
}

}  // namespace forms::native

// The C++ runtime's own handler of std::terminate prints the exception's
// demangled type, and brings the demangler with it: a sixth of the
// program. Nothing can be printed to a window program's missing console.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
