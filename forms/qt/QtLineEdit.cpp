#include "qt/QtLineEdit.h"

#include <QFocusEvent>
#include <limits>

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

}  // namespace

LineEdit::LineEdit(QWidget* parent, native::ControlEvents& events)
    : QLineEdit(parent), events_(events) {
    // Without a length limit: QLineEdit's own stops at 32,767.
    setMaxLength(std::numeric_limits<int>::max());
    setFocusPolicy(Qt::StrongFocus);
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    events_.FocusEntered(CauseOf(event->reason()));
}

}  // namespace forms::qt
