// The program's field on a Wayland compositor as a user meets it: keys and
// pointer of a real seat (weston runs as a window of an X display and hands
// on what that display's keyboard and pointer do, sent here by xdotool),
// what weston then shows on its output, and the caret rectangle the field's
// window tells the compositor over the text-input protocol, at 1M, 2M and
// 10M characters (past about 1.2M a plain line edit shows and maps the
// wrong part of its text).
//
// Run under tools/with-x-server and tools/with-weston --in-x; skipped (77)
// elsewhere.
#include <unistd.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "HugeText.h"
#include "Patience.h"
#include "Row.h"
#include "Unit1.h"
#include "qt/QtNative.h"

namespace {

// What the program says to the compositor, as libwayland traces it
// (WAYLAND_DEBUG) on standard error: a thread reads that trace, keeps the
// last caret rectangle sent and passes every other line on.
class ProtocolTrace {
public:
    // Before the first connection to the compositor.
    void Start() {
        qputenv("WAYLAND_DEBUG", "client");
        int ends[2];
        if (pipe(ends) != 0) return;
        errors_ = dup(STDERR_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        // Reads until the program ends.
        std::thread([this, from = ends[0]] { Read(from); }).detach();
    }

    // The last caret rectangle sent, in the surface's coordinates.
    QRect CursorRectangle() const {
        const std::lock_guard lock(mutex_);
        return last_;
    }

private:
    void Read(int from) {
        FILE* in = fdopen(from, "r");
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t length;
        while ((length = getline(&line, &capacity, in)) > 0) {
            int x, y, w, h;
            if (const char* at = std::strstr(line, "set_cursor_rectangle(")) {
                if (std::sscanf(at, "set_cursor_rectangle(%d, %d, %d, %d)", &x, &y, &w, &h) == 4) {
                    const std::lock_guard lock(mutex_);
                    last_ = QRect(x, y, w, h);
                }
                continue;
            }
            // The trace's own lines start with their time in brackets.
            if (line[0] == '[') continue;
            if (write(errors_, line, std::size_t(length)) < 0) break;
        }
        std::free(line);
    }

    int errors_ = STDERR_FILENO;
    mutable std::mutex mutex_;
    QRect last_;
};

ProtocolTrace trace;

bool Run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kPatienceMs)) return false;
    if (out != nullptr) *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Records where the pointer last moved over a window, in its coordinates.
class PointerWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            at = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
    QPoint at{-1, -1};
};

}  // namespace

class FieldSeatTest : public QObject {
    Q_OBJECT

private:
    TForm1* form = nullptr;
    QWidget* window = nullptr;
    QLineEdit* field = nullptr;
    QString weston;   // weston's X window
    QPoint windowAt;  // the window's origin in weston's output

    QPoint OnOutput(const QPoint& inField) const {
        return windowAt + field->mapTo(window, inField);
    }

    // xdotool's command that moves the pointer to a point of the field.
    QStringList To(const QPoint& inField) const {
        const QPoint at = OnOutput(inField);
        return {"mousemove", "--window", weston, QString::number(at.x()), QString::number(at.y())};
    }

    // What the X display's keyboard and pointer do, in one xdotool run.
    static bool Seat(const QStringList& commands) { return Run("xdotool", commands); }

    // weston's output as the X display shows it.
    QImage Output() const {
        QByteArray png;
        if (!Run("import", {"-window", weston, "png:-"}, &png)) return {};
        return QImage::fromData(png, "PNG");
    }

    QImage FieldOnOutput() const { return Output().copy(QRect(OnOutput({0, 0}), field->size())); }

    // The rectangle of `edit`'s caret as its window's surface has it.
    QRect OnSurface(const QLineEdit* edit) const {
        const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QMargins frame = window->windowHandle()->frameMargins();
        return caret.translated(field->mapTo(window, QPoint()) + QPoint(frame.left(), frame.top()));
    }

    void Keep(const QImage& image, const QString& name) const {
        const QString folder = qEnvironmentVariable("REFVAL_SCREENSHOTS");
        if (!folder.isEmpty()) image.save(folder + "/" + name);
    }

private slots:
    void initTestCase() {
        QByteArray found;
        QVERIFY2(Run("xdotool", {"search", "--sync", "--class", "^Weston Compositor$"}, &found),
                 "no weston window on the X display");
        weston = QString::fromLatin1(found).split('\n').first().trimmed();
        // A caret that does not blink, so that each picture of the field
        // is the same.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        forms::Application->CreateForm(form);
        Form1 = form;
        form->Show();
        window = forms::qt::WidgetOf(form->Native());
        field = qobject_cast<QLineEdit*>(forms::qt::WidgetOf(form->Edit1->Native()));
        QVERIFY(field != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window, kPatienceMs));
        // Maximised, the window stands at a known place of the output:
        // a point in its middle is surely on it.
        const QSize before = window->size();
        window->showMaximized();
        QVERIFY(QTest::qWaitFor([&] { return window->size() != before; }, kPatienceMs));
        QTest::qWait(200);
        // Where the window stands: a point of the output moved to, seen in
        // the window's coordinates.
        PointerWatch watch;
        window->windowHandle()->installEventFilter(&watch);
        QList<QPoint> origins;
        for (const QPoint p : {QPoint(600, 500), QPoint(610, 505)}) {
            watch.at = {-1, -1};
            QVERIFY(Seat(
                {"mousemove", "--window", weston, QString::number(p.x()), QString::number(p.y())}));
            QVERIFY2(QTest::qWaitFor([&] { return watch.at != QPoint(-1, -1); }, kPatienceMs),
                     "the pointer never reached the window");
            origins.append(p - watch.at);
        }
        window->windowHandle()->removeEventFilter(&watch);
        // Two points give the same origin: the output's pixels are the
        // window's.
        QCOMPARE(origins[1], origins[0]);
        windowAt = origins[0];
    }

    void cleanupTestCase() {
        delete form;
        form = Form1 = nullptr;
    }

    // Clicked into, End, and a character typed, all from the seat: weston
    // shows the text's real end with the caret after it, and the pointer's
    // clicks, double click and drag land on the character under it, with
    // the compositor told where the caret then stands, as for a plain line
    // edit that holds the same end alone.
    void theTextsEndIsShownAndThePointerLandsOnIt_data() { AddHugeLengths(); }

    void theTextsEndIsShownAndThePointerLandsOnIt() {
        QFETCH(int, length);
        const QString whole = HugeText(length);
        QCOMPARE(whole.size(), length);
        form->Edit1->SetText(whole.toStdString());
        field->repaint();

        const int y = field->height() / 2, w = field->width();
        QVERIFY(Seat(To({w / 2, y}) + QStringList{"click", "1", "key", "End", "a"}));
        QVERIFY(QTest::qWaitFor([&] { return field->text().size() == length + 1; }, kPatienceMs));
        QVERIFY(field->hasFocus());
        QCOMPARE(field->cursorPosition(), length + 1);
        QCOMPARE(field->text().right(9), QString("WWWWWWWWa"));

        // The same end alone in a plain line edit shows the same, less the
        // focus frame and the caret (it has neither), and its caret stands
        // where the field's must.
        const int offset = SameEndFrom(length);
        QLineEdit plain(window);
        plain.hide();
        plain.setMaxLength(std::numeric_limits<int>::max());
        plain.setFont(field->font());
        plain.resize(field->size());
        plain.setText(whole.sliced(offset) + "a");
        const QImage theirs = plain.grab().toImage();
        const QRect caret = plain.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // weston draws the pointer into its output: out of the way.
        QVERIFY(Seat(To({w / 2, field->height() * 3})));
        const QRect inside = field->rect().adjusted(3, 3, -3, -3);
        QImage ours;
        QString difference = "no picture";
        (void)QTest::qWaitFor(
            [&] {
                ours = FieldOnOutput();
                difference = Difference(ours.copy(inside), theirs.copy(inside),
                                        caret.translated(-inside.topLeft()));
                return difference.isEmpty();
            },
            10'000);
        Keep(ours, QString("field-seat-%1-end.png").arg(length));
        if (!difference.isEmpty()) {
            ours.save("field-seat-end-ours.png");
            theirs.save("field-seat-end-plain.png");
            QFAIL(qPrintable("weston does not show the text's end (" + difference +
                             "): see field-seat-end-ours.png and field-seat-end-plain.png"));
        }
        // In that rectangle (within the focus frame) the caret is drawn:
        // all that differs there is one upright line, at its middle, where
        // the plain line edit's caret would stand.
        const QRect line = Differing(ours.copy(caret & inside), theirs.copy(caret & inside))
                               .translated((caret & inside).topLeft());
        QVERIFY2(!line.isEmpty(), "no caret is shown at the text's end");
        QCOMPARE(line.x(), caret.x() + 5);
        QCOMPARE(line.width(), 1);
        QVERIFY(line.height() >= QFontMetrics(field->font()).ascent());
        // The compositor is told that caret's rectangle.
        (void)QTest::qWaitFor([&] { return trace.CursorRectangle() == OnSurface(&plain); }, 5'000);
        QCOMPARE(trace.CursorRectangle(), OnSurface(&plain));

        // Each from the caret at the end: the seat's pointer on the field,
        // the same done to the plain line edit at the same point.
        const auto same = [&](const char* what, const QStringList& seat,
                              const std::function<void(QLineEdit*)>& act) {
            const Row row(what);
            QVERIFY(Seat({"key", "End"}));
            QVERIFY(QTest::qWaitFor(
                [&] { return field->cursorPosition() == length + 1 && !field->hasSelectedText(); },
                kPatienceMs));
            QTest::keyClick(&plain, Qt::Key_End);
            (void)plain.grab();
            QVERIFY(Seat(seat));
            act(&plain);
            (void)plain.grab();
            const auto landed = [&] {
                return field->cursorPosition() == offset + plain.cursorPosition() &&
                       field->selectionStart() ==
                           (plain.hasSelectedText() ? offset + plain.selectionStart() : -1) &&
                       field->selectionLength() == plain.selectionLength();
            };
            (void)QTest::qWaitFor(landed, 5'000);
            QCOMPARE(field->cursorPosition(), offset + plain.cursorPosition());
            QCOMPARE(field->selectedText(), plain.selectedText());
            if (plain.hasSelectedText())
                QCOMPARE(field->selectionStart(), offset + plain.selectionStart());
            QCOMPARE(field->text().size(), offset + plain.text().size());
            (void)QTest::qWaitFor([&] { return trace.CursorRectangle() == OnSurface(&plain); },
                                  5'000);
            QCOMPARE(trace.CursorRectangle(), OnSurface(&plain));
            // Not the start of a double or a triple click.
            QTest::qWait(QApplication::doubleClickInterval());
        };
        for (const int x : {4, w / 3, w / 2, w - 12}) {
            same(qPrintable(QString("a click %1 pixels across").arg(x)),
                 To({x, y}) + QStringList{"click", "1"}, [&](QLineEdit* e) {
                     QTest::mouseClick(e, Qt::LeftButton, {}, {x, y});
                 });
            if (QTest::currentTestFailed()) return;
        }
        same("a double click on a word",
             To({w / 2, y}) + QStringList{"click", "--repeat", "2", "1"}, [&](QLineEdit* e) {
                 QTest::mouseDClick(e, Qt::LeftButton, {}, {w / 2, y});
             });
        if (QTest::currentTestFailed()) return;
        Keep(FieldOnOutput(), QString("field-seat-%1-word.png").arg(length));
        same("a drag",
             To({4, y}) + QStringList{"mousedown", "1"} + To({w / 2, y}) +
                 QStringList{"mouseup", "1"},
             [&](QLineEdit* e) {
                 QTest::mousePress(e, Qt::LeftButton, {}, {4, y});
                 QTest::mouseMove(e, {w / 2, y});
                 QTest::mouseRelease(e, Qt::LeftButton, {}, {w / 2, y});
             });
        if (QTest::currentTestFailed()) return;
        same("a click, then Shift and a click",
             To({w - 12, y}) + QStringList{"click", "1", "keydown", "Shift_L"} + To({w / 3, y}) +
                 QStringList{"click", "1", "keyup", "Shift_L"},
             [&](QLineEdit* e) {
                 QTest::mouseClick(e, Qt::LeftButton, {}, {w - 12, y});
                 QTest::mouseClick(e, Qt::LeftButton, Qt::ShiftModifier, {w / 3, y});
             });
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("SKIPPED: no Wayland compositor inside an X display (tools/with-weston --in-x)");
        return 77;
    }
    for (const char* tool : {"xdotool", "import"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::printf("SKIPPED: %s is not installed\n", tool);
            return 77;
        }
    }
    trace.Start();
    forms::Platform platform(argc, argv);
    FieldSeatTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FieldSeatTest.moc"
