// Where a window stands on its screen: one rule for the form on every
// backend, and for a box a backend places itself.
#pragma once

#include "native/Native.h"

namespace forms {

// The place for a frame wanted at `wanted`'s top left: there, where the
// whole frame fits the area; otherwise moved the least that makes it fit;
// a frame larger than the area keeps its top left on the area.
native::Point PlaceOnScreen(const native::Rect& wanted, const native::Rect& area);

}  // namespace forms
