#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "Backend.h"
#include "QtNative.h"

namespace forms {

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
    // The toolkit's last word before giving up names the cause best
    // ("could not connect to display :1").
    const QString reason =
        gStartupMessages.isEmpty() ? message.section('\n', 0, 0) : gStartupMessages.back();
    std::fprintf(stderr, "%s: no display could be opened (%s)\n", gProgramName.c_str(),
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// Without its directory, cut at the first ".", every character after the
// first in lower case.
QString TitleFromExecutable(const QString& path) {
    QString name = QFileInfo(path).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.isEmpty()) return name;
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

// Every picture under the resource folder MAINICON, in all its sizes.
QIcon MainIcon() {
    QIcon icon;
    const QDir folder(QStringLiteral(":/MAINICON"));
    for (const QString& file : folder.entryList(QDir::Files)) icon.addFile(folder.filePath(file));
    return icon;
}

// The error box. It shows the text as plain text, never as markup. A text too
// long to fit on the screen is shown shortened in its middle; copying from
// the box (Ctrl+C) always gives the whole of it.
class ErrorBox : public QMessageBox {
public:
    ErrorBox(const QString& caption, const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::Critical, caption, ShortenedForDisplay(text), QMessageBox::Ok,
                      parent),
          text_(text) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event == QKeySequence::Copy) {
            const QString rule = QStringLiteral("---------------------------\n");
            QApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text_ + u'\n' +
                                               rule + button(Ok)->text() + u'\n' + rule);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    // Up to this many characters are shown as they are; a longer text keeps
    // its beginning and its end, joined by an ellipsis.
    static constexpr qsizetype kShownWhole = 1000;
    static constexpr qsizetype kShownHead = 700;
    static constexpr qsizetype kShownTail = 200;

    static QString ShortenedForDisplay(const QString& text) {
        if (text.size() <= kShownWhole) return text;
        // Cut between characters as the user sees them, never inside one.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(kShownHead);
        if (!graphemes.isAtBoundary()) graphemes.toPreviousBoundary();
        const qsizetype headEnd = graphemes.position();
        graphemes.setPosition(text.size() - kShownTail);
        if (!graphemes.isAtBoundary()) graphemes.toNextBoundary();
        const qsizetype tailStart = graphemes.position();
        return text.left(headEnd) + QStringLiteral(" \u2026 ") + text.mid(tailStart);
    }

    QString text_;
};

}  // namespace

struct Platform::Native {
    explicit Native(const char* programName) : name(programName) {
        argv[0] = name.data();
        gProgramName = QFileInfo(QString::fromLocal8Bit(programName)).fileName().toStdString();
        const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
        app.emplace(argc, argv.data());
        qInstallMessageHandler(previous);
        for (const QString& message : std::exchange(gStartupMessages, {})) {
            qWarning("%s", qPrintable(message));
        }
    }

    std::string name;
    int argc = 1;
    std::array<char*, 2> argv{};
    std::optional<QApplication> app;
};

Platform::Platform(int argc, char* argv[])
    : native_(std::make_unique<Native>(argc > 0 && argv[0] != nullptr ? argv[0] : "refval")) {
    Application = new TApplication();
}

Platform::~Platform() {
    delete Application;
    Application = nullptr;
}

TApplication::TApplication() : TComponent(nullptr) {
    title_ = ToStdString(TitleFromExecutable(QCoreApplication::applicationFilePath()));
    // Closing the main form ends the program; no other window decides that.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    // The forms are destroyed before the toolkit goes.
    DestroyComponents();
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    // The icon's pictures are decoded while the window system maps the
    // window, not before: the first frame does not wait for them.
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(MainIcon()); });
    QApplication::exec();
}

void TApplication::Terminate() {
    QCoreApplication::quit();
}

namespace backend {

void ReleaseMouseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void ShowErrorBox(const std::string& Caption, const std::string& Text) {
    QWidget* parent = nullptr;
    if (Application != nullptr && Application->MainForm() != nullptr) {
        parent = Application->MainForm()->native().window;
    }
    ErrorBox box(ToQString(Caption), ToQString(Text), parent);
    box.exec();
}

}  // namespace backend

}  // namespace forms
