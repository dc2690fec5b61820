/*
 * Paints a picture into a control: an optional one-pixel frame, a background fill once a
 * background colour has been set, and then the picture. placement decides where the picture goes
 * and what size it is drawn at.
 */
#include "gui/drawer/image/win/Basic.h"

#include <algorithm>

#include "gui/drawer/Pixels.h"
#include "image/win/BufferedImage.h"

namespace s::gui::drawer::image::win {

void Basic::reset() {
    colors_[kFrameColor] = plat::rgb(120, 120, 120);
    colors_[kBackground] = plat::rgb(255, 255, 255);
    // The background slot is written directly rather than through setSlotColor, so noFill_ stays
    // true until a caller sets the background.
    noFill_ = true;
}

void Basic::setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) {
    Colored::setSlotColor(slot, r, g, b);
    // Every slot change goes to the base class; only the background slot turns filling on.
    if (slot == kBackground) noFill_ = false;
}

plat::Rect Basic::placement(const plat::Rect& area, int32_t w, int32_t h) {
    int64_t aw = area.right - area.left, ah = area.bottom - area.top;
    // An empty picture or an empty area gives a zero-size rect at the area's top-left.
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0) return plat::Rect{area.left, area.top, area.left, area.top};
    int64_t dw = w, dh = h;
    if (dw > aw || dh > ah) {
        // The side that overflows most sets the scale; the other follows, rounded down.
        if (dw * ah > dh * aw) {
            dh = std::max<int64_t>(1, dh * aw / dw);
            dw = aw;
        } else {
            dw = std::max<int64_t>(1, dw * ah / dh);
            dh = ah;
        }
    }
    int32_t x = area.left + int32_t((aw - dw) / 2), y = area.top + int32_t((ah - dh) / 2);
    return plat::Rect{x, y, x + int32_t(dw), y + int32_t(dh)};
}

void Basic::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  s::image::win::BufferedImage* picture, bool framed) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    plat::Rect inner{left, top, right, bottom};
    if (framed) {
        fillBox(dc, left, top, w, 1, colors_[kFrameColor]);
        fillBox(dc, left, bottom - 1, w, 1, colors_[kFrameColor]);
        fillBox(dc, left, top + 1, 1, h - 2, colors_[kFrameColor]);
        fillBox(dc, right - 1, top + 1, 1, h - 2, colors_[kFrameColor]);
        inner = plat::Rect{left + 1, top + 1, right - 1, bottom - 1};
    }
    // A frame around a rect two pixels or less on a side leaves no inside, so nothing more is
    // drawn.
    if (inner.left >= inner.right || inner.top >= inner.bottom) return;
    if (!noFill_)
        fillBox(dc, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, colors_[kBackground]);
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    plat::Rect at = placement(inner, picture->width(), picture->height());
    int32_t pw = at.right - at.left, ph = at.bottom - at.top;
    // scaled is true only when placement shrank the picture below its own size.
    bool scaled = pw != picture->width() || ph != picture->height();
    picture->drawTo(dc, at.left, at.top, pw, ph, scaled);
}

} // namespace s::gui::drawer::image::win
