/*
 * Paints the six grip dots at fixed offsets from the bottom-right corner of the given box. For
 * each dot it draws the white square first and the darker square over it, so the white shows only
 * as a one-pixel edge to the right and below. Boxes with no area draw nothing.
 */
#include "gui/drawer/statusbar/win/BasicResizer.h"

#include "gui/drawer/Pixels.h"

namespace s::gui::drawer::statusbar::win {

void BasicResizer::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    const plat::Point dots[] = {{w - 4, h - 12}, {w - 4, h - 8}, {w - 8, h - 8},
                                {w - 4, h - 4},  {w - 8, h - 4}, {w - 12, h - 4}};
    for (const plat::Point& p : dots) {
        fillBox(dc, left + p.x + 1, top + p.y + 1, 2, 2, plat::rgb(255, 255, 255));
        fillBox(dc, left + p.x, top + p.y, 2, 2, plat::rgb(184, 181, 161));
    }
}

} // namespace s::gui::drawer::statusbar::win
