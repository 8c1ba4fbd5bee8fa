// The Qt backend: the native operations of the form library on Qt Widgets.
// Its tests and tools reach the widgets through WidgetOf.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "native/Native.h"

namespace forms::qt {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

// The widget behind a native window or control of this backend.
QWidget* WidgetOf(const native::Window& window);
QWidget* WidgetOf(const native::Control& control);

}  // namespace forms::qt
