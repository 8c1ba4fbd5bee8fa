// How long the Qt tests wait for what the window manager and the X server do
// in their own time: activating a window, framing it, resizing it. Every such
// wait ends as soon as what it waits for has happened, so this bound only
// ends a wait that would otherwise never end; it is sized for a machine
// loaded many times over, where a window manager may take seconds.
#pragma once

#include <QTest>
#include <QWidget>

constexpr int kPatienceMs = 30'000;

// Waits until `window` is the application's active window, the one the
// keys go to, at most kPatienceMs: not merely a window that Qt counts as
// active, as it does a dialog while the window behind it has the focus. A
// busy window manager may drop a request to activate a window the program
// has just shown; where `askAgain`, the window asks again every few
// seconds, as a test that only needs the window active to begin may.
inline bool WaitUntilActive(QWidget* window, bool askAgain = false) {
    constexpr int kAskEveryMs = 5'000;
    const auto active = [window] { return window->isActiveWindow(); };
    for (int waited = 0; waited < kPatienceMs; waited += kAskEveryMs) {
        if (QTest::qWaitFor(active, askAgain ? kAskEveryMs : kPatienceMs)) return true;
        if (!askAgain) return false;
        window->raise();
        window->activateWindow();
    }
    return window->isActiveWindow();
}
