#include "gui/drawer/scrollbar/win/Layout.h"

#include <algorithm>
#include <cmath>

namespace s::gui::drawer::scrollbar::win {

int32_t roundHalfAway(double v) {
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

namespace {

// A rectangle along the bar: `from` and `to` along its axis, the full thickness across.
plat::Rect along(const plat::Rect& bar, bool horizontal, int32_t from, int32_t to) {
    if (to <= from) return plat::Rect{};
    if (horizontal) return plat::Rect{bar.left + from, bar.top, bar.left + to, bar.bottom};
    return plat::Rect{bar.left, bar.top + from, bar.right, bar.top + to};
}

} // namespace

Layout Layout::of(const plat::Rect& bar, bool horizontal, int32_t range, int32_t page, int32_t position,
                  bool hasGrip) {
    Layout l;
    int32_t t = horizontal ? bar.height() : bar.width();
    int32_t length = horizontal ? bar.width() : bar.height();
    if (t <= 0 || length <= 0) return l;
    l.thickness = t;
    // 1. The grip takes a square at the end of the bar.
    if (hasGrip) {
        l.grip = along(bar, horizontal, length - t, length);
        length -= t;
    }
    // 2. The arrows.
    l.firstArrow = along(bar, horizontal, 0, std::min(t, length));
    l.secondArrow = along(bar, horizontal, std::max(length - t, 0), length);
    // 3. A page that covers the range leaves only the arrows.
    if (page >= range) return l;
    // 4. The track and the thumb's length.
    int32_t a = length - 2 * t;
    l.trackLength = std::max(a, 0);
    if (a <= 0) return l;
    int32_t c = roundHalfAway(double(page) * a / range);
    if (c < kMinThumb) c = kMinThumb;
    if (c > a) {
        // No room for the smallest thumb: the whole track pages.
        l.trackBefore = along(bar, horizontal, t, t + a);
        return l;
    }
    // 5. The thumb's offset.
    int32_t q = std::clamp(position, 0, range - page);
    int32_t offset = roundHalfAway(double(a - c) * q / (range - page));
    l.thumbLength = c;
    l.thumbOffset = offset;
    // 6. The tracks either side of the thumb.
    l.trackBefore = along(bar, horizontal, t, t + offset);
    l.thumb = along(bar, horizontal, t + offset, t + offset + c);
    l.trackAfter = along(bar, horizontal, t + offset + c, t + a);
    return l;
}

} // namespace s::gui::drawer::scrollbar::win
