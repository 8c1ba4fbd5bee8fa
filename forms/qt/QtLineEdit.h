// The edit field on Qt: Qt's own QLineEdit, whatever the length of its text,
// that selects its text when reached by the keyboard, and that draws and
// maps to the pointer only the part of its text that is on the screen.
#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "native/Native.h"

namespace forms::qt {

// Why this design. Every way text reaches a field (keys, the menu, the
// mouse, drops, input methods, undo, the accessibility interface) acts on
// its whole text only if one model holds it all: that model stays
// QLineEdit's own, so that each of those routes keeps doing exactly what
// Qt's line edit does. What QLineEdit gets wrong on a long text is its
// geometry: it lays the whole text out as one line in coordinates that run
// out past about 2^23 pixels (some 1.2M characters), so that it showed a
// part of the text far from the caret and mapped clicks to the wrong
// character; and it measured the whole text on each paint, the caret's
// blink included (a second and a half at 10M characters, a full core while
// the user did nothing).
//
// So the field keeps the line edit's model and its every event, and takes
// over only what depends on where a character stands on the screen: the
// paint, the pointer's press, move and double click, the drop's position,
// and the input method's rectangles and point queries. It works out the
// horizontal scroll as QLineEdit does, from the caret's position in the
// whole line (by the same rule and rounding, so that below QLineEdit's
// limit both show the same pixels and a point lands on the same
// character), but finds positions in the whole line from a table of
// character widths summed by blocks, and lays out only the characters on
// the screen. That scroll, as QLineEdit's, follows the caret when the field
// paints, after the input method was told where the caret stands: a paint
// that scrolls tells it again (Qt would leave the compositor with a caret
// rectangle one scroll off). Its font skips shaping (and with it kerning)
// where the script does not need it, so that a line's width is the sum of
// its characters' (a tab's reaches the next tab stop of the whole line). In
// scripts that need shaping the sum is near, not exact: the scroll may then
// stand a little off QLineEdit's, but what is drawn and where a point lands
// still come from one layout of the part shown.
//
// Its accessibility interface is QLineEdit's own, remade on public API
// (Qt's reads its scroll from its own paint): the same role, states, text,
// caret, selection and edits, with the character rectangles and the
// character at a point of what the field shows.
//
// Left to Qt, and so still costly on a huge text: each change lays out the
// whole text again, and a paste records an undo step per character. At ten
// million characters a key typed takes about half a second and the program
// peaks at about 700 MB (bench/app/BigInputBench.cpp). A field with its own
// model, undo, accessible text, input method and drag and drop would remove
// those too; it is not this one, as it would have to equal QLineEdit on
// every route before it could replace it.
class LineEdit : public QLineEdit {
    Q_OBJECT

public:
    LineEdit(QWidget* parent, native::ControlEvents& events);
    ~LineEdit() override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // What input methods ask of a point (through the meta-object, as
    // QInputMethod::queryFocusObject does): the character there.
    Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    class Widths;
    struct Visible;
    class Accessible;

    QRect TextRect() const;
    Visible Lay(double from, double to) const;
    int PositionAt(int x) const;
    QRect CaretRect(int position) const;
    QRect CharacterRect(int position) const;
    void MoveCursor(int position, bool mark);
    void RestartBlink();
    void ForgetPreedit();

    native::ControlEvents& events_;
    std::unique_ptr<Widths> widths_;
    // The left edge of the shown part in the whole line, in pixels, as
    // QLineEdit's own scroll: updated by each paint.
    double scroll_ = 0;
    bool blinkOn_ = true, dropCaret_ = false, inInputMethod_ = false;
    QBasicTimer blink_, tripleClick_;
    QPoint tripleClickAt_, pressedAt_;
    // What an input method is composing at the caret.
    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditHidesCaret_ = false;
    QList<QTextLayout::FormatRange> preeditFormats_;
};

}  // namespace forms::qt
