// The toolkit as a whole on Qt: start-up, the event loop, the error box and
// the clipboard. Windows and controls are in QtWindow.cpp, the field in
// QtLineEdit.cpp.
//
// What Qt or this backend does itself, not asked by the library:
//  - Tab and Shift+Tab through the order the form sets; Enter and Space
//    press a focused button.
//  - The focus given back to the widget that had it when a window is
//    active again, told by the field as FocusEntered by Activation.
//  - A field without Qt's length limit: Qt's own line edit holds, shows
//    and edits the whole of any text.
//  - The border as window-manager hints (QtWindowHints.cpp); the form a
//    frame to screen readers, named by its caption; the program's icon,
//    desktop entry and Qt's own translations; one line when no display
//    opens.
// Events it never sends: WindowEvents::Deactivated and FocusArrived (Qt
// gives the focus back itself), DensityChanged (a window moved to another
// screen keeps its layout, scaled by Qt by that screen's pixel ratio), and
// FocusEntered of a button.
#include "qt/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "qt/QtNative.h"
#include "shared/Text.h"

namespace forms::qt {

namespace {

// While the toolkit starts, its messages are held back: if it cannot start
// (no display), the user gets one clear line instead of its diagnostics and
// an abort.
QStringList gStartupMessages;
std::string gProgramName;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        gStartupMessages.append(message);
        return;
    }
    // The toolkit's first word names the cause ("could not connect to
    // display :1"); what follows is what it then failed to do.
    const QString reason =
        gStartupMessages.isEmpty() ? message.section('\n', 0, 0) : gStartupMessages.front();
    std::fprintf(stderr, "%s: no display could be opened (%s)\n", gProgramName.c_str(),
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// Every picture under the resource folder MAINICON, in all its sizes.
QIcon MainIcon() {
    QIcon icon;
    const QDir folder(QStringLiteral(":/MAINICON"));
    for (const QString& file : folder.entryList(QDir::Files)) icon.addFile(folder.filePath(file));
    return icon;
}

// The error box shows its text as plain text, never as markup, and hands
// Ctrl+C to the form library, which knows the whole text.
class ErrorBox : public QMessageBox {
public:
    ErrorBox(const native::Box& box, QWidget* parent)
        : QMessageBox(QMessageBox::Critical, Caption(box.caption), ToQString(box.text),
                      QMessageBox::Ok, parent),
          copy_(box.copyRequested) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
        // A dialog of its owner: a title and a close button, nothing to
        // minimise or maximise, and no task-bar entry of its own.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // Wide enough for its longest run without a space, which it could
        // not break, as far as the screen allows.
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const QFontMetrics metrics(label->font());
            int widest = 0;
            for (const QString& run : text().split(QRegularExpression(QStringLiteral("[ \n]")))) {
                widest = std::max(widest, metrics.horizontalAdvance(run));
            }
            const QScreen* screen =
                parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
            const int room =
                screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : widest;
            label->setMinimumWidth(std::min(widest, room));
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event == QKeySequence::Copy && copy_) {
            copy_(ToStdString(button(Ok)->text()));
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    // Qt gives a window with an empty title the program's name instead; an
    // empty caption is shown as one that shows nothing.
    static QString Caption(const std::string& caption) {
        return caption.empty() ? QStringLiteral("\u200B") : ToQString(caption);
    }

    std::function<void(std::string_view)> copy_;
};

class Platform final : public native::Platform {
public:
    explicit Platform(const char* programName) : name_(programName) {
        argv_[0] = name_.data();
        gProgramName = text::FileNameOf(name_, PathSeparators());
        const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
        app_.emplace(argc_, argv_.data());
        qInstallMessageHandler(previous);
        for (const QString& message : std::exchange(gStartupMessages, {})) {
            qWarning("%s", qPrintable(message));
        }
        // Closing the main form ends the program; no other window decides.
        QApplication::setQuitOnLastWindowClosed(false);
        // The program's desktop entry, where it has one: its windows are
        // matched with its launcher, and on Wayland given its icon.
        if (QFile name(QStringLiteral(":/forms/desktop-file-name"));
            name.open(QIODevice::ReadOnly)) {
            QGuiApplication::setDesktopFileName(QString::fromUtf8(name.readAll()).trimmed());
        }
        // The toolkit's own texts (an edit's context menu, say) in the
        // desktop's language, where Qt's translations are installed.
        if (translator_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(&translator_);
        }
    }

    // What it was started as: a symbolic link's own name, not its target's.
    std::string ProgramPath() const override { return name_; }
    std::string_view PathSeparators() const override { return "/"; }

    // Linux desktops start programs in the normal state; a window manager
    // may apply its own rules afterwards.
    native::ShowState StartState() const override { return native::ShowState::Normal; }

    std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events) override {
        return qt::CreateTopLevel(events);
    }

    bool RunLoop(std::function<void()> /*ended*/) override {
        // The icon's pictures are decoded while the window system maps the
        // window, not before: the first frame does not wait for them.
        QTimer::singleShot(0, [] { QApplication::setWindowIcon(MainIcon()); });
        QApplication::exec();
        return true;
    }

    void QuitLoop() override { QCoreApplication::quit(); }

    void ReleaseMouseCapture() override {
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    }

    void ShowErrorBox(const native::Box& box, native::Window* owner) override {
        ErrorBox dialog(box, owner == nullptr ? nullptr : WidgetOf(*owner));
        dialog.exec();
    }

    void SetClipboardText(std::string_view text) override {
        QApplication::clipboard()->setText(ToQString(text));
    }

private:
    std::string name_;
    int argc_ = 1;
    std::array<char*, 2> argv_{};
    std::optional<QApplication> app_;
    QTranslator translator_;  // declared after the application: goes before it
};

}  // namespace

}  // namespace forms::qt

namespace forms::native {

std::unique_ptr<Platform> CreatePlatform(int argc, char* argv[]) {
    return std::make_unique<qt::Platform>(argc > 0 && argv[0] != nullptr ? argv[0] : "refval");
}

}  // namespace forms::native
