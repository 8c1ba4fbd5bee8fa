// The edit field on Qt: Qt's own QLineEdit, whatever the length of its text,
// that selects its text when reached by the keyboard.
#pragma once

#include <QLineEdit>

#include "native/Native.h"

namespace forms::qt {

// Every way text reaches a field (keys, the menu, the mouse, drops, input
// methods, undo, the accessibility interface) acts on its whole text only
// if one model holds it all: here that model is QLineEdit's own. A field
// that showed and edited a part of a long text had to mirror every one of
// those routes and lost text on those it missed; a long text costs time
// instead (see bench/app/BigInputBench.cpp).
class LineEdit : public QLineEdit {
public:
    LineEdit(QWidget* parent, native::ControlEvents& events);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    native::ControlEvents& events_;
};

}  // namespace forms::qt
