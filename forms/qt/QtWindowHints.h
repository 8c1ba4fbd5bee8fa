#pragma once

#include <QWidget>

#include "forms/FormLayout.h"

namespace forms {

// Makes the window's border as the style asks. For bsSingle on X11 the
// window manager is told, as Motif hints, to offer moving, minimising,
// maximising and closing but no resizing; where no such hints exist
// (Wayland) the window's size is its least.
void ApplyBorderStyle(QWidget& window, TBorderStyle style);

}  // namespace forms
