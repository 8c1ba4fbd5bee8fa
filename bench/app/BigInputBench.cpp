// How the window copes with a huge text, pasted with Ctrl+V, set through Qt's
// accessibility interface, or set over AT-SPI's D-Bus from another
// connection as dictation tools and screen readers do: the time the field
// takes to show it, the memory it takes, what it costs while the user does
// nothing with the caret in the field, and the time from a click to the
// error box on the screen; and one key typed at the end of it. Each figure
// is printed against its goal with a verdict. Run it on a display, with the
// accessibility bridge on as a screen reader's user has it:
// dbus-run-session -- tools/with-x-server BIG_INPUT_BENCH.
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <iterator>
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
    double shown, idleCpu, key, clickToBox;
    long peakKiB;
    QString notMeasured;  // why, where the text could not be set
};

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

enum class Route { Paste, Accessibility, AtSpi };
constexpr Route kRoutes[] = {Route::Paste, Route::Accessibility, Route::AtSpi};

const char* Named(Route route) {
    switch (route) {
        case Route::Paste:
            return "pasted with Ctrl+V";
        case Route::Accessibility:
            return "set through the accessibility interface";
        case Route::AtSpi:
            return "set over AT-SPI (D-Bus, from another connection)";
    }
    return "";
}

// Sets the field's text as a tool of another process does, over AT-SPI:
// EditableText.SetTextContents sent on a connection of its own to the
// accessibility bus, to the service Qt's bridge answers there, and waited
// for while this program goes on handling its events. Answers what went
// wrong, or nothing.
QString SetOverAtSpi(QLineEdit* edit, const QString& text) {
    static const QDBusConnection tool = [] {
        const QDBusReply<QString> address =
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        return QDBusConnection::connectToBus(address.isValid() ? address.value() : QString(),
                                             QStringLiteral("big-input-tool"));
    }();
    // The bridge's own connection, as Qt names it, made once the bridge
    // has asked the session bus where the accessibility bus is.
    QElapsedTimer clock;
    clock.start();
    QString bridge;
    while ((bridge = QDBusConnection(QStringLiteral("a11y")).baseService()).isEmpty() &&
           clock.elapsed() < 10'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!tool.isConnected() || bridge.isEmpty()) return QStringLiteral("no accessibility bus");
    QDBusMessage call = QDBusMessage::createMethodCall(
        bridge,
        QStringLiteral("/org/a11y/atspi/accessible/") +
            QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(edit))),
        QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("SetTextContents"));
    call << text;
    const QDBusPendingCall pending = tool.asyncCall(call, 120'000);
    while (!pending.isFinished()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (pending.isError()) return pending.error().message();
    return edit->text().size() == text.size() ? QString()
                                              : QStringLiteral("the text did not arrive");
}

Figures Measure(QLineEdit* edit, std::size_t characters, int runs, Route route) {
    const QString text = QString(qsizetype(characters) - 1, u'x') + u'9';
    std::vector<double> shown, keys, clickToBox;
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
        } else if (route == Route::Accessibility) {
            QAccessible::queryAccessibleInterface(edit)->setText(QAccessible::Value, text);
        } else if (QString wrong = SetOverAtSpi(edit, text); !wrong.isEmpty()) {
            return {0, 0, 0, 0, PeakKiB(), std::move(wrong)};
        }
        edit->repaint();
        shown.push_back(clock.nsecsElapsed() / 1e6);

        // Nothing done for ten seconds, the caret blinking in the field:
        // after the first run's text only, the time the others save.
        if (!edit->hasFocus() || !edit->window()->isActiveWindow()) {
            std::printf("  (the caret is not in the field: the window is not active)\n");
        }
        if (run == 0) {
            const double before = CpuSeconds();
            Spin(10'000);
            idle = (CpuSeconds() - before) / 10.0 * 100.0;
        }

        // One character typed at the end, and drawn.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(edit, &end);
        edit->repaint();
        clock.restart();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &key);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &release);
        edit->repaint();
        keys.push_back(clock.nsecsElapsed() / 1e6);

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
    return {Median(shown), idle, Median(keys), Median(clickToBox), PeakKiB(), {}};
}

}  // namespace

int main(int argc, char* argv[]) {
    // The accessibility bridge on, as for a screen reader's user, whose
    // tools are told of every change of the text.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    forms::Platform platform(argc, argv);
    forms::Application->CreateForm(Form1);
    Form1->Show();
    QWidget* window = forms::qt::WidgetOf(Form1->Native());
    WaitUntilExposed(window);
    window->activateWindow();
    auto* edit = static_cast<QLineEdit*>(forms::qt::WidgetOf(Form1->Edit1->Native()));
    std::printf("at start: peak resident memory %ld KiB\n", PeakKiB());
    std::printf(
        "goals: drawn within 1000 ms, idle below 2 %% of a core over 10 s, a key at the end within "
        "100 ms, the error box within 500 ms, peak below 300 MB = 307200 KiB (the peak is "
        "the process's so far)\n");
    int missed = 0;

    struct Case {
        std::size_t characters;
        int runs;
    } const cases[] = {{200'000, 5}, {1'000'000, 3}, {10'000'000, 3}};
    for (const Case& c : cases) {
        for (const Route route : kRoutes) {
            const Figures f = Measure(edit, c.characters, c.runs, route);
            std::printf("%zu characters %s, medians of %d:\n", c.characters, Named(route), c.runs);
            if (!f.notMeasured.isEmpty()) {
                // Every goal of the row counted as missed.
                std::printf("  not measured: %s: 5 goals MISSED\n", qPrintable(f.notMeasured));
                missed += 5;
                continue;
            }
            const bool met[] = {f.shown <= 1000, f.idleCpu < 2, f.key <= 100, f.clickToBox <= 500,
                                f.peakKiB < 307200};
            for (const bool m : met) missed += m ? 0 : 1;
            std::printf("  to drawn                     %8.1f ms           %s\n", f.shown,
                        Verdict(met[0]));
            std::printf("  idle, the caret in the field %8.1f %% of a core  %s\n", f.idleCpu,
                        Verdict(met[1]));
            std::printf("  a key at the end, drawn      %8.1f ms           %s\n", f.key,
                        Verdict(met[2]));
            std::printf("  click to error box on screen %8.1f ms           %s\n", f.clickToBox,
                        Verdict(met[3]));
            std::printf("  peak resident memory         %8ld KiB          %s\n", f.peakKiB,
                        Verdict(met[4]));
            std::printf("  the field holds %zu characters\n", Form1->Edit1->Text().size());
        }
    }
    std::printf("%d of %d goals missed\n", missed, int(5 * std::size(cases) * std::size(kRoutes)));
    delete Form1;
    return 0;
}
