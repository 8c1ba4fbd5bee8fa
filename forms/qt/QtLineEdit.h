// The edit field on Qt: a QLineEdit that selects its text when reached by
// the keyboard, and that stays light however long its text grows.
#pragma once

#include <QLineEdit>

#include "native/Native.h"

namespace forms::qt {

// QLineEdit lays out and shapes its whole text, on every change and every
// blink of the caret: ten million characters take seconds, near a gigabyte,
// and a core for as long as the caret is in the field. So a text longer
// than kLongText is kept here whole, and the field shows and edits the part
// of it around the caret (kShown characters), moving that part when the
// caret reaches its ends. What the field holds is always the whole text:
// select-all, copy, cut, paste and typing over a selection all act on it.
class LineEdit : public QLineEdit {
public:
    static constexpr qsizetype kLongText = 100'000;
    static constexpr qsizetype kShown = 4'000;

    LineEdit(QWidget* parent, native::ControlEvents& events);

    QString WholeText() const;
    void SetWholeText(const QString& text);
    void SelectWhole();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Replaces the selection (all of the text, where all is selected) by
    // `text`, and puts the caret after it.
    void Insert(const QString& text);
    void Paste(bool fromSelection = false);
    void CopyWhole(bool cut);
    // Shows the part of the whole text around `position` (in the whole
    // text), with the caret there.
    void ShowAround(qsizetype position);
    // Takes what was edited in the field into the whole text.
    void TakeEdits();
    // Where the caret is in the whole text.
    qsizetype WholePosition() const { return (showsPart_ ? shownFrom_ : 0) + cursorPosition(); }

    native::ControlEvents& events_;
    bool showsPart_ = false;
    QString whole_;               // while it shows a part
    qsizetype shownFrom_ = 0;     // where the part starts in the whole text
    qsizetype shownLength_ = 0;   // and how long it was when last shown or taken
    bool wholeSelected_ = false;  // all of the whole text is selected
    bool showing_ = false;        // the field's text is being set from here
};

}  // namespace forms::qt
