// Where a window stands on its screen: one rule for the form on every
// backend, and for a box a backend places itself.
#pragma once

#include "native/Native.h"

namespace forms {

// The place for a frame wanted at `wanted`'s top left: there, where the
// whole frame fits the area; otherwise moved the least that makes it fit;
// a frame larger than the area keeps its top left on the area.
native::Point PlaceOnScreen(const native::Rect& wanted, const native::Rect& area);

// The density to lay a window out for next, whose client area is `client`
// and frame `frame` when laid out for `pixelsPerInch`: 0 where the frame
// fits the area (or nothing smaller could), else a lower one, as much lower
// as the client area must shrink for the frame to fit (its border stays).
int DensityToFit(int pixelsPerInch, const native::Size& client, const native::Rect& frame,
                 const native::Rect& area);

// No form is laid out for a lower density than this: its text would be
// too small to read anywhere.
inline constexpr int kLeastDensity = 24;

}  // namespace forms
