#include "shared/Placement.h"

namespace forms {

namespace {

// One axis: the start moved back by what the end overhangs, then forward to
// the area's start, which wins where the frame is larger.
int Fitted(int start, int size, int areaStart, int areaSize) {
    if (start + size > areaStart + areaSize) start = areaStart + areaSize - size;
    return start < areaStart ? areaStart : start;
}

}  // namespace

native::Point PlaceOnScreen(const native::Rect& wanted, const native::Rect& area) {
    return {Fitted(wanted.left, wanted.width, area.left, area.width),
            Fitted(wanted.top, wanted.height, area.top, area.height)};
}

}  // namespace forms
