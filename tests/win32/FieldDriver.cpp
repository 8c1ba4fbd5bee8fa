// field_driver PROGRAM.EXE
//
// RefA of the Windows program holding 4,000, a million, two million and ten
// million characters, as its user gets them there: pasted with Ctrl+V. Then
// End and a typed "a", as the user types them. What the edit then shows
// must be the text's end, and a click a few characters left of the caret
// must put the caret on the character under the pointer. Both are judged
// against the same edit holding the text's end alone (a few hundred
// characters): the picture of the field, read back from the screen, is the
// same pixel for pixel, and a click at the same point lands on the same
// character counted from the end. Prints "N passed, N failed" and exits
// non-zero on any failure.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Driving.h"

namespace {

using driving::Check;
using driving::Chord;
using driving::ClickAt;
using driving::Keys;
using driving::PixelsOf;
using driving::PutOnClipboard;
using lookup::ChildrenOf;
using lookup::ClassOf;
using lookup::kPatienceMs;
using lookup::TopLevelOf;
using lookup::WaitFor;

// Seconds since some moment, finely.
double Now() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

// The program's window, its first field (RefA) and the one after it.
struct Program {
    PROCESS_INFORMATION process{};
    HWND form = nullptr;
    HWND refA = nullptr;
    HWND valB = nullptr;

    bool Start(const std::wstring& path) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + path + L"\"";
        if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            return false;
        }
        WaitForInputIdle(process.hProcess, kPatienceMs);
        WaitFor([&] {
            return (form = TopLevelOf(process.dwProcessId, L"",
                                      L"Передача по ссылке и значению")) != nullptr;
        });
        if (form == nullptr) return false;
        // The upper row's two edits, left to right.
        std::vector<std::pair<POINT, HWND>> edits;
        for (HWND child : ChildrenOf(form)) {
            if (ClassOf(child) != L"Edit") continue;
            RECT r{};
            GetWindowRect(child, &r);
            edits.push_back({{r.left, r.top}, child});
        }
        std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) {
            return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
        });
        if (edits.size() != 4) return false;
        refA = edits[0].second;
        valB = edits[1].second;
        SetForegroundWindow(form);
        return refA != nullptr && valB != nullptr &&
               WaitFor([&] { return GetForegroundWindow() == form && Focused() == refA; });
    }

    HWND Focused() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process.dwThreadId, &info);
        return info.hwndFocus;
    }

    void Kill() const {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kPatienceMs);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
};

long LengthOf(HWND edit) {
    return long(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
}

long CaretOf(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return long(end);
}

// The edit's inside as the screen shows it, once two looks a fifth of a
// second apart agree (Wine puts what a window draws on the X screen in its
// own time).
std::vector<DWORD> PictureOf(HWND edit) {
    RECT r{};
    GetClientRect(edit, &r);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    const auto look = [&] {
        HDC screen = GetDC(nullptr);
        std::vector<DWORD> pixels = PixelsOf(screen, origin.x, origin.y, r.right, r.bottom);
        ReleaseDC(nullptr, screen);
        return pixels;
    };
    std::vector<DWORD> seen = look();
    WaitFor(
        [&] {
            std::vector<DWORD> again = look();
            std::swap(again, seen);
            return again == seen;
        },
        kPatienceMs, 200);
    return seen;
}

// A picture as a 32-bit BMP file, to look at when pictures differ.
void Save(const std::vector<DWORD>& pixels, HWND edit, const std::string& name) {
    RECT r{};
    GetClientRect(edit, &r);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = r.right;
    info.biHeight = -r.bottom;  // top-down
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = DWORD(file.bfOffBits + pixels.size() * sizeof(DWORD));
    if (FILE* out = std::fopen(name.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(pixels.data(), sizeof(DWORD), pixels.size(), out);
        std::fclose(out);
    }
}

// What the user sees of RefA after giving it a text and typing at its end.
struct Seen {
    bool arrived = false;        // the text whole, then the typed "a" after it, the caret there
    std::vector<DWORD> picture;  // the field, the caret gone with the focus
    std::vector<long> fromEnd;   // where clicks at ClickXs put the caret, counted from the end
};

// Points across the field where a click lands a few characters left of the
// caret, from the left edge to its middle.
std::vector<int> ClickXs(HWND edit) {
    RECT r{};
    GetClientRect(edit, &r);
    return {4, r.right / 3, r.right / 2};
}

// RefA's whole text selected and `text` pasted over it with Ctrl+V, then
// End and "a" typed; the picture taken with the focus moved on by Tab, and
// back by Shift+Tab, the clicks: each from the caret at the end after End.
Seen PasteAndType(Program& p, const std::wstring& text) {
    Seen seen;
    const long length = long(text.size());
    // Ten seconds more for each million characters: Wine's edit takes a
    // paste, or a key at the end, of a million in about a second here.
    const int patience = kPatienceMs + int(length / 100);
    Check(PutOnClipboard(text), std::to_string(length) + " characters are put on the clipboard");
    SendMessageW(p.refA, EM_SETSEL, 0, -1);
    Chord(VK_CONTROL, 'V');
    const bool pasted = WaitFor([&] { return LengthOf(p.refA) == length; }, patience, 50);
    Keys({VK_END, 'A'});
    seen.arrived =
        pasted &&
        WaitFor([&] { return LengthOf(p.refA) == length + 1 && CaretOf(p.refA) == length + 1; },
                patience, 50);
    if (!seen.arrived) return seen;

    Keys({VK_TAB});
    WaitFor([&] { return p.Focused() == p.valB; });
    seen.picture = PictureOf(p.refA);
    Keys({VK_TAB}, true);
    WaitFor([&] { return p.Focused() == p.refA; });
    for (const int x : ClickXs(p.refA)) {
        Keys({VK_END});
        WaitFor([&] { return CaretOf(p.refA) == length + 1; }, patience);
        RECT r{};
        GetClientRect(p.refA, &r);
        POINT at{x, r.bottom / 2};
        ClientToScreen(p.refA, &at);
        ClickAt(at);
        // A click that leaves the caret at the end is waited for in vain.
        WaitFor([&] { return CaretOf(p.refA) != length + 1; }, 2000);
        seen.fromEnd.push_back(length + 1 - CaretOf(p.refA));
    }
    return seen;
}

std::string Joined(const std::vector<long>& values) {
    std::string out;
    for (const long v : values) out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

// The share of a picture's pixels, in hundredths, darker than mid-grey.
int PercentDark(const std::vector<DWORD>& pixels) {
    std::size_t dark = 0;
    for (const DWORD p : pixels) {
        dark += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 3 * 128 ? 1 : 0;
    }
    return pixels.empty() ? 100 : int(dark * 100 / pixels.size());
}

int Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
    return differing;
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::printf("usage: field_driver PROGRAM.EXE\n");
        return 2;
    }
    // Wine's edit control lays a single line out in 16-bit coordinates:
    // past 32,767 pixels of text (about 4,900 characters of this one) it
    // scrolls to, draws and maps points to the wrong part of it. The
    // program's edits are the system's: under Wine, what is shown and where
    // a click lands are its, known wrong at those sizes and reported, and a
    // size where they come out right there is a failure, so that it is
    // checked from then on. The text arriving whole is checked everywhere.
    const bool wine = UnderWine();
    struct Size {
        long length;
        bool pastWinesLimit;
    };
    for (const Size size : {Size{4'000, false}, Size{1'000'000, true}, Size{2'000'000, true},
                            Size{10'000'000, true}}) {
        const long length = size.length;
        // Words of seven x's, then eight W's, the end alone: the same text
        // from a word a little over 400 characters before its end.
        std::wstring whole;
        whole.reserve(std::size_t(length));
        while (long(whole.size()) < length - 8) whole += L"xxxxxxx ";
        whole += L"WWWWWWWW";
        const long offset = (length - 400) / 8 * 8;
        const std::wstring end = whole.substr(std::size_t(offset));

        Program p;
        if (!p.Start(argv[1])) {
            Check(false, "the program starts, RefA focused");
            p.Kill();
            continue;
        }
        const double started = Now();
        const Seen alone = PasteAndType(p, end);
        const Seen huge = PasteAndType(p, whole);
        const std::string name = std::to_string(length) + " characters";
        Check(
            alone.arrived && huge.arrived,
            name + " and the end alone: each pasted whole, \"a\" typed after it, the caret there");
        std::printf("%s pasted, End, \"a\" typed: %.1f s\n", name.c_str(), Now() - started);
        if (!alone.arrived || !huge.arrived) {
            p.Kill();
            continue;
        }
        // Dark glyphs on a light field: the screen read, not blank or black.
        const int dark = PercentDark(alone.picture);
        Check(dark > 2 && dark < 50,
              name + ": the end alone is drawn: " + std::to_string(dark) + "% of it is dark");
        const int differing = Differing(huge.picture, alone.picture);
        const bool shown = differing == 0;
        const bool clicked = huge.fromEnd == alone.fromEnd;
        const std::string what =
            std::string(shown ? "shows the text's end" : "shows another part than its end") + " (" +
            std::to_string(differing) + " of " + std::to_string(alone.picture.size()) +
            " pixels differ from the end's alone); clicks land " + Joined(huge.fromEnd) +
            " characters from the end (" + Joined(alone.fromEnd) + " in the end alone)";
        if (!shown) {
            Save(huge.picture, p.refA, "field-" + std::to_string(length) + "-shown.bmp");
            Save(alone.picture, p.refA, "field-" + std::to_string(length) + "-end-alone.bmp");
        }
        if (wine && size.pastWinesLimit) {
            Check(!shown || !clicked, name + ": Wine's edit control is now right at this size: " +
                                          what + "; check it as any other");
            if (!shown || !clicked) std::printf("  KNOWN, Wine's edit control: %s\n", what.c_str());
        } else {
            Check(shown, name + ": the field " + what);
            Check(clicked, name + ": a click lands on the character under the pointer: " + what);
            if (shown && clicked) std::printf("  right: %s\n", what.c_str());
        }
        p.Kill();
    }
    std::printf("%d passed, %d failed\n", driving::passed, driving::failed);
    return driving::failed == 0 ? 0 : 1;
}
