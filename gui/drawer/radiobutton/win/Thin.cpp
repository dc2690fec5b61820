/*
 * Draws a radio button as a square of at most 13 pixels at the box's left edge, centred
 * vertically, with clipped corners. A checked button adds a square dot. When disabled, both frame
 * and dot use the disabled colour.
 */
#include "gui/drawer/radiobutton/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::radiobutton::win {

void Thin::reset() {
    colors_[kFrameColor] = plat::rgb(120, 120, 120);
    colors_[kDotColor] = plat::rgb(53, 185, 56);
    colors_[kDisabledColor] = plat::rgb(120, 120, 120);
    flags_[0] = 0;
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool checked,
                 bool enabled) {
    if (left >= right || top >= bottom) return;
    // For a box 20 pixels high, side is 13 and y is top + 3; the dot is then a 7-pixel square
    // inset 3.
    int32_t side = std::min(bottom - top, 13);
    int32_t y = top + (bottom - top - side) / 2;
    uint32_t frame = enabled ? colors_[kFrameColor] : colors_[kDisabledColor];
    uint32_t dot = enabled ? colors_[kDotColor] : colors_[kDisabledColor];
    fillBox(dc, left + 2, y, side - 4, 1, frame);
    fillBox(dc, left + 2, y + side - 1, side - 4, 1, frame);
    fillBox(dc, left, y + 2, 1, side - 4, frame);
    fillBox(dc, left + side - 1, y + 2, 1, side - 4, frame);
    // These four single pixels step the corners in diagonally, since each edge above stops 2
    // pixels short of both its ends.
    fillBox(dc, left + 1, y + 1, 1, 1, frame);
    fillBox(dc, left + side - 2, y + 1, 1, 1, frame);
    fillBox(dc, left + 1, y + side - 2, 1, 1, frame);
    fillBox(dc, left + side - 2, y + side - 2, 1, 1, frame);
    if (checked) fillBox(dc, left + 3, y + 3, side - 6, side - 6, dot);
}

} // namespace s::gui::drawer::radiobutton::win
