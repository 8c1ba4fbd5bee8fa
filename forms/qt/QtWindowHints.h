#pragma once

#include <QMargins>
#include <QWidget>

#include "forms/FormLayout.h"

namespace forms {

// Makes the window's border as the style asks. For bsSingle on X11 the
// window manager is told, as Motif hints, to offer moving, minimising,
// maximising and closing but no resizing; where no such hints exist
// (Wayland) the window's size is its least.
void ApplyBorderStyle(QWidget& window, TBorderStyle style);

// What the window manager's frame adds around the window, in the window's
// own pixels: as Qt knows it once the window is framed; before, as the
// window manager tells when asked (X11's _NET_REQUEST_FRAME_EXTENTS); none
// where no one tells (Wayland, or no window manager).
QMargins FrameMargins(QWidget& window);

// Has the window's title elided with "…" where Qt draws the title bar
// itself and would cut a title too long for it at both ends (Wayland, where
// the compositor leaves title bars to the program), to the room that bar
// leaves it, again as the window's width or its caption changes. Only the
// title that bar draws (and hands the compositor) is elided: the window's
// own title, which its caption and screen readers' name for it are, stays
// whole.
void ElideTitleToFrame(QWidget& window);

// Puts the window's frame at `position`, given the frame's margins: its
// client area where the frame then has it, which a window manager takes
// as it is (openbox takes a position asked for an unframed dialog as its
// client area's, whatever gravity the window asks for).
void PlaceFrame(QWidget& window, QPoint position, const QMargins& frame);

}  // namespace forms
