// How the Windows drivers (the tests' and the big-input benchmark's) find the
// program's windows as its user sees them: by process, caption and class,
// never by anything the program links. One copy, so that a fix to how a
// window is found or waited for reaches every driver.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace lookup {

// How long a wait for something the program or Wine does in its own time
// may last: each ends as soon as what it waits for holds, so this bound only
// ends a wait for what never comes, and is sized for a machine loaded many
// times over.
constexpr int kPatienceMs = 10'000;

// Polls every stepMs until the condition holds or ms have passed; answers
// whether it held. A benchmark that times what it waits for polls finer.
template <class Condition>
bool WaitFor(Condition condition, int ms = kPatienceMs, int stepMs = 20) {
    for (int waited = 0; waited < ms; waited += stepMs) {
        if (condition()) return true;
        Sleep(static_cast<DWORD>(stepMs));
    }
    return condition();
}

inline std::wstring TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// Every window below parent, children's children among them.
inline std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct Search {
    DWORD process;
    const std::wstring& windowClass;
    const std::wstring& caption;
    HWND found;
};

inline BOOL CALLBACK MatchTopLevel(HWND window, LPARAM data) {
    auto* s = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s->process || !IsWindowVisible(window)) return TRUE;
    if (!s->windowClass.empty() && ClassOf(window) != s->windowClass) return TRUE;
    if (!s->caption.empty() && TextOf(window) != s->caption) return TRUE;
    s->found = window;
    return FALSE;
}

// A visible top-level window of that process, of that class where one is
// given and with that caption where one is given; nullptr where there is
// none (yet).
inline HWND TopLevelOf(DWORD process, const std::wstring& windowClass,
                       const std::wstring& caption = L"") {
    Search search{process, windowClass, caption, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace lookup
