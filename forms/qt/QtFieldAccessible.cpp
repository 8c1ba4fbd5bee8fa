/*
 * Answers accessibility calls about a line edit by reading the widget afresh each time, so no copy
 * of its text, caret or selection can go stale. The factory function at the end makes the object;
 * callers reach the text and editing methods through the interface cast. What is read out as text
 * passes through one helper that keeps a password masked, while edits rebuild the real text and
 * set it whole. Offsets count UTF-16 units, and the end of a range is exclusive.
 */
#include "qt/QtFieldAccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QVariant>
#include <algorithm>

namespace forms::qt {

namespace {

class Field final : public QAccessibleWidget,
                    public QAccessibleTextInterface,
                    public QAccessibleEditableTextInterface {
public:
    explicit Field(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText) {
        // Lets Qt report this field as the controller of objects connected to the signal.
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result is a void pointer, so the cast must come first: each base sits at its own
        // address within the object, and a bare "this" would reach the wrong virtual table.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Edit()->isReadOnly();
        state.readOnly = Edit()->isReadOnly();
        state.selectableText = true;
        // Every echo mode but Normal counts as a password, one that echoes nothing included.
        state.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Said();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // QLineEdit's setText also drops the selection and the undo history and leaves the caret
        // at the end.
        Edit()->setText(text);
    }

    // Text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !Edit()->hasSelectedText()) return;
        *start = Edit()->selectionStart();
        // By the selected text, as Qt's own interface: the selection's end
        // can be left behind a shorter text by an input method.
        *end = *start + static_cast<int>(Edit()->selectedText().size());
    }
    int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) Edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // Qt takes a length, not an end: 2 to 5 selects 3 characters. A line edit has a single
        // selection, so adding one replaces the old.
        if (index == 0) Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit()->cursorPosition(); }
    void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Said().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Edit()->text().size()); }

    // From the caret's place, by the width of the text between it and the
    // character: only that much is measured, however long the text.
    QRect characterRect(int offset) const override {
        const QString shown = Edit()->displayText();
        // The place after the last character has no rectangle, nor has any offset when the display
        // is empty.
        if (offset < 0 || offset >= shown.size()) return {};
        const QRect caret = Edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursor = Edit()->cursorPosition();
        const QFontMetrics metrics(Edit()->font());
        const int from = std::min(offset, cursor), to = std::max(offset, cursor);
        const int between = metrics.horizontalAdvance(shown.mid(from, to - from));
        // With the caret at x 50 before character 5, and characters 3 and 4 together 15 wide,
        // character 3 starts at 35. At the caret itself the width between is 0.
        const int x = caret.x() + (offset < cursor ? -between : between);
        const QPoint topLeft = Edit()->mapToGlobal(QPoint(x, caret.y()));
        return {topLeft, QSize(metrics.horizontalAdvance(shown.at(offset)), caret.height())};
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = Edit()->mapFromGlobal(point);
        if (!Edit()->rect().contains(local)) return -1;
        return Edit()->cursorPositionAt(local);
    }
    void scrollToSubstring(int start, int end) override {
        // The order matters: the last move decides where the caret stays, here at the start of the
        // range.
        Edit()->setCursorPosition(end);
        Edit()->setCursorPosition(start);
    }
    // The whole text, one run without attributes of its own.
    QString attributes(int offset, int* start, int* end) const override {
        const int count = characterCount();
        // An offset equal to the count is valid, as the caret can stand there: in "220", 3 gives
        // the run 0 to 3, and 4 gives -1 for both ends.
        if (offset < 0 || offset > count) {
            *start = *end = -1;
        } else {
            *start = 0;
            *end = count;
        }
        return {};
    }

    // Editable text.
    void deleteText(int start, int end) override {
        // Starts from the real text, not the masked one, or a password's mask characters would be
        // written back as its content.
        Edit()->setText(Edit()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override {
        Edit()->setText(Edit()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override {
        // Equal start and end make this an insertion, and an empty text a deletion.
        Edit()->setText(Edit()->text().replace(start, end - start, text));
    }

private:
    // The text itself (the display puts spaces for line breaks); a password
    // as it is shown.
    QString Said() const {
        return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : Edit()->displayText();
    }
    // The unchecked cast holds because the constructor accepts only a QLineEdit. The widget must
    // still be alive, since object() is null after its destruction.
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(object()); }
};

}  // namespace

// Each call makes a new object that nothing here keeps or deletes, so ownership goes to the
// caller.
QAccessibleInterface* FieldAccessible(QLineEdit* field) {
    return new Field(field);
}

}  // namespace forms::qt
