/*
 * Paints a one-pixel frame whose top and bottom corner pairs are each square (style 0), round (1)
 * or stepped (2), and builds a matching window region. The round and stepped looks come from
 * painting extra border-coloured runs inside the frame near each corner. Each run is mirrored from
 * left to right, and onto the bottom edge for the bottom style. The background is filled only once
 * setSlotColor has set kBackground; reset turns the fill off again.
 */
#include "gui/drawer/window/win/Thin.h"

#include "gui/drawer/Pixels.h"

namespace s::gui::drawer::window::win {

namespace gdi = plat::gdi;

void Thin::reset() {
    colors_[kBackground] = plat::rgb(255, 255, 255);
    colors_[kBorder] = plat::rgb(120, 120, 120);
    topStyle_ = bottomStyle_ = 0;
    noFill_ = true;
}

void Thin::setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) {
    Colored::setSlotColor(slot, r, g, b);
    // Only a background colour set through this override turns filling on; other slots leave
    // noFill_ alone.
    if (slot == kBackground) noFill_ = false;
}

namespace {

// One corner's pixels, as runs (x, y, width) measured from the top-left corner; the other
// corners mirror them.
struct Run {
    int32_t x, y, w;
};
// Round corners add one two-pixel run on the second row; stepped corners add five runs narrowing
// from 5 pixels to 1.
constexpr Run kRoundRuns[] = {{0, 1, 2}};
constexpr Run kStairRuns[] = {{0, 1, 5}, {0, 2, 3}, {0, 3, 2}, {0, 4, 2}, {0, 5, 1}};

template <size_t N>
void corners(gdi::Hdc dc, int32_t left, int32_t top, int32_t w, int32_t h, bool bottomEdge,
             const Run (&runs)[N], uint32_t color) {
    for (const Run& r : runs) {
        // For the bottom edge the row counts up from the last row: with h 20, run row 1 lands on
        // row 18.
        int32_t y = bottomEdge ? h - 1 - r.y : r.y;
        fillBox(dc, left + r.x, top + y, r.w, 1, color);
        // The right-hand copy ends at the right edge: with w 50, a run at x 0 of width 5 covers x
        // 45 to 49.
        fillBox(dc, left + w - r.x - r.w, top + y, r.w, 1, color);
    }
}

void edgeCorners(gdi::Hdc dc, int32_t left, int32_t top, int32_t w, int32_t h, bool bottomEdge, int32_t style,
                 uint32_t color) {
    // Corner styles other than 1 and 2 add nothing to the plain frame.
    if (style == 1) corners(dc, left, top, w, h, bottomEdge, kRoundRuns, color);
    if (style == 2) corners(dc, left, top, w, h, bottomEdge, kStairRuns, color);
}

} // namespace

void Thin::paint(gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    if (!noFill_) fillBox(dc, left, top, w, h, colors_[kBackground]);
    fillBox(dc, left, top, w, 1, colors_[kBorder]);
    fillBox(dc, left + w - 1, top, 1, h, colors_[kBorder]);
    fillBox(dc, left, top + h - 1, w, 1, colors_[kBorder]);
    // The left edge stops one row short because the bottom line already covers that pixel.
    fillBox(dc, left, top, 1, h - 1, colors_[kBorder]);
    edgeCorners(dc, left, top, w, h, false, topStyle_, colors_[kBorder]);
    edgeCorners(dc, left, top, w, h, true, bottomStyle_, colors_[kBorder]);
}

gdi::Hrgn Thin::createRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The region runs one pixel past right and bottom.
    if (topStyle_ == 0 && bottomStyle_ == 0) return gdi::createRectRgn(left, top, right + 1, bottom + 1);
    // When both edges are rounded, the top style alone sets the ellipse size.
    int32_t rounded = topStyle_ != 0 ? topStyle_ : bottomStyle_;
    // Style 1 gives a 5-pixel ellipse; any other nonzero style gives 11.
    int32_t ellipse = rounded == 1 ? 5 : 11;
    gdi::Hrgn rgn = gdi::createRoundRectRgn(left, top, right + 1, bottom + 1, ellipse, ellipse);
    if (topStyle_ != 0 && bottomStyle_ != 0) return rgn;
    // Square off the corners of the edge that is not rounded.
    int32_t rows = rounded == 1 ? 4 : 6;
    // A band of 4 rows (style 1) or 6 rows (otherwise) along the unrounded edge is merged in,
    // restoring its square corners; the band region is deleted once merged.
    gdi::Hrgn square = topStyle_ == 0 ? gdi::createRectRgn(left, top, right + 1, top + rows)
                                      : gdi::createRectRgn(left, bottom + 1 - rows, right + 1, bottom + 1);
    gdi::combineRgn(rgn, rgn, square, gdi::RGN_OR);
    gdi::deleteRegion(square);
    return rgn;
}

} // namespace s::gui::drawer::window::win
