// big_input_driver PROGRAM.EXE: the Windows program with a huge text in its
// first field, the rows of the desktop's big-input benchmark
// (bench/app/BigInputBench.cpp) for the Windows program, as its user's
// actions arrive: for 200,000, a million and ten million characters, pasted
// (WM_PASTE, what Ctrl+V does in an edit) and set from outside (WM_SETTEXT,
// what an accessibility tool's "set value" sends), each in a fresh copy of
// the program: the time to the text drawn, the program's processor time
// over 10 s with the caret in the field, one key typed at the end to drawn,
// a click to the error box on the screen, and the program's peak working
// set, each against its goal with a verdict. Run it under Wine on a display
// (bench/win32/big-input.sh).
#include "Driving.h"
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using driving::PutOnClipboard;
using lookup::ChildrenOf;
using lookup::ClassOf;
using lookup::TopLevelOf;
using lookup::WaitFor;

// Finer than the tests poll: what is waited for here is timed.
constexpr int kStepMs = 5;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

double CpuSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    const auto seconds = [](FILETIME t) {
        return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

struct Figures {
    double shown = 0, idle = 0, key = 0, box = 0;
    double peakKiB = 0;
    LRESULT held = 0;
    bool ok = false;
};

Figures Measure(const std::wstring& program, std::size_t characters, bool paste) {
    Figures f;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::printf("  the program did not start\n");
        return f;
    }
    WaitForInputIdle(process.hProcess, 10000);
    HWND form = nullptr, edit = nullptr, button = nullptr;
    WaitFor([&] { return (form = TopLevelOf(process.dwProcessId, L"")) != nullptr; }, 10000,
            kStepMs);
    const std::vector<HWND> children = form != nullptr ? ChildrenOf(form) : std::vector<HWND>{};
    for (HWND child : children) {
        if (ClassOf(child) == L"Edit" && edit == nullptr) edit = child;  // the first: RefA
        if (ClassOf(child) == L"Button") button = child;
    }
    if (edit != nullptr && button != nullptr) {
        const std::wstring text = std::wstring(characters - 1, L'x') + L'9';
        // The text pasted over the field's selected start text, or set whole.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        double clock = Now();
        if (paste) {
            PutOnClipboard(text);
            clock = Now();
            SendMessageW(edit, WM_PASTE, 0, 0);
        } else {
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        UpdateWindow(edit);
        f.shown = Now() - clock;

        // Wine keeps no processor times of another process: the script
        // that runs the driver measures them from outside, told by this
        // line when, and prints them.
        std::printf("  (idle for 10 s)\n");
        std::fflush(stdout);
        const double before = CpuSeconds(process.hProcess);
        Sleep(10000);
        f.idle = (CpuSeconds(process.hProcess) - before) / 10.0 * 100.0;

        SendMessageW(edit, WM_KEYDOWN, VK_END, 0);
        SendMessageW(edit, WM_KEYUP, VK_END, 0);
        UpdateWindow(edit);
        clock = Now();
        SendMessageW(edit, WM_CHAR, L'a', 0);
        UpdateWindow(edit);
        f.key = Now() - clock;
        f.held = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);

        clock = Now();
        PostMessageW(button, BM_CLICK, 0, 0);
        HWND box = nullptr;
        const bool shown =
            WaitFor([&] { return (box = TopLevelOf(process.dwProcessId, L"#32770")) != nullptr; },
                    60000, kStepMs);
        if (shown) UpdateWindow(box);
        f.box = Now() - clock;
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
        f.peakKiB = double(memory.PeakWorkingSetSize) / 1024.0;
        f.ok = shown;
    } else {
        std::printf("  the window or its first field was not found\n");
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return f;
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 2) {
        std::printf("usage: big_input_driver PROGRAM.EXE\n");
        return 2;
    }
    std::printf(
        "goals: drawn within 1000 ms, idle below 2 %% of a core over 10 s, a key at the end "
        "within 100 ms, the error box within 500 ms, peak working set below 300 MB = 307200 "
        "KiB\n");
    int missed = 0;
    for (const std::size_t characters : {200'000u, 1'000'000u, 10'000'000u}) {
        for (const bool paste : {true, false}) {
            const Figures f = Measure(argv[1], characters, paste);
            std::printf("%u characters %s:\n", unsigned(characters),
                        paste ? "pasted (WM_PASTE)" : "set from outside (WM_SETTEXT)");
            if (f.held != LRESULT(characters + 1)) {
                // Under Wine a WM_SETTEXT of ten million characters from
                // another process does not arrive whole.
                std::printf(
                    "  the field holds %ld characters, not the %u it was given and typed: "
                    "not measured, all five MISSED\n",
                    long(f.held), unsigned(characters + 1));
                missed += 5;
                continue;
            }
            // A process time of nought is Wine's: the script judges it.
            const bool met[] = {f.shown <= 1000, f.idle < 2, f.key <= 100, f.ok && f.box <= 500,
                                f.peakKiB < 307200};
            for (const bool m : met) missed += m ? 0 : 1;
            std::printf("  to drawn                     %8.1f ms           %s\n", f.shown,
                        Verdict(met[0]));
            // Wine's figure, nought, replaced by big-input.sh with its own.
            std::printf("  idle, the caret in the field %8.1f %% of a core  %s\n", f.idle,
                        Verdict(met[1]));
            std::printf("  a key at the end, drawn      %8.1f ms           %s\n", f.key,
                        Verdict(met[2]));
            std::printf("  click to error box on screen %8.1f ms           %s%s\n", f.box,
                        Verdict(met[3]), f.ok ? "" : " (no box within 60 s)");
            std::printf("  peak working set             %8.0f KiB          %s\n", f.peakKiB,
                        Verdict(met[4]));
            std::printf("  the field holds %ld characters\n", long(f.held));
            std::fflush(stdout);
        }
    }
    std::printf("%d of 30 goals missed (of 24, where Wine keeps no processor times)\n", missed);
    return 0;
}
