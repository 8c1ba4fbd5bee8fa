#include "shared/Placement.h"

#include <algorithm>

namespace forms {

namespace {

// One axis: the start moved back by what the end overhangs, then forward to
// the area's start, which wins where the frame is larger.
int Fitted(int start, int size, int areaStart, int areaSize) {
    if (start + size > areaStart + areaSize) start = areaStart + areaSize - size;
    return start < areaStart ? areaStart : start;
}

}  // namespace

int DensityToFit(int pixelsPerInch, const native::Size& client, const native::Rect& frame,
                 const native::Rect& area) {
    if (frame.width <= area.width && frame.height <= area.height) return 0;
    if (pixelsPerInch <= kLeastDensity || client.width <= 0 || client.height <= 0) return 0;
    // The room the client area has once the border is off the area, as a
    // fraction of what it takes now; the density by the tighter of the two.
    const long long roomWidth = area.width - (frame.width - client.width);
    const long long roomHeight = area.height - (frame.height - client.height);
    if (roomWidth <= 0 || roomHeight <= 0) return 0;
    const long long byWidth = pixelsPerInch * roomWidth / client.width;
    const long long byHeight = pixelsPerInch * roomHeight / client.height;
    // A font's sizes are steps: at least one lower each time.
    const long long next =
        std::min(std::min(byWidth, byHeight), static_cast<long long>(pixelsPerInch) - 1);
    return static_cast<int>(std::max<long long>(next, kLeastDensity));
}

native::Point PlaceOnScreen(const native::Rect& wanted, const native::Rect& area) {
    return {Fitted(wanted.left, wanted.width, area.left, area.width),
            Fitted(wanted.top, wanted.height, area.top, area.height)};
}

}  // namespace forms
