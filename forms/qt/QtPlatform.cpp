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
//  - The border as window-manager hints (QtWindowHints.cpp); a title
//    elided with "…" where Qt draws the title bar (Wayland) and would cut
//    it; the form a frame to screen readers, named by its caption; the
//    program's icon, desktop entry and Qt's own translations; one line
//    when no display opens.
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
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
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
#include "qt/QtWindowHints.h"
#include "shared/Placement.h"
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

// The box's text where it is taller than the screen: it scrolls, and takes
// the focus (its keys scroll it), shown then by a frame around it in the
// margin it keeps for it, as every control that has the focus shows it.
class ScrollingText : public QScrollArea {
public:
    static constexpr int kRing = 2;  // the margin around the text for the frame

    explicit ScrollingText(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setViewportMargins(kRing, kRing, kRing, kRing);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QScrollArea::event(event);
        if (event->type() == QEvent::Paint && hasFocus()) {
            // In the palette's highlight, which every palette (high
            // contrast ones too) sets apart from the window's face.
            QPainter painter(this);
            painter.setPen(QPen(palette().color(QPalette::Highlight), kRing));
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        }
        return handled;
    }
    void focusInEvent(QFocusEvent* event) override {
        QScrollArea::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QScrollArea::focusOutEvent(event);
        update();
    }
};

// The error box shows its text as plain text, never as markup, and hands
// Ctrl+C to the form library, which knows the whole text. It is as wide as
// its longest line, as far as its screen allows: lines wider than that are
// broken to the width the box has, and a text taller than the screen
// scrolls, so that the box with its OK button stays on the screen.
class ErrorBox : public QMessageBox {
public:
    ErrorBox(const native::Box& box, QWidget* owner)
        : QMessageBox(QMessageBox::Critical, Caption(box.caption), ToQString(box.text),
                      QMessageBox::Ok, owner),
          shown_(box.text),
          owner_(owner),
          copy_(box.copyRequested) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
        // A dialog of its owner: a title and a close button, nothing to
        // minimise or maximise (as Motif hints tell the window manager),
        // and no task-bar entry of its own.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        ElideTitleToFrame(*this);
    }

protected:
    // QMessageBox sizes itself by limits of its own when it is shown; the
    // box is then made to fit its text and its screen, and placed, before
    // it is mapped.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        FitTextAndScreen(true);
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }

    // Resized by QMessageBox's own limits again (its word wrap, a font or
    // style change): fitted again.
    void resizeEvent(QResizeEvent* event) override {
        QMessageBox::resizeEvent(event);
        if (fitted_.isValid() && event->size() != fitted_) FitTextAndScreen(false);
    }

    // A change of its layout refits it, without QMessageBox sizing it by
    // its own limits first: two sizes asked of a shown window one after
    // the other can reach the window manager in either order.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::LayoutRequest || !isVisible()) {
            return QMessageBox::event(event);
        }
        const bool handled = QDialog::event(event);
        FitTextAndScreen(false);
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        return handled;
    }

    // Where a window manager minimises a dialog whatever its hints say
    // (openbox does, with its owner), the box comes back at once, and its
    // owner with it: a modal box out of sight would leave the program
    // unusable.
    void changeEvent(QEvent* event) override {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized()) {
            QTimer::singleShot(0, this, [this] {
                if (owner_ != nullptr) owner_->window()->showNormal();
                showNormal();
                activateWindow();
            });
        }
    }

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

    // Placed only while it is not mapped yet: a window that the window
    // manager has not framed yet would be moved by its client area.
    void FitTextAndScreen(bool place) {
        // Its own changes to the box call it again: once is enough.
        if (fitting_) return;
        fitting_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{fitting_};
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (label == nullptr || grid == nullptr) return;
        // Laid out afresh each time: the text back in its place.
        if (scroll_ != nullptr) {
            scroll_->takeWidget();
            delete grid->replaceWidget(scroll_, label);
            label->show();
            delete scroll_;
            scroll_ = nullptr;
        }
        const QScreen* screen = owner_ != nullptr ? owner_->screen() : this->screen();
        if (screen == nullptr) return;
        // What the box may take: the screen's area for windows, less the
        // window manager's frame and a margin on each side.
        const QMargins frame = FrameMargins(*this);
        const QRect area = screen->availableGeometry();
        const int margin = std::min(area.width(), area.height()) / 40;
        const int widest = area.width() - 2 * margin - frame.left() - frame.right();
        const int tallest = area.height() - 2 * margin - frame.top() - frame.bottom();

        // Drawn in the window's direction, left to right, whatever script
        // the message quotes (a label that lets its text be selected lays
        // it out in the direction of its first letter, isolates or not).
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        // A screen reader reads the message as before, without the isolates
        // and the breaks made for the width: once, as the label's name, which
        // it reads with the box's title as a plain QMessageBox's (the box's
        // description would be read a second time after it).
        const QString spoken = ToQString(shown_).remove(QChar(0x2068)).remove(QChar(0x2069));
        label->setAccessibleName(spoken);
        const QFontMetrics metrics(label->font());
        const auto measure = [&metrics](std::string_view line) {
            return metrics.horizontalAdvance(ToQString(line));
        };
        // The text in these lines, and the label as wide as the longest of
        // them measures, whatever QMessageBox's own wrapping of its label
        // has become.
        const auto setLines = [&](std::string_view lines) {
            const QString text = ToQString(lines);
            int longest = 0;
            for (const QString& line : text.split(u'\n'))
                longest = std::max(longest, metrics.horizontalAdvance(line));
            label->setText(text);
            label->setMinimumWidth(longest);
            return longest;
        };
        // All but the text: the icon, the spacing and the box's margins,
        // measured beside the text as it comes, which is wider than the
        // button below.
        int longest = setLines(shown_);
        grid->activate();
        const int besideText = grid->totalMinimumSize().width() - longest;
        setLines(text::BrokenToWidth(shown_, widest - besideText, measure));
        grid->activate();
        QSize size = grid->totalMinimumSize();
        if (size.height() > tallest) {
            // Too tall: the text scrolls, narrower by the scroll bar.
            auto* scroll = scroll_ = new ScrollingText(this);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // The scroll bar, and the space some styles leave beside it.
            QStyle* style = scroll->style();
            const int bar =
                style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                   scroll->verticalScrollBar()) +
                (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, scroll)
                     ? style->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, scroll)
                     : 0);
            const int ring = 2 * ScrollingText::kRing;
            longest =
                setLines(text::BrokenToWidth(shown_, widest - besideText - bar - ring, measure));
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
            grid->removeWidget(label);
            scroll->setWidget(label);
            label->resize(longest, label->hasHeightForWidth() ? label->heightForWidth(longest)
                                                              : label->sizeHint().height());
            grid->addWidget(scroll, row, column, rows, columns);
            // Shown now: a layout counts no hidden widget.
            label->show();
            scroll->show();
            // As tall as the screen leaves beside the rest of the box.
            scroll->setFixedSize(longest + bar + ring, 0);
            grid->activate();
            const int rest = grid->totalMinimumSize().height();
            scroll->setFixedHeight(std::max(tallest - rest, metrics.height()));
            grid->activate();
            size = grid->totalMinimumSize();
        }
        // Wide enough for its title too, as QMessageBox makes it, as far as
        // the screen allows.
        const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                              .horizontalAdvance(windowTitle()) +
                          50;
        size.setWidth(std::min(std::max(size.width(), title), widest));
        fitted_ = size;
        setFixedSize(size);

        // Centred on its owner, or on the screen, moved the least that puts
        // its whole frame on the screen.
        if (!place) return;
        const QRect around =
            owner_ != nullptr && owner_->isVisible() ? owner_->frameGeometry() : area;
        const QSize outer = size.grownBy(frame);
        const QPoint wanted = around.center() - QPoint(outer.width() / 2, outer.height() / 2);
        const native::Point placed =
            PlaceOnScreen({wanted.x(), wanted.y(), outer.width(), outer.height()},
                          {area.x(), area.y(), area.width(), area.height()});
        PlaceFrame(*this, {placed.x, placed.y}, frame);
    }

    std::string shown_;
    QWidget* owner_;
    QSize fitted_;  // the size it was made to fit
    bool fitting_ = false;
    ScrollingText* scroll_ = nullptr;  // around the text, where it is taller than the screen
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
        QWidget* const parent = owner == nullptr ? nullptr : WidgetOf(*owner);
        ErrorBox dialog(box, parent);
        dialog.exec();
        // The window the box came from takes the keyboard back, as a
        // Windows message box gives it back to its owner: a window manager
        // need not focus a dialog's owner when the dialog goes (openbox now
        // and then did not, on a busy machine), which left the program with
        // no active window and the keyboard nowhere.
        QWidget* const window = parent == nullptr ? nullptr : parent->window();
        if (window != nullptr && window->isVisible() && !window->isMinimized())
            window->activateWindow();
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
