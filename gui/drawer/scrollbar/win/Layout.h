#pragma once
// Where the parts of a scroll bar lie, for one bar rectangle, range, page and position.
//
// The arrows are squares of the bar's thickness at both ends (before a resize grip at the
// end, when there is one). Between them lies the track; the thumb's length is the page's
// share of it, at least 11 pixels, and its offset the position's share of the rest. When
// the page covers the range there is neither thumb nor track; when the track is too short
// for the smallest thumb there is no thumb and the whole track pages.
#include <cstdint>

#include "platform/gdi/Types.h"

namespace s::gui::drawer::scrollbar::win {

struct Layout {
    static constexpr int32_t kMinThumb = 11;

    plat::Rect grip, firstArrow, trackBefore, thumb, trackAfter, secondArrow;
    int32_t thickness = 0;
    int32_t trackLength = 0; // between the arrows
    int32_t thumbLength = 0; // 0: no thumb
    int32_t thumbOffset = 0; // from the track's start

    static Layout of(const plat::Rect& bar, bool horizontal, int32_t range, int32_t page, int32_t position,
                     bool hasGrip);
    bool hasThumb() const { return thumbLength > 0; }
};

// Rounds to the nearest integer, halves away from zero.
int32_t roundHalfAway(double v);

} // namespace s::gui::drawer::scrollbar::win
