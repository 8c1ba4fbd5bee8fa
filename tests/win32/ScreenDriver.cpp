// screen_driver PROGRAM.EXE
//
// On whatever screen and density it is run: the program's window and its
// error box, with its OK button, whole on the monitor's work area, each
// line of the box's text whole in the box, for the short message and for a
// 300-character one; then two presses with the same numbers, each told. Prints what it measured, "N
// passed, N failed", and exits non-zero on any failure.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Driving.h"

namespace {

using driving::Check;
using lookup::ChildrenOf;
using lookup::ClassOf;
using lookup::TextOf;
using lookup::TopLevelOf;
using lookup::WaitFor;

std::string Describe(const RECT& r) {
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " at " +
           std::to_string(r.left) + "," + std::to_string(r.top);
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

RECT RectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Each line of a static control's text no wider than the control, in its
// own font; answers the widest and the narrowest but the last of them.
void LinesFit(HWND text, const std::string& what) {
    HDC dc = GetDC(text);
    // Its own font, or where it was given none, the message boxes' font.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    HFONT made = nullptr;
    if (font == nullptr) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = made = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    HGDIOBJ previous = SelectObject(dc, font);
    RECT client{};
    GetClientRect(text, &client);
    const std::wstring all = TextOf(text);
    std::vector<int> widths;
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t end = std::min(all.find(L'\n', start), all.size());
        std::wstring line = all.substr(start, end - start);
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        SIZE extent{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        // The line that stands for lines left out is no line of the text.
        widths.push_back(line == L"\u2026" ? -1 : extent.cx);
        start = end + 1;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    if (made != nullptr) DeleteObject(made);
    // As many lines as the box was given: it broke none of them again.
    const long shownLines = metrics.tmHeight > 0 ? client.bottom / metrics.tmHeight : 0;
    Check(shownLines == static_cast<long>(widths.size()),
          what + ": the box shows the lines it was given (" + std::to_string(shownLines) + " of " +
              std::to_string(widths.size()) + ")");
    ReleaseDC(text, dc);
    const int widest = *std::max_element(widths.begin(), widths.end());
    std::printf("  %s: %zu lines, the widest %d px in a text %ld px wide\n", what.c_str(),
                widths.size(), widest, client.right);
    Check(widest <= client.right, what + ": every line whole in the box (" +
                                      std::to_string(widest) + " in " +
                                      std::to_string(client.right) + " px)");
    // Balanced: no line but the last under half the widest.
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        if (widths[i] < 0) continue;
        Check(widths[i] * 2 >= widest, what + ": line " + std::to_string(i + 1) + " of " +
                                           std::to_string(widths[i]) + " px beside " +
                                           std::to_string(widest));
    }
}

// Live-region changes seen, by control: what Wine shows of what screen
// readers are told after a press (it has no UI Automation notification).
std::vector<HWND> gLiveRegionChanges;

void CALLBACK LiveRegionChanged(HWINEVENTHOOK, DWORD, HWND window, LONG, LONG, DWORD, DWORD) {
    gLiveRegionChanges.push_back(window);
}

// Pumps this thread's messages, which out-of-context event hooks arrive by.
void Pump(int ms) {
    for (int waited = 0; waited < ms; waited += 20) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(20);
    }
}

// Two presses with the same numbers: each tells both results, the second
// as the first.
void EachPressIsTold(DWORD pid, HWND first, HWND second, HWND button) {
    constexpr DWORD kLiveRegionChanged = 0x8019;
    HWINEVENTHOOK hook = SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr,
                                         LiveRegionChanged, pid, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr) {
        std::printf("  (no event hook: what a press tells is not seen here)\n");
        return;
    }
    SendMessageW(first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"7"));
    SendMessageW(second, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"9"));
    std::size_t told[2] = {};
    for (std::size_t& each : told) {
        gLiveRegionChanges.clear();
        PostMessageW(button, BM_CLICK, 0, 0);
        Pump(500);
        each = gLiveRegionChanges.size();
    }
    UnhookWinEvent(hook);
    std::printf("  two equal presses: %zu and %zu live-region changes\n", told[0], told[1]);
    Check(told[0] >= 2 && told[1] == told[0],
          "each of two equal presses tells both results (" + std::to_string(told[0]) + ", " +
              std::to_string(told[1]) + " live-region changes)");
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 2) {
        std::printf("usage: screen_driver PROGRAM.EXE\n");
        return 2;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("a work area of %s at %d dpi\n", Describe(work).c_str(), dpi);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("FAILED: the program did not start\n");
        return 1;
    }
    WaitForInputIdle(process.hProcess, 10000);
    HWND form = nullptr;
    Check(
        WaitFor([&] { return (form = TopLevelOf(process.dwProcessId, L"FormsForm")) != nullptr; }),
        "the window opens");
    if (form != nullptr) {
        const RECT frame = RectOf(form);
        std::printf("  the window: %s\n", Describe(frame).c_str());
        Check(Inside(frame, work), "the window " + Describe(frame) + " on the work area");
        const std::vector<HWND> children = ChildrenOf(form);
        std::vector<HWND> edits;
        for (HWND child : children) {
            const RECT r = RectOf(child);
            Check(Inside(r, work), "control " + std::to_string(GetDlgCtrlID(child)) + " " +
                                       Describe(r) + " on the work area");
            if (ClassOf(child) == L"Edit") edits.push_back(child);
        }
        HWND button = nullptr;
        for (HWND child : children) {
            if (ClassOf(child) == L"Button") button = child;
        }
        // The first field's own text, then a long one of words.
        std::wstring words;
        while (words.size() < 300) words += L"a few words of a long text typed in ";
        words.resize(300);
        const struct {
            const char* what;
            std::wstring text;
        } messages[] = {{"the short message", L""},
                        {"a 300-character message", words},
                        {"300 characters without a space", std::wstring(300, L'7') + L"x"}};
        for (const auto& message : messages) {
            if (edits.empty() || button == nullptr) break;
            // The first field in reading order: the topmost, leftmost.
            HWND first = *std::min_element(edits.begin(), edits.end(), [](HWND a, HWND b) {
                const RECT ra = RectOf(a), rb = RectOf(b);
                return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
            });
            if (!message.text.empty()) {
                SendMessageW(first, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(message.text.c_str()));
            }
            PostMessageW(button, BM_CLICK, 0, 0);
            HWND box = nullptr;
            Check(WaitFor([&] {
                      return (box = TopLevelOf(process.dwProcessId, L"#32770")) != nullptr;
                  }),
                  std::string(message.what) + ": the error box opens");
            if (box == nullptr) break;
            Sleep(200);  // laid out and placed
            const RECT boxFrame = RectOf(box);
            std::printf("  %s: the box %s\n", message.what, Describe(boxFrame).c_str());
            Check(Inside(boxFrame, work), std::string(message.what) + ": the box " +
                                              Describe(boxFrame) + " on the work area");
            HWND ok = GetDlgItem(box, IDOK);
            Check(ok != nullptr && Inside(RectOf(ok), work),
                  std::string(message.what) + ": its OK button on the work area");
            // The message is the box's static control without an icon.
            const std::vector<HWND> parts = ChildrenOf(box);
            for (HWND part : parts) {
                if (ClassOf(part) == L"Static" && !TextOf(part).empty()) {
                    LinesFit(part, message.what);
                    Check(Inside(RectOf(part), work),
                          std::string(message.what) + ": its text on the work area");
                }
            }
            PostMessageW(ok, BM_CLICK, 0, 0);
            WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
        }
        if (edits.size() >= 2 && button != nullptr) {
            std::vector<HWND> inputs = edits;
            std::sort(inputs.begin(), inputs.end(), [](HWND a, HWND b) {
                const RECT ra = RectOf(a), rb = RectOf(b);
                return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
            });
            EachPressIsTold(process.dwProcessId, inputs[0], inputs[1], button);
        }
        PostMessageW(form, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        Check(false, "the program ends when its window is closed");
    }
    std::printf("%d passed, %d failed\n", driving::passed, driving::failed);
    return driving::failed == 0 ? 0 : 1;
}
