// The program's window on a Wayland compositor, run as the program runs:
// started, computed, its error box answered, maximised by request, closed.
// Prints what failed; exits 0 only when the window closed the program as
// the main window's close does, and nothing failed.
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "ErrorBoxWatcher.h"
#include "Unit1.h"
#include "qt/QtNative.h"

namespace {

int failed = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failed;
}

QWidget* WidgetOf(const forms::TControl* control) {
    return forms::qt::WidgetOf(control->Native());
}

void Script() {
    QWidget* window = forms::qt::WidgetOf(Form1->Native());
    Check(QTest::qWaitForWindowExposed(window), "the window is shown");

    Form1->Edit1->SetText("7");
    Form1->Edit2->SetText("9");
    QTest::mouseClick(WidgetOf(Form1->Button1), Qt::LeftButton);
    Check(Form1->Edit3->Text() == "35" && Form1->Edit4->Text() == "9", "7 and 9 give 35 and 9");

    Form1->Edit1->SetText("x");
    const SeenErrorBox box =
        TakeErrorBox([] { QTest::mouseClick(WidgetOf(Form1->Button1), Qt::LeftButton); });
    Check(box.shown && box.text == "'\u2068x\u2069' is not a valid integer value.",
          "a bad number shows the error box, and OK closes it");

    // Qt draws the title bar here, too narrow for the caption: the title it
    // draws is elided, the caption, and the name screen readers give the
    // window, stay whole.
    const QString caption = QStringLiteral("Передача по ссылке и значению");
    const auto elided = [&] {
        const QString title = window->windowHandle()->title();
        return title.endsWith(u'\u2026') && caption.startsWith(title.chopped(1));
    };
    Check(QString::fromStdString(Form1->Caption()) == caption, "the caption stays whole");
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
    Check(accessible != nullptr && accessible->text(QAccessible::Name) == caption,
          "screen readers name the window by its whole caption");
    Check(elided(), "the title bar's title is the caption elided");

    // Maximised, as the title bar's button asks: the window lives on, and
    // every control keeps its place and size.
    QList<QRect> before;
    for (QWidget* child : window->findChildren<QWidget*>()) before << child->geometry();
    const QSize size = window->size();
    window->showMaximized();
    // New frames, as a blinking caret draws them, in the maximised state.
    for (int frame = 0; frame < 5; ++frame) {
        QTest::qWait(300);
        window->update();
        WidgetOf(Form1->Edit1)->update();
    }
    QList<QRect> after;
    for (QWidget* child : window->findChildren<QWidget*>()) after << child->geometry();
    Check(window->isVisible(), "maximised, the window is still there");
    Check(window->size().width() >= size.width() && window->size().height() >= size.height(),
          "and no smaller");
    Check(after == before, "every control keeps its place and size");
    Check(window->windowHandle()->title() == caption,
          "and its wide title bar shows the whole caption");
    window->showNormal();
    QTest::qWait(300);
    Check(elided(), "back to its size, the caption elided again");

    Check(QGuiApplication::desktopFileName() == "io.github.refval.RefVal",
          "the application ID is the desktop entry's");
    window->close();
}

}  // namespace

int main(int argc, char* argv[]) {
    forms::Platform platform(argc, argv);
    forms::Application->CreateForm(Form1);
    QTimer::singleShot(0, Script);
    forms::Application->Run();
    std::printf("the program ended; %d failed\n", failed);
    return failed == 0 ? 0 : 1;
}
