// How the window copes with a huge text, pasted with Ctrl+V or set through
// the accessibility interface as dictation tools do: the time the field
// takes to show it, the memory it takes, what it costs while the user does
// nothing with the caret in the field, and the time from a click to the
// error box on the screen. Run it on a display: tools/with-x-server
// BIG_INPUT_BENCH.
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Unit1.h"
#include "qt/QtNative.h"

namespace {

void WaitUntilExposed(QWidget* widget) {
    QElapsedTimer clock;
    clock.start();
    while (!(widget->windowHandle() != nullptr && widget->windowHandle()->isExposed()) &&
           clock.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Figures {
    double shown, idleCpu, clickToBox;
    long peakKiB;
};

enum class Route { Paste, Accessibility };

Figures Measure(QLineEdit* edit, std::size_t characters, int runs, Route route) {
    const QString text = QString(qsizetype(characters) - 1, u'x') + u'9';
    std::vector<double> shown, clickToBox;
    double idle = 0;
    for (int run = 0; run < runs; ++run) {
        // The window active again after the last run's box, the caret in
        // the field.
        QElapsedTimer activation;
        activation.start();
        while (!edit->window()->isActiveWindow() && activation.elapsed() < 3000) {
            edit->window()->activateWindow();
            Spin(50);
        }
        Form1->Edit1->SetText("");
        edit->setFocus();
        edit->repaint();
        QApplication::clipboard()->setText(text);

        // Pasted with Ctrl+V, as a user does, or set as a whole through the
        // accessibility interface; and drawn.
        QElapsedTimer clock;
        clock.start();
        if (route == Route::Paste) {
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier,
                            QStringLiteral("\x16"));
            QApplication::sendEvent(edit, &paste);
        } else {
            QAccessible::queryAccessibleInterface(edit)->setText(QAccessible::Value, text);
        }
        edit->repaint();
        shown.push_back(clock.nsecsElapsed() / 1e6);

        // Nothing done for two seconds, the caret blinking in the field.
        if (!edit->hasFocus() || !edit->window()->isActiveWindow()) {
            std::printf("  (the caret is not in the field: the window is not active)\n");
        }
        const double before = CpuSeconds();
        Spin(2000);
        idle = std::max(idle, (CpuSeconds() - before) / 2.0 * 100.0);

        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->windowHandle() == nullptr ||
                !box->windowHandle()->isExposed()) {
                return;
            }
            clickToBox.push_back(clock.nsecsElapsed() / 1e6);
            poll.stop();
            box->accept();
        });
        poll.start(0);
        clock.restart();
        Form1->Button1->Click();
    }
    return {Median(shown), idle, Median(clickToBox), PeakKiB()};
}

}  // namespace

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    forms::Application->CreateForm(Form1);
    Form1->Show();
    QWidget* window = forms::qt::WidgetOf(Form1->Native());
    WaitUntilExposed(window);
    window->activateWindow();
    auto* edit = static_cast<QLineEdit*>(forms::qt::WidgetOf(Form1->Edit1->Native()));
    std::printf("at start: peak resident memory %ld KiB\n", PeakKiB());
    std::printf(
        "goals: drawn within 1000 ms, idle below 2 %% of a core, the error box within "
        "500 ms, peak below 300 MB = 307200 KiB (the peak is the process's so far)\n");

    struct Case {
        std::size_t characters;
        int runs;
    } const cases[] = {{200'000, 5}, {1'000'000, 3}, {10'000'000, 3}};
    for (const Case& c : cases) {
        for (const Route route : {Route::Paste, Route::Accessibility}) {
            const Figures f = Measure(edit, c.characters, c.runs, route);
            std::printf("%zu characters %s, medians of %d:\n", c.characters,
                        route == Route::Paste ? "pasted with Ctrl+V"
                                              : "set through the accessibility interface",
                        c.runs);
            std::printf("  to drawn                     %8.1f ms\n", f.shown);
            std::printf("  idle, the caret in the field %8.1f %% of a core\n", f.idleCpu);
            std::printf("  click to error box on screen %8.1f ms\n", f.clickToBox);
            std::printf("  peak resident memory         %8ld KiB\n", f.peakKiB);
            std::printf("  the field holds %zu characters\n", Form1->Edit1->Text().size());
        }
    }
    delete Form1;
    return 0;
}
