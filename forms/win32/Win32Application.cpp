#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Backend.h"
#include "Win32Native.h"

namespace forms {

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

namespace {

// The executable's file name without its directory, cut at the first ".",
// every character after the first in lower case.
std::wstring TitleFromExecutable() {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    std::wstring name(path.data(), length);
    name.erase(0, name.find_last_of(L"\\/") + 1);
    name.erase(std::min(name.find(L'.'), name.size()));
    if (name.empty()) return name;
    const std::size_t first = IS_HIGH_SURROGATE(name[0]) && name.size() > 1 ? 2 : 1;
    CharLowerBuffW(name.data() + first, static_cast<DWORD>(name.size() - first));
    return name;
}

// What the error box shows of a text. A text too long for a box on the
// screen keeps its beginning and its end, joined by an ellipsis; a run of
// more than 80 characters without a space is broken into lines, which the
// box would not break. Cut between characters, never inside one.
std::wstring ShownInErrorBox(const std::wstring& text) {
    constexpr std::size_t kShownWhole = 1000, kShownHead = 700, kShownTail = 200, kLine = 80;
    std::wstring shortened = text;
    if (text.size() > kShownWhole) {
        const wchar_t* begin = text.c_str();
        const wchar_t* head = begin;
        while (*head != L'\0' && static_cast<std::size_t>(CharNextW(head) - begin) <= kShownHead) {
            head = CharNextW(head);
        }
        const wchar_t* tail = begin + (text.size() - kShownTail);
        const wchar_t* before = CharPrevW(begin, tail);
        if (CharNextW(before) != tail) tail = CharNextW(before);
        shortened = std::wstring(begin, head) + L" \u2026 " + std::wstring(tail);
    }
    std::wstring shown;
    std::size_t run = 0;
    for (const wchar_t* p = shortened.c_str(); *p != L'\0';) {
        const wchar_t* next = CharNextW(p);
        run = (*p == L' ' || *p == L'\n') ? 0 : run + 1;
        if (run > kLine) {
            shown += L'\n';
            run = 1;
        }
        shown.append(p, next);
        p = next;
    }
    return shown;
}

// The error box shows the text shortened when it is long; Ctrl+C in the box
// copies all of it, as the box would copy what it shows: caption, text and
// button between rules.
struct OpenErrorBox {
    std::wstring caption;
    std::wstring text;
    HHOOK hook = nullptr;
};
OpenErrorBox* gOpenBox = nullptr;

void CopyWhole(HWND box) {
    const std::wstring rule = L"---------------------------\r\n";
    const std::wstring copied = rule + gOpenBox->caption + L"\r\n" + rule + gOpenBox->text +
                                L"\r\n" + rule + WindowText(GetDlgItem(box, IDOK)) + L"   \r\n" +
                                rule;
    if (!OpenClipboard(box)) return;
    EmptyClipboard();
    const std::size_t bytes = (copied.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), copied.c_str(), bytes);
        GlobalUnlock(memory);
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    }
    CloseClipboard();
}

// Sees the keys of the box's own message loop.
LRESULT CALLBACK ErrorBoxKeys(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && gOpenBox != nullptr && message->message == WM_KEYDOWN &&
        (message->wParam == 'C' || message->wParam == VK_INSERT) &&
        (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        CopyWhole(GetAncestor(message->hwnd, GA_ROOT));
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

struct Platform::Native {};

Platform::Platform(int /*argc*/, char* /*argv*/[]) : native_(std::make_unique<Native>()) {
    Application = new TApplication();
}

Platform::~Platform() {
    delete Application;
    Application = nullptr;
}

TApplication::TApplication() : TComponent(nullptr) {
    title_ = ToUtf8(TitleFromExecutable());
}

TApplication::~TApplication() {
    DestroyComponents();
}

void TApplication::Run() {
    if (mainForm_ != nullptr) ShowMainForm(*mainForm_);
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
}

void TApplication::Terminate() {
    PostQuitMessage(0);
}

namespace backend {

void ReleaseMouseCapture() {
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
}

void ShowErrorBox(const std::string& Caption, const std::string& Text) {
    HWND owner = nullptr;
    if (Application != nullptr && Application->MainForm() != nullptr) {
        owner = Application->MainForm()->native().window;
    }
    OpenErrorBox box{ToWide(Caption), ToWide(Text)};
    box.hook = SetWindowsHookExW(WH_MSGFILTER, ErrorBoxKeys, nullptr, GetCurrentThreadId());
    gOpenBox = &box;
    MessageBoxW(owner, ShownInErrorBox(box.text).c_str(), box.caption.c_str(),
                MB_OK | MB_ICONSTOP | MB_APPLMODAL);
    gOpenBox = nullptr;
    if (box.hook != nullptr) UnhookWindowsHookEx(box.hook);
}

}  // namespace backend

}  // namespace forms
