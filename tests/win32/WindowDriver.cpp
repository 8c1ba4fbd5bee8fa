// window_driver PROGRAM.EXE DPI VERSION
//
// Drives the real Windows program the way its user's actions arrive: by
// window messages and keyboard input. Sets the edits' texts, presses the
// button, reads the results, finds the error box and reads its caption and
// text, presses OK, walks the tab order, and closes the window. Prints
// "N passed, N failed" and exits non-zero on any failure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Driving.h"

namespace {

using driving::Check;
using driving::Chord;
using driving::Keys;
using driving::PixelsOf;
using driving::PutOnClipboard;
using lookup::ChildrenOf;
using lookup::ClassOf;
using lookup::kPatienceMs;
using lookup::TextOf;
using lookup::TopLevelOf;
using lookup::WaitFor;

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

void SetTextOf(HWND window, const std::wstring& text) {
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// One running copy of the program and its window.
struct Program {
    PROCESS_INFORMATION process{};
    HWND form = nullptr;
    HWND edit[4] = {};
    HWND button = nullptr;

    bool Start(const std::wstring& path, WORD show = SW_SHOWDEFAULT, bool useShow = false) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (useShow) {
            startup.dwFlags = STARTF_USESHOWWINDOW;
            startup.wShowWindow = show;
        }
        std::wstring command = L"\"" + path + L"\"";
        if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            return false;
        }
        WaitForInputIdle(process.hProcess, kPatienceMs);
        WaitFor([&] { return (form = FindTopLevel(L"Передача по ссылке и значению")) != nullptr; });
        if (form == nullptr) return false;
        std::vector<HWND> fields;
        for (HWND child : ChildrenOf(form)) {
            if (ClassOf(child) == L"Edit") fields.push_back(child);
            if (ClassOf(child) == L"Button") button = child;
        }
        // In reading order: the inputs above, the results below.
        std::sort(fields.begin(), fields.end(), [this](HWND a, HWND b) {
            const POINT pa = Position(a), pb = Position(b);
            return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
        });
        for (std::size_t i = 0; i < fields.size() && i < 4; ++i) edit[i] = fields[i];
        return fields.size() == 4 && button != nullptr;
    }

    // A visible top-level window of this process with that caption, or of
    // that class when the caption is empty.
    HWND FindTopLevel(const std::wstring& caption, const std::wstring& windowClass = L"") const {
        return TopLevelOf(process.dwProcessId, windowClass, caption);
    }

    POINT Position(HWND child) const {
        RECT r{};
        GetWindowRect(child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(form, &p);
        return p;
    }

    HWND ErrorBox() const { return FindTopLevel(L"", L"#32770"); }

    HWND Focused() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process.dwThreadId, &info);
        return info.hwndFocus;
    }

    void Click() const { PostMessageW(button, BM_CLICK, 0, 0); }

    // Presses OK in the open error box and waits until it is gone.
    bool AnswerErrorBox(HWND box) const {
        PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    }

    bool EndedWith(DWORD code, int ms = kPatienceMs) const {
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
            return false;
        }
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        return exitCode == code;
    }

    void Kill() const {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kPatienceMs);
    }
};

// Makes a window the foreground window, asking again every two seconds:
// Wine hands the request to the X window manager, which may drop it while
// busy.
bool Activate(HWND window) {
    for (int waited = 0; waited < kPatienceMs; waited += 2000) {
        SetForegroundWindow(window);
        if (WaitFor([&] { return GetForegroundWindow() == window; }, 2000)) return true;
    }
    return false;
}

bool Activate(const Program& program) {
    return Activate(program.form);
}

// Whether the edit's selection runs from `from` to `to`, once it does.
bool Selects(HWND edit, DWORD from, DWORD to) {
    return WaitFor([&] {
        DWORD start = 1, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return start == from && end == to;
    });
}

// The text height of "MS Sans Serif" as the test's Wine prefix has it (the
// face is pinned there to DejaVu Sans): 11 pixels at 96 dpi measure 13, as
// the layout was made for; 17 at 144 dpi (16.5, rounded away from zero)
// measure 20.
int PinnedTextHeight(int dpi) {
    switch (dpi) {
        case 96:
            return 13;
        case 144:
            return 20;
    }
    return 0;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

RECT ClientBounds(HWND form, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
}

// The window as it was laid out at 96 dpi, where the pinned font measures
// 13 pixels: its client area, and each control's class, text, place and
// size (a label's, written 0 here, are its caption's width and the text's
// height).
constexpr int kLayoutTextHeight = 13;
constexpr SIZE kClientArea{343, 136};
struct LayoutRow {
    const char* name;
    const wchar_t *windowClass, *text;
    int left, top, width, height;
};
// clang-format off
constexpr LayoutRow kLayout[] = {
    // name      class       text          left top  width height
    {"Label1",  L"Static",  L"RefA",      16,  16,  0,    0},
    {"Edit1",   L"Edit",    L"Edit1",     48,  16,  105,  21},
    {"Label2",  L"Static",  L"ValB",      184, 16,  0,    0},
    {"Edit2",   L"Edit",    L"Edit2",     216, 16,  105,  21},
    {"Button1", L"Button",  L"Вычислить", 128, 48,  105,  25},
    {"Label3",  L"Static",  L"RefA",      16,  88,  0,    0},
    {"Edit3",   L"Edit",    L"Edit3",     48,  88,  105,  21},
    {"Label4",  L"Static",  L"ValB",      184, 88,  0,    0},
    {"Edit4",   L"Edit",    L"Edit4",     216, 88,  105,  21},
};
// clang-format on

// A length of the layout at the text height the window's font measures.
int Scaled(int value, int textHeight) {
    return MulDiv(value, textHeight, kLayoutTextHeight);
}

// The control of each row of the layout: the child of its class showing the
// row's text, the nearest to the row's place where two do.
std::vector<HWND> ControlsOfTheLayout(HWND form, int textHeight) {
    const std::vector<HWND> children = ChildrenOf(form);
    std::vector<HWND> found;
    for (const LayoutRow& row : kLayout) {
        HWND best = nullptr;
        long bestDistance = 0;
        for (HWND child : children) {
            if (lstrcmpiW(ClassOf(child).c_str(), row.windowClass) != 0) continue;
            if (TextOf(child) != row.text) continue;
            const RECT r = ClientBounds(form, child);
            const long distance = std::labs(r.left - Scaled(row.left, textHeight)) +
                                  std::labs(r.top - Scaled(row.top, textHeight));
            if (best == nullptr || distance < bestDistance) {
                best = child;
                bestDistance = distance;
            }
        }
        found.push_back(best);
    }
    return found;
}

// The window against the layout, scaled by the text height over 13. A row a
// check: whether it holds, and what it says.
std::vector<std::pair<bool, std::string>> LayoutRows(HWND form, const std::vector<HWND>& controls,
                                                     int textHeight) {
    auto scaled = [textHeight](int value) { return Scaled(value, textHeight); };
    std::vector<std::pair<bool, std::string>> rows;
    RECT client{};
    GetClientRect(form, &client);
    rows.emplace_back(
        client.right == scaled(kClientArea.cx) && client.bottom == scaled(kClientArea.cy),
        "the client area is " + std::to_string(scaled(kClientArea.cx)) + " x " +
            std::to_string(scaled(kClientArea.cy)) + ", not " + std::to_string(client.right) +
            " x " + std::to_string(client.bottom));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const LayoutRow& row = kLayout[i];
        if (controls[i] == nullptr) {
            rows.emplace_back(false, std::string(row.name) + " is on the window");
            continue;
        }
        const RECT r = ClientBounds(form, controls[i]);
        const bool label = row.width == 0;
        const RECT expected{scaled(row.left), scaled(row.top),
                            scaled(row.left) + (label ? r.right - r.left : scaled(row.width)),
                            scaled(row.top) + (label ? textHeight : scaled(row.height))};
        rows.emplace_back(
            EqualRect(&r, &expected) != FALSE,
            std::string(row.name) + " at " + Describe(expected) + ", not " + Describe(r));
    }
    return rows;
}

std::string PlaceOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return std::to_string(r.left) + ", " + std::to_string(r.top);
}

// Whether the window stands at left, top, read until it does. Under Wine the window manager applies
// the program's requests itself, and when it gets to a new window late (a busy machine) it applies
// each of them in turn: Wine then reports the window for a moment at the
// place and size it was created with (0, 0 and 320 x 240), before the place
// the program gave it before showing it. That moment is Wine's, not the
// program's.
bool StandsAt(HWND window, LONG left, LONG top) {
    return WaitFor([&] {
        RECT r{};
        GetWindowRect(window, &r);
        return r.left == left && r.top == top;
    });
}

// Under Wine a child's place on the screen follows its window's move a
// moment later: the rows are checked once they hold, or at the end of
// patience.
void CheckLayout(HWND form, const std::vector<HWND>& controls, int textHeight,
                 const std::string& when) {
    std::vector<std::pair<bool, std::string>> rows;
    WaitFor([&] {
        rows = LayoutRows(form, controls, textHeight);
        return std::all_of(rows.begin(), rows.end(), [](const auto& row) { return row.first; });
    });
    for (const auto& [holds, says] : rows) Check(holds, when + ": " + says);
}

// Whether the error box shows its whole text: its text control's rectangle
// at least as large as DrawText lays the text out in it (in the control's
// own font, broken at its width as a message box breaks it), and the box
// with its OK button inside the work area. Says what it found.
std::pair<bool, std::string> ShowsItsWholeText(HWND box) {
    HWND text = GetDlgItem(box, 0xFFFF);
    RECT client{}, frame{}, ok{}, work{};
    GetClientRect(text, &client);
    GetWindowRect(box, &frame);
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const std::wstring shown = TextOf(text);
    // The box's font, or where its text control tells none, the system's
    // font for message boxes.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT messageFont = CreateFontIndirectW(&metrics.lfMessageFont);
    auto font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    HDC dc = GetDC(text);
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : messageFont);
    RECT needed{0, 0, client.right, 0};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(text, dc);
    DeleteObject(messageFont);
    RECT inside{};
    const bool whole = needed.right <= client.right && needed.bottom <= client.bottom &&
                       IntersectRect(&inside, &frame, &work) && EqualRect(&inside, &frame) &&
                       IntersectRect(&inside, &ok, &work) && EqualRect(&inside, &ok);
    return {whole, "the text needs " + Describe(needed) + " and has " + Describe(client) +
                       "; the box is at " + Describe(frame) + " with OK at " + Describe(ok) +
                       " in the work area " + Describe(work)};
}

// The same, read until it holds: under Wine a window manager that gets to a
// new box late (a busy machine) reports it for a moment where it was created,
// partly off the screen, before the place the box asked for.
std::pair<bool, std::string> ShowsItsWholeTextOncePlaced(HWND box) {
    std::pair<bool, std::string> seen;
    WaitFor([&] {
        seen = ShowsItsWholeText(box);
        return seen.first;
    });
    return seen;
}

// Sends the window WM_DPICHANGED as Windows does when it moves to a monitor
// of `dpi`, with the rectangle Windows suggests, written into the program's
// own memory where the message's pointer must point.
bool SendDensityChange(const PROCESS_INFORMATION& process, HWND form, int dpi, RECT suggested) {
    void* remote = VirtualAllocEx(process.hProcess, nullptr, sizeof suggested,
                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return false;
    bool sent = WriteProcessMemory(process.hProcess, remote, &suggested, sizeof suggested, nullptr);
    DWORD_PTR result = 0;
    sent = sent && SendMessageTimeoutW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                                       reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000,
                                       &result) != 0;
    VirtualFreeEx(process.hProcess, remote, 0, MEM_RELEASE);
    return sent;
}

std::wstring VersionValue(const std::wstring& exe, const wchar_t* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return {};
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\000004B0\\") + name;
    if (!VerQueryValueW(data.data(), path.c_str(), &value, &length) || length == 0) return {};
    return static_cast<const wchar_t*>(value);
}

// An element of an XML document: its name as written (with any prefix), its
// attributes, its text and its child elements.
struct Element {
    std::string name;
    std::map<std::string, std::string, std::less<>> attributes;
    std::string text;
    std::vector<std::unique_ptr<Element>> children;

    std::string Attribute(std::string_view key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? std::string() : found->second;
    }
    std::string Text() const {
        const std::size_t from = text.find_first_not_of(" \t\r\n");
        return from == std::string::npos
                   ? std::string()
                   : text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
    }
    // Every child of that name.
    std::vector<const Element*> All(std::string_view childName) const {
        std::vector<const Element*> found;
        for (const auto& child : children) {
            if (child->name == childName) found.push_back(child.get());
        }
        return found;
    }
};

// The element that the path of child names leads to from `from`, when there
// is exactly one at each step; nullptr otherwise.
const Element* Find(const Element* from, std::initializer_list<std::string_view> path) {
    for (std::string_view name : path) {
        if (from == nullptr) return nullptr;
        const std::vector<const Element*> found = from->All(name);
        from = found.size() == 1 ? found.front() : nullptr;
    }
    return from;
}

// Reads a document into its element tree: the declaration, comments, one
// root element, elements with quoted attributes, and text (entities left as
// written: a manifest needs none). nullptr when it is not well-formed:
// unclosed or crossed elements, an attribute twice, text outside the root.
std::unique_ptr<Element> ParseXml(std::string_view xml) {
    constexpr std::string_view kSpace = " \t\r\n";
    if (xml.substr(0, 3) == "\xEF\xBB\xBF") xml.remove_prefix(3);
    std::unique_ptr<Element> root;
    std::vector<Element*> open;
    std::size_t at = 0;
    auto skipSpace = [&] { at = std::min(xml.size(), xml.find_first_not_of(kSpace, at)); };
    auto readName = [&] {
        const std::size_t end = std::min(xml.size(), xml.find_first_of(" \t\r\n/>=", at));
        const std::string name(xml.substr(at, end - at));
        at = end;
        return name;
    };
    while (at < xml.size()) {
        const std::size_t tag = xml.find('<', at);
        const std::string_view text =
            xml.substr(at, tag == std::string_view::npos ? xml.npos : tag - at);
        if (open.empty()) {
            if (text.find_first_not_of(kSpace) != std::string_view::npos) return nullptr;
        } else {
            open.back()->text += text;
        }
        if (tag == std::string_view::npos) break;
        at = tag;
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<?") || rest.starts_with("<!--")) {
            const std::string_view close = rest.starts_with("<?") ? "?>" : "-->";
            const std::size_t end = xml.find(close, at);
            if (end == std::string_view::npos) return nullptr;
            at = end + close.size();
        } else if (rest.starts_with("</")) {
            at += 2;
            const std::string name = readName();
            skipSpace();
            if (open.empty() || open.back()->name != name || at >= xml.size() || xml[at] != '>') {
                return nullptr;
            }
            ++at;
            open.pop_back();
        } else {
            ++at;
            auto element = std::make_unique<Element>();
            element->name = readName();
            if (element->name.empty()) return nullptr;
            for (;;) {
                skipSpace();
                if (at >= xml.size()) return nullptr;
                if (xml[at] == '>' || xml.substr(at, 2) == "/>") break;
                const std::string key = readName();
                skipSpace();
                if (key.empty() || at >= xml.size() || xml[at] != '=') return nullptr;
                ++at;
                skipSpace();
                if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) return nullptr;
                const std::size_t end = xml.find(xml[at], at + 1);
                if (end == std::string_view::npos) return nullptr;
                const std::string value(xml.substr(at + 1, end - at - 1));
                if (!element->attributes.emplace(key, value).second) return nullptr;
                at = end + 1;
            }
            const bool empty = xml[at] == '/';
            at += empty ? 2 : 1;
            Element* made = element.get();
            if (!open.empty()) {
                open.back()->children.push_back(std::move(element));
            } else if (root == nullptr) {
                root = std::move(element);
            } else {
                return nullptr;  // a second root
            }
            if (!empty) open.push_back(made);
        }
    }
    return open.empty() ? std::move(root) : nullptr;
}

std::string ManifestOf(const std::wstring& exe) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return {};
    std::string text;
    if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (HGLOBAL loaded = LoadResource(module, resource)) {
            text.assign(static_cast<const char*>(LockResource(loaded)),
                        SizeofResource(module, resource));
        }
    }
    FreeLibrary(module);
    return text;
}

// What screen readers hear of: the controls that tell of a change as live
// regions (EVENT_OBJECT_LIVEREGIONCHANGED, which no SDK header of ours has).
constexpr DWORD kLiveRegionChanged = 0x8019;
std::vector<HWND> told;

void CALLBACK Told(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object == OBJID_CLIENT && child == CHILDID_SELF) told.push_back(window);
}

// Waits, handling the hook's messages, until `condition` holds or `ms` pass.
template <class Condition>
bool PumpUntil(Condition condition, int ms = kPatienceMs) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (!condition()) {
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(end - now, 20), QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
}

// A click that computes tells screen readers of both results, once each, in
// their order; one that fails tells of nothing (its box is spoken instead).
// Windows before 10 (1709) and Wine hear it this way; later Windows as a UI
// Automation notification, which no WinEvent hook sees.
void CheckResultsAreTold(const Program& p) {
    HWINEVENTHOOK hook = SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, Told,
                                         p.process.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    Check(hook != nullptr, "a WinEvent hook can listen to the program");
    if (hook == nullptr) return;
    std::wstring was[4];
    for (int i = 0; i < 4; ++i) was[i] = TextOf(p.edit[i]);
    SetTextOf(p.edit[0], L"7");
    SetTextOf(p.edit[1], L"9");
    PumpUntil([] { return false; }, 300);
    Check(told.empty(),
          "texts set by another program are not told: " + std::to_string(told.size()) + " told");
    told.clear();
    p.Click();
    PumpUntil([&] { return TextOf(p.edit[3]) == L"9" && told.size() >= 2; });
    PumpUntil([] { return false; }, 300);  // anything more it would tell
    Check(told == std::vector<HWND>{p.edit[2], p.edit[3]},
          "a click that computes tells of RefA's result, then ValB's, once each: " +
              std::to_string(told.size()) + " told");
    told.clear();
    SetTextOf(p.edit[0], L"x");
    p.Click();
    HWND box = nullptr;
    PumpUntil([&] { return (box = p.ErrorBox()) != nullptr; });
    if (box != nullptr) p.AnswerErrorBox(box);
    PumpUntil([] { return false; }, 300);
    Check(box != nullptr && told.empty(),
          "a click that fails tells of no result: " + std::to_string(told.size()) + " told");
    UnhookWinEvent(hook);
    for (int i = 0; i < 4; ++i) SetTextOf(p.edit[i], was[i]);
}

// The system's icon `name`, drawn at width x height on `background` (BGRX),
// as an icon control draws it.
std::vector<DWORD> SystemIcon(const wchar_t* name, int width, int height, DWORD background) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(
        RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(dc, 0, 0, LoadIconW(nullptr, name), width, height, 0, nullptr, DI_NORMAL);
    std::vector<DWORD> pixels = PixelsOf(dc, 0, 0, width, height);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// How many of two pictures' pixels differ visibly, in hundredths.
int PercentDiffering(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.empty() || a.size() != b.size()) return 100;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int x = static_cast<int>((a[i] >> shift) & 0xFF);
            const int y = static_cast<int>((b[i] >> shift) & 0xFF);
            if (std::abs(x - y) > 48) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<int>(differing * 100 / a.size());
}

// The error box shows the system's stop icon, the one Windows gives errors,
// not the warning's or the information's: read back from the screen where
// the box's icon control stands, against each icon drawn as it draws it.
void CheckTheBoxShowsTheStopIcon(HWND box) {
    const std::vector<HWND> children = ChildrenOf(box);
    HWND icon = nullptr;
    for (HWND child : children) {
        if (ClassOf(child) == L"Static" && IsWindowVisible(child) &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = child;
        }
    }
    Check(icon != nullptr, "the error box shows an icon");
    if (icon == nullptr) return;
    RECT r{};
    GetWindowRect(icon, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    int stop = 100, warning = 100, information = 100;
    // Until the box has painted it.
    WaitFor([&] {
        HDC screen = GetDC(nullptr);
        const std::vector<DWORD> shown = PixelsOf(screen, r.left, r.top, width, height);
        ReleaseDC(nullptr, screen);
        if (shown.empty()) return false;
        // A corner of the icon is transparent: the box's own background.
        const DWORD background = shown.front();
        stop = PercentDiffering(shown, SystemIcon(IDI_HAND, width, height, background));
        warning = PercentDiffering(shown, SystemIcon(IDI_EXCLAMATION, width, height, background));
        information = PercentDiffering(shown, SystemIcon(IDI_ASTERISK, width, height, background));
        return stop <= 5;
    });
    Check(stop <= 5 && stop < warning && stop < information,
          "the error box shows the stop icon: " + std::to_string(stop) + "% of its " +
              std::to_string(width) + "x" + std::to_string(height) + " pixels differ from it, " +
              std::to_string(warning) + "% from the warning's, " + std::to_string(information) +
              "% from the information's");
}

// Pasted with Ctrl+V, a text longer than an edit control takes by default
// (32,767 characters on Windows, 30,000 under Wine) arrives whole: the
// program's edits have no limit. A text set by WM_SETTEXT would not show it,
// as no limit applies to that.
void CheckALongPasteArrivesWhole(const Program& p) {
    const std::wstring pasted = L"1" + std::wstring(39'999, L'0');
    const std::wstring was = TextOf(p.edit[0]);
    Check(PutOnClipboard(pasted), "40,000 characters are put on the clipboard");
    Check(Activate(p), "the window can be made active for the paste");
    // Reached by Tab, Edit1 selects its whole text, which the paste replaces.
    // Each Tab waited for, the focus moved on, before the next.
    for (int tab = 0; tab < 5 && p.Focused() != p.edit[0]; ++tab) {
        const HWND was = p.Focused();
        Keys({VK_TAB});
        WaitFor([&] { return p.Focused() != was; });
    }
    Check(p.Focused() == p.edit[0], "Tab reaches Edit1");
    Chord(VK_CONTROL, 'V');
    WaitFor([&] { return TextOf(p.edit[0]).size() == pasted.size(); });
    Check(TextOf(p.edit[0]) == pasted, "Ctrl+V pastes all of 40,000 characters into an edit, not " +
                                           std::to_string(TextOf(p.edit[0]).size()));
    SetTextOf(p.edit[0], was);
}

std::wstring Directory(const std::wstring& path) {
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2) {
        std::printf("usage: window_driver PROGRAM.EXE [DPI]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const int dpi = ScreenDpi();
    if (argc > 2) Check(dpi == _wtoi(argv[2]), "the screen has the density the run is made for");

    Program p;
    Check(p.Start(exe), "the program starts and shows its window with four edits and a button");
    if (driving::failed != 0) {
        std::printf("%d passed, %d failed\n", driving::passed, driving::failed);
        return 1;
    }
    const LONG style = GetWindowLongW(p.form, GWL_STYLE);
    Check((style & WS_THICKFRAME) == 0, "the border cannot be dragged to resize the window");
    Check((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU)) ==
              (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU),
          "the title bar offers the system menu, minimise and maximise");
    Check(!IsZoomed(p.form) && !IsIconic(p.form), "it starts in its normal state");

    // The layout, scaled by the text height of the pinned font over the
    // stored 13: at 96 dpi exactly as stored.
    const int h = PinnedTextHeight(dpi);
    std::printf("screen at %d dpi, where the pinned font measures %d pixels\n", dpi, h);
    Check(h != 0, "the run is at a density whose text height the test knows");
    const std::vector<HWND> controls = ControlsOfTheLayout(p.form, h);
    CheckLayout(p.form, controls, h, "at start");
    Check(StandsAt(p.form, 192, 124), "the window stands at 192, 124, not " + PlaceOf(p.form));
    Check(TextOf(p.edit[0]) == L"Edit1" && TextOf(p.edit[1]) == L"Edit2" &&
              TextOf(p.edit[2]) == L"Edit3" && TextOf(p.edit[3]) == L"Edit4",
          "the fields show Edit1 to Edit4");
    Check(TextOf(p.button) == L"Вычислить", "the button reads Вычислить");
    DWORD from = 1, to = 0;
    SendMessageW(p.edit[0], EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    Check(p.Focused() == p.edit[0] && from == 0 && to == 5, "Edit1 has the focus, all selected");

    // The first click, with the stored texts.
    p.Click();
    HWND box = nullptr;
    Check(WaitFor([&] { return (box = p.ErrorBox()) != nullptr; }), "a bad number opens a box");
    if (box != nullptr) {
        Check(TextOf(box) == L"Refval", "the box is captioned with the program's title");
        CheckTheBoxShowsTheStopIcon(box);
        Check(TextOf(GetDlgItem(box, 0xFFFF)) == L"'Edit1' is not a valid integer value.",
              "the box says which text is not a number");
        Check(GetDlgItem(box, IDOK) != nullptr && GetDlgItem(box, IDCANCEL) == nullptr,
              "the box has one OK button");
        Check(!IsWindowEnabled(p.form), "the box is modal to the window");
        Check(p.AnswerErrorBox(box), "OK closes the box");
    }
    Check(TextOf(p.edit[2]) == L"Edit3" && TextOf(p.edit[3]) == L"Edit4",
          "a failed click changes no result");
    // The click took the focus to the button; the box gives it back there.
    Check(WaitFor([&] { return p.Focused() == p.button; }),
          "after the box the focus is back on the button, where the click left it");

    struct Case {
        const wchar_t *refA, *valB, *resultA, *resultB;
    } const cases[] = {
        {L"7", L"9", L"35", L"9"},       {L"52", L"3", L"4", L"3"},
        {L"-1", L"0", L"251", L"0"},     {L"300", L"300", L"220", L"44"},
        {L"$1F", L"x10", L"155", L"16"}, {L"-$1", L"$FFFFFFFF", L"251", L"255"},
        {L" 12", L"5", L"60", L"5"},     {L"2147483647", L"-2147483648", L"251", L"0"},
    };
    for (const Case& c : cases) {
        SetTextOf(p.edit[0], c.refA);
        SetTextOf(p.edit[1], c.valB);
        SetTextOf(p.edit[2], L"");
        p.Click();
        const bool shown = WaitFor([&] { return TextOf(p.edit[2]) == c.resultA; });
        Check(shown && TextOf(p.edit[3]) == c.resultB,
              "a click shows five times A and B as it was, for " + Utf8(c.refA) + " and " +
                  Utf8(c.valB) + ": " + Utf8(TextOf(p.edit[2])) + " and " +
                  Utf8(TextOf(p.edit[3])));
    }

    // A bad second number: the box names it, the results stay.
    SetTextOf(p.edit[0], L"1");
    SetTextOf(p.edit[1], L"2 ");
    p.Click();
    box = nullptr;
    Check(WaitFor([&] { return (box = p.ErrorBox()) != nullptr; }),
          "a bad second number opens a box");
    if (box != nullptr) {
        Check(TextOf(GetDlgItem(box, 0xFFFF)) == L"'2 ' is not a valid integer value.",
              "the box names the second field's text");
        p.AnswerErrorBox(box);
    }
    Check(TextOf(p.edit[2]) == L"251", "the results keep their previous texts");

    CheckResultsAreTold(p);

    // The whole text, for each kind of message, in a box on the screen,
    // texts of another direction as typed, and an override or embedding the
    // text leaves open closed after it, so that the message's own words read
    // left to right.
    const std::pair<std::wstring, std::wstring> typedAndClosed[] = {
        {L"7x", L""},
        {std::wstring(80, L'9'), L""},
        {std::wstring(300, L'x'), L""},
        {L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", L""},
        {L"\u202Eabc", L"\u202C"},
        {L"\u202B\u202Dabc\u202C", L"\u202C"},
        {L"\u202Eabc\u202C\u202Cdef", L""},
    };
    for (const auto& [text, closed] : typedAndClosed) {
        SetTextOf(p.edit[0], text);
        SetTextOf(p.edit[1], L"2");
        p.Click();
        box = nullptr;
        Check(WaitFor([&] { return (box = p.ErrorBox()) != nullptr; }), "a box opens");
        if (box == nullptr) continue;
        const std::string what = Utf8(text.substr(0, 12)) + (text.size() > 12 ? "..." : "");
        const auto [whole, says] = ShowsItsWholeTextOncePlaced(box);
        Check(whole, "the box shows all of '" + what + "' on the screen: " + says);
        std::wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
        std::erase(shown, L'\n');
        Check(shown == L"'" + text + closed + L"' is not a valid integer value.",
              "the box shows '" + what + "' as typed, with only " + std::to_string(closed.size()) +
                  " U+202C of its own added");
        p.AnswerErrorBox(box);
    }

    // A million characters: the box fits on the screen, shows the text
    // shortened, and Ctrl+C in it copies the whole message.
    {
        const std::wstring big = L"\u00e9" + std::wstring(999'998, L'x') + L"9";
        SetTextOf(p.edit[0], big);
        Check(TextOf(p.edit[0]).size() == big.size(), "an edit takes a million characters");
        p.Click();
        box = nullptr;
        Check(WaitFor([&] { return (box = p.ErrorBox()) != nullptr; }), "its box opens");
        if (box != nullptr) {
            Check(WaitFor([&] {
                      RECT r{};
                      GetWindowRect(box, &r);
                      return r.left >= 0 && r.top >= 0 &&
                             r.right <= GetSystemMetrics(SM_CXSCREEN) &&
                             r.bottom <= GetSystemMetrics(SM_CYSCREEN);
                  }),
                  "the box fits on the screen");
            const auto [whole, says] = ShowsItsWholeTextOncePlaced(box);
            Check(whole, "the box shows all it keeps of a million characters: " + says);
            // Read across its lines, which are broken to the box's width.
            std::wstring shown = TextOf(GetDlgItem(box, 0xFFFF));
            std::erase(shown, L'\n');
            Check(shown.size() < 1100 && shown.find(L'\u2026') != std::wstring::npos &&
                      shown.rfind(L"x9' is not a valid integer value.") == shown.size() - 33 &&
                      shown.compare(0, 3, L"'\u00e9x") == 0,
                  "the box shows the beginning and the end of the message");
            // Pressed again, the box made the foreground window again, until
            // the clipboard holds the message: a busy window manager may hand
            // the focus back to the window after the box took it, and the
            // keys then go there.
            const std::wstring message = L"'" + big + L"' is not a valid integer value.";
            std::wstring copied;
            for (int press = 0; press < 5 && copied.find(message) == std::wstring::npos; ++press) {
                Activate(box);
                Chord(VK_CONTROL, 'C');
                WaitFor(
                    [&] {
                        if (!OpenClipboard(nullptr)) return false;
                        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                            copied = static_cast<const wchar_t*>(GlobalLock(data));
                            GlobalUnlock(data);
                        }
                        CloseClipboard();
                        return copied.find(message) != std::wstring::npos;
                    },
                    3000);
            }
            Check(copied.find(message) != std::wstring::npos,
                  "Ctrl+C in the box copies the whole message");
            p.AnswerErrorBox(box);
        }
        Check(TextOf(p.edit[2]) == L"251", "the results stay as they were");
    }

    // The keyboard: Tab through the fields and the button and back,
    // Shift+Tab the other way, each edit reached so selecting its text.
    Check(Activate(p), "the window can be made active");
    SetTextOf(p.edit[0], L"7");
    SetTextOf(p.edit[1], L"9");
    SetTextOf(p.edit[2], L"Edit3");
    // Put the focus in Edit1 the way a user would: Shift+Tab from Edit2.
    const HWND order[] = {p.edit[0], p.edit[1], p.edit[2], p.edit[3], p.button};
    int at = -1;
    for (int i = 0; i < 5; ++i) {
        if (p.Focused() == order[i]) at = i;
    }
    Check(at >= 0, "the focus is in one of the five");
    while (at > 0) {
        Keys({VK_TAB}, true);
        --at;
    }
    Check(WaitFor([&] { return p.Focused() == order[0]; }), "Shift+Tab reaches Edit1");
    for (int step = 1; step <= 5; ++step) {
        Keys({VK_TAB});
        Check(WaitFor([&] { return p.Focused() == order[step % 5]; }),
              "Tab goes Edit1, Edit2, Edit3, Edit4, Button1, Edit1: Tab number " +
                  std::to_string(step));
    }
    Check(Selects(p.edit[0], 0, 1), "an edit reached by Tab selects its whole text");
    for (int step = 4; step >= 0; --step) {
        Keys({VK_TAB}, true);
        Check(WaitFor([&] { return p.Focused() == order[step]; }),
              "Shift+Tab goes the other way, back to number " + std::to_string(step));
    }
    // Ctrl+A selects the whole text, as the system's current edit does.
    SendMessageW(p.edit[0], EM_SETSEL, 1, 1);
    Chord(VK_CONTROL, 'A');
    Check(Selects(p.edit[0], 0, static_cast<DWORD>(TextOf(p.edit[0]).size())),
          "Ctrl+A in an edit selects all its text");
    // Typed past its width, an edit keeps every character: it scrolls its
    // text rather than stop at its right edge. The digits' keys send their
    // own characters.
    const std::wstring longNumber = std::wstring(39, L'0') + L"7";
    Keys(std::vector<WORD>(longNumber.begin(), longNumber.end()));
    Check(
        WaitFor([&] { return TextOf(p.edit[0]) == longNumber; }),
        "typed past its width, an edit keeps every character, not only " + Utf8(TextOf(p.edit[0])));
    // Now in Edit1: Enter and Escape do nothing. Home after them: once the
    // caret has moved home, the edit has had both keys.
    Keys({VK_RETURN});
    Keys({VK_ESCAPE});
    Keys({VK_HOME});
    const bool home = Selects(p.edit[0], 0, 0);
    Check(
        home && TextOf(p.edit[2]) == L"Edit3" && p.ErrorBox() == nullptr && IsWindowVisible(p.form),
        "Enter and Escape in an edit do nothing");
    // On the focused button, Enter and Space press it (Edit1 holds 7 typed
    // with 39 zeros before it).
    Keys({VK_TAB, VK_TAB, VK_TAB, VK_TAB});
    Check(WaitFor([&] { return p.Focused() == p.button; }), "four Tabs reach the button");
    Keys({VK_RETURN});
    Check(WaitFor([&] { return TextOf(p.edit[2]) == L"35"; }), "Enter presses the focused button");
    SetTextOf(p.edit[0], L"2");
    Keys({VK_SPACE});
    Check(WaitFor([&] { return TextOf(p.edit[2]) == L"10"; }), "Space presses the focused button");
    CheckALongPasteArrivesWhole(p);

    // Maximised: bigger, every control where it was.
    const POINT before = p.Position(p.edit[3]);
    ShowWindow(p.form, SW_MAXIMIZE);
    Check(WaitFor([&] {
              const POINT after = p.Position(p.edit[3]);
              return IsZoomed(p.form) && before.x == after.x && before.y == after.y;
          }),
          "maximising leaves the controls in place");
    ShowWindow(p.form, SW_MINIMIZE);
    Check(WaitFor([&] { return IsIconic(p.form) != FALSE; }) &&
              WaitForSingleObject(p.process.hProcess, 300) == WAIT_TIMEOUT,
          "minimising does not end it");
    ShowWindow(p.form, SW_RESTORE);

    PostMessageW(p.form, WM_CLOSE, 0, 0);
    Check(p.EndedWith(0), "closing the window ends the program with exit code 0");

    // Started under another name: the title follows it.
    const std::wstring renamed = Directory(exe) + L"ÉCOLE Demo.Test.EXE";
    CopyFileW(exe.c_str(), renamed.c_str(), FALSE);
    Program q;
    Check(q.Start(renamed), "the renamed copy starts");
    if (q.form != nullptr) {
        q.Click();
        box = nullptr;
        Check(WaitFor([&] { return (box = q.ErrorBox()) != nullptr; }), "its box opens");
        if (box != nullptr) {
            Check(TextOf(box) == L"École demo", "its box is captioned École demo");
            q.AnswerErrorBox(box);
        }
        Check(Activate(q), "its window can be made active");
        Keys({VK_F4});  // without Alt: nothing
        Chord(VK_MENU, VK_F4);
        Check(q.EndedWith(0), "Alt+F4 ends it with exit code 0");
        q.Kill();
    }
    DeleteFileW(renamed.c_str());

    // Moved to a monitor of 144 dpi and back: the same rules again, in the
    // place Windows suggests, with every text and the focus kept.
    if (dpi == 96) {
        Program moved;
        Check(moved.Start(exe), "a copy starts for the move between monitors");
        if (moved.form != nullptr) {
            const std::vector<HWND> its = ControlsOfTheLayout(moved.form, 13);
            SetTextOf(moved.edit[1], L"typed");
            HWND focused = moved.Focused();
            Check(SendDensityChange(moved.process, moved.form, 144, RECT{400, 300, 1000, 700}),
                  "WM_DPICHANGED reaches the window");
            Check(StandsAt(moved.form, 400, 300),
                  "it stands where Windows suggested, at 400, 300, not " + PlaceOf(moved.form));
            CheckLayout(moved.form, its, PinnedTextHeight(144), "moved to 144 dpi");
            Check(TextOf(moved.edit[1]) == L"typed" && TextOf(moved.edit[0]) == L"Edit1",
                  "every text is kept");
            Check(moved.Focused() == focused, "the focus is kept");
            Check(SendDensityChange(moved.process, moved.form, 96, RECT{192, 124, 600, 400}),
                  "WM_DPICHANGED back to 96 dpi reaches the window");
            Check(StandsAt(moved.form, 192, 124), "back at 192, 124, not " + PlaceOf(moved.form));
            CheckLayout(moved.form, its, 13, "back at 96 dpi");
            moved.Kill();
        }
    }

    // What Windows knows of the program before it starts it: its version,
    // and its manifest.
    const std::wstring version = argc > 3 ? argv[3] : L"";
    Check(VersionValue(exe, L"FileDescription") == L"See what by reference and by value mean",
          "the version resource describes the program");
    Check(VersionValue(exe, L"ProductName") == L"RefVal", "names its product RefVal");
    Check(VersionValue(exe, L"FileVersion") == version &&
              VersionValue(exe, L"ProductVersion") == version,
          "gives the project's version " + Utf8(version));
    Check(VersionValue(exe, L"OriginalFilename") == L"RefVal.exe" &&
              VersionValue(exe, L"InternalName") == L"RefVal",
          "and its original and internal names");
    Check(VersionValue(exe, L"LegalCopyright").find(L"The RefVal developers") != std::wstring::npos,
          "and a copyright line naming the project");
    // The manifest, read as Windows reads it: an XML document whose
    // elements are where Windows looks for them.
    const std::unique_ptr<Element> manifest = ParseXml(ManifestOf(exe));
    Check(manifest != nullptr && manifest->name == "assembly" &&
              manifest->Attribute("xmlns") == "urn:schemas-microsoft-com:asm.v1" &&
              manifest->Attribute("manifestVersion") == "1.0",
          "the manifest is a well-formed assembly manifest of version 1.0");
    const Element* identity = Find(manifest.get(), {"assemblyIdentity"});
    const std::string quad = Utf8(version) + ".0";
    Check(identity != nullptr && identity->Attribute("type") == "win32" &&
              identity->Attribute("name") == "RefVal" && identity->Attribute("version") == quad &&
              identity->Attribute("processorArchitecture") == "x86",
          "the manifest names a 32-bit x86 program RefVal of version " + quad);
    const Element* commonControls =
        Find(manifest.get(), {"dependency", "dependentAssembly", "assemblyIdentity"});
    Check(commonControls != nullptr &&
              commonControls->Attribute("name") == "Microsoft.Windows.Common-Controls" &&
              commonControls->Attribute("version") == "6.0.0.0" &&
              commonControls->Attribute("publicKeyToken") == "6595b64144ccf1df" &&
              commonControls->Attribute("processorArchitecture") == "*",
          "it asks for the common controls of version 6, in the system's visual style");
    const Element* level = Find(manifest.get(), {"trustInfo", "security", "requestedPrivileges",
                                                 "requestedExecutionLevel"});
    Check(level != nullptr && level->Attribute("level") == "asInvoker" &&
              level->Attribute("uiAccess") == "false",
          "it asks for no administrator rights");
    const Element* settings = Find(manifest.get(), {"asmv3:application", "asmv3:windowsSettings"});
    const Element* aware = Find(settings, {"dpiAware"});
    const Element* awareness = Find(settings, {"dpiAwareness"});
    Check(
        manifest != nullptr &&
            manifest->Attribute("xmlns:asmv3") == "urn:schemas-microsoft-com:asm.v3" &&
            aware != nullptr && aware->Text() == "true/pm" &&
            aware->Attribute("xmlns") == "http://schemas.microsoft.com/SMI/2005/WindowsSettings" &&
            awareness != nullptr && awareness->Text() == "PerMonitorV2, PerMonitor" &&
            awareness->Attribute("xmlns") ==
                "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
        "it is aware of each monitor's density");
    std::vector<std::string> systems;
    if (const Element* application = Find(manifest.get(), {"compatibility", "application"})) {
        for (const Element* os : application->All("supportedOS"))
            systems.push_back(os->Attribute("Id"));
    }
    Check(systems == std::vector<std::string>{"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                                              "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                              "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
          "it names Windows 7, 8, 8.1 and 10 as the systems it is written for");

    // Asked to start maximised, or minimised without activation.
    Program big;
    Check(big.Start(exe, SW_SHOWMAXIMIZED, true) && IsZoomed(big.form),
          "it starts maximised when asked");
    big.Kill();
    Program small;
    Check(small.Start(exe, SW_SHOWMINNOACTIVE, true) && IsIconic(small.form),
          "it starts minimised when asked");
    small.Kill();

    std::printf("%d passed, %d failed\n", driving::passed, driving::failed);
    return driving::failed == 0 ? 0 : 1;
}
