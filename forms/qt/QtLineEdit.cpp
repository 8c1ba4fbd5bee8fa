#include "qt/QtLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <memory>

namespace forms::qt {

namespace {

native::FocusCause CauseOf(Qt::FocusReason reason) {
    switch (reason) {
        case Qt::MouseFocusReason:
            return native::FocusCause::Mouse;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return native::FocusCause::Keyboard;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            return native::FocusCause::Activation;
        default:
            return native::FocusCause::Program;
    }
}

// Not inside a surrogate pair.
qsizetype AtCharacter(const QString& text, qsizetype at) {
    at = std::clamp<qsizetype>(at, 0, text.size());
    if (at > 0 && at < text.size() && text[at].isLowSurrogate()) --at;
    return at;
}

}  // namespace

LineEdit::LineEdit(QWidget* parent, native::ControlEvents& events)
    : QLineEdit(parent), events_(events) {
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!showing_) TakeEdits();
    });
}

QString LineEdit::WholeText() const {
    return showsPart_ ? whole_ : text();
}

void LineEdit::SetWholeText(const QString& text) {
    wholeSelected_ = false;
    if (text.size() <= kLongText) {
        showsPart_ = false;
        whole_.clear();
        setText(text);
        return;
    }
    whole_ = text;
    showsPart_ = true;
    ShowAround(whole_.size());  // as setText leaves the caret: at the end
}

void LineEdit::SelectWhole() {
    selectAll();
    if (showsPart_) wholeSelected_ = true;
}

void LineEdit::ShowAround(qsizetype position) {
    shownFrom_ = AtCharacter(whole_, position - kShown / 2);
    const qsizetype end = AtCharacter(whole_, shownFrom_ + kShown);
    shownLength_ = end - shownFrom_;
    showing_ = true;
    setText(whole_.mid(shownFrom_, shownLength_));
    setCursorPosition(int(position - shownFrom_));
    showing_ = false;
}

void LineEdit::TakeEdits() {
    if (!showsPart_) return;
    whole_.replace(shownFrom_, shownLength_, text());
    shownLength_ = text().size();
    if (whole_.size() <= kLongText) {
        // Short again: the field holds it all, as any field does.
        const qsizetype position = WholePosition();
        showsPart_ = false;
        showing_ = true;
        setText(std::exchange(whole_, {}));
        setCursorPosition(int(position));
        showing_ = false;
    }
}

void LineEdit::Insert(const QString& inserted) {
    const QString whole = WholeText();
    qsizetype from = WholePosition(), to = from;
    if (wholeSelected_) {
        from = 0;
        to = whole.size();
    } else if (hasSelectedText()) {
        from = (showsPart_ ? shownFrom_ : 0) + selectionStart();
        to = from + selectedText().size();
    }
    if (!showsPart_ && whole.size() - (to - from) + inserted.size() <= kLongText) {
        insert(inserted);
        return;
    }
    wholeSelected_ = false;
    const QString result = whole.left(from) + inserted + whole.mid(to);
    if (result.size() <= kLongText) {
        showsPart_ = false;
        whole_.clear();
        showing_ = true;
        setText(result);
        showing_ = false;
        setCursorPosition(int(from + inserted.size()));
        return;
    }
    whole_ = result;
    showsPart_ = true;
    ShowAround(from + inserted.size());
}

void LineEdit::Paste(bool fromSelection) {
    const QString text = QApplication::clipboard()->text(fromSelection ? QClipboard::Selection
                                                                       : QClipboard::Clipboard);
    // A line edit takes the first line of what is pasted, as QLineEdit does.
    Insert(text.section(u'\n', 0, 0).remove(u'\r'));
}

void LineEdit::CopyWhole(bool cut) {
    QApplication::clipboard()->setText(whole_);
    if (cut) SetWholeText({});
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    events_.FocusEntered(CauseOf(event->reason()));
}

void LineEdit::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Paste) {
        Paste();
        return;
    }
    const int key = event->key();
    const bool modifierAlone = key == Qt::Key_Shift || key == Qt::Key_Control ||
                               key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr;
    if (!showsPart_ || modifierAlone) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectWhole();
        return;
    }
    if (wholeSelected_) {
        if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
            CopyWhole(event == QKeySequence::Cut);
            return;
        }
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
            SetWholeText({});
            return;
        }
        if (!event->text().isEmpty() && event->text().front().isPrint()) {
            SetWholeText({});
            QLineEdit::keyPressEvent(event);
            return;
        }
    }
    // At an end of the part shown, a move or a deletion across it goes on
    // into the rest of the text: the part moves first.
    const qsizetype at = cursorPosition();
    const bool atStart = at == 0 && shownFrom_ > 0;
    const bool atEnd = at == text().size() && shownFrom_ + shownLength_ < whole_.size();
    const bool backwards =
        event == QKeySequence::MoveToPreviousChar || event == QKeySequence::MoveToPreviousWord ||
        event == QKeySequence::SelectPreviousChar || event == QKeySequence::SelectPreviousWord ||
        event->key() == Qt::Key_Backspace;
    const bool forwards = event == QKeySequence::MoveToNextChar ||
                          event == QKeySequence::MoveToNextWord ||
                          event == QKeySequence::SelectNextChar ||
                          event == QKeySequence::SelectNextWord || event->key() == Qt::Key_Delete;
    if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfDocument ||
        event == QKeySequence::MoveToStartOfBlock) {
        if (shownFrom_ > 0) ShowAround(0);
    } else if (event == QKeySequence::MoveToEndOfLine ||
               event == QKeySequence::MoveToEndOfDocument ||
               event == QKeySequence::MoveToEndOfBlock) {
        if (shownFrom_ + shownLength_ < whole_.size()) ShowAround(whole_.size());
    } else if ((atStart && backwards) || (atEnd && forwards)) {
        ShowAround(WholePosition());
    }
    wholeSelected_ = false;
    QLineEdit::keyPressEvent(event);
}

void LineEdit::mousePressEvent(QMouseEvent* event) {
    wholeSelected_ = false;
    QLineEdit::mousePressEvent(event);
}

// The middle button pastes the X11 selection, however long.
void LineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        deselect();
        Paste(true);
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// The field's own menu, its commands taking the whole text.
void LineEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { Paste(); });
        } else if (name == QLatin1String("select-all") && showsPart_) {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { SelectWhole(); });
        } else if ((name == QLatin1String("edit-copy") || name == QLatin1String("edit-cut")) &&
                   showsPart_ && wholeSelected_) {
            action->disconnect();
            const bool cut = name == QLatin1String("edit-cut");
            connect(action, &QAction::triggered, this, [this, cut] { CopyWhole(cut); });
        }
    }
    menu->exec(event->globalPos());
}

void LineEdit::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasText() && event->source() != this) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        deselect();
        Insert(event->mimeData()->text().section(u'\n', 0, 0));
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

}  // namespace forms::qt
