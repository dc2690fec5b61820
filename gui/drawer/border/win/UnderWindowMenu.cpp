/*
 * Draws the two-row etched line under a menu bar with the shared fill and tone helpers.
 */
#include "gui/drawer/border/win/UnderWindowMenu.h"

#include "gui/drawer/Pixels.h"

namespace s::gui::drawer::border::win {

void UnderWindowMenu::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t, int32_t kind, uint8_t r, uint8_t g, uint8_t b) {
    if (left >= right || top >= bottom) return;
    uint32_t base = plat::rgb(r, g, b);
    int32_t cut = kind == 1 ? 1 : kind == 2 ? 2 : 0;
    // Example: left 0, right 100 and kind 2 give a line from x 2 to 98, width 96.
    int32_t w = right - left - 2 * cut;
    fillBox(dc, left + cut, top, w, 1, tone(base, 0.85f));
    // A rectangle one pixel high gets only the shadow row.
    if (bottom - top > 1) fillBox(dc, left + cut, top + 1, w, 1, tone(base, 1.15f));
}

} // namespace s::gui::drawer::border::win
