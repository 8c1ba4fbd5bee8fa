// What screen readers are told of a field on Qt: its text, caret and
// selection as the field holds them.
#pragma once

#include <QAccessibleInterface>
#include <QLineEdit>

namespace forms::qt {

// Qt 6.4's own interface of a line edit tells every character as a run of
// text attributes of its own, ending where it starts: Orca then reads a
// field on focus from its first character to its last but one ("22" of
// "220", nothing of "7"). This one is Qt's in all else, over the field's
// public state, and tells the whole text as one run.
QAccessibleInterface* FieldAccessible(QLineEdit* field);

}  // namespace forms::qt
