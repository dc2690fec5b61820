/*
 * Paints the thin slider. It draws a three-row groove across the middle of the box, fills the
 * groove's inner row from the left edge up to the thumb, and draws a seven-pixel-wide thumb framed
 * in the line colour. When the slider is disabled, the disabled colour replaces both the line and
 * fill colours.
 */
#include "gui/drawer/slider/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::slider::win {

void Thin::reset() {
    colors_[kLineColor] = plat::rgb(176, 176, 176);
    colors_[kFillColor] = plat::rgb(120, 120, 120);
    colors_[kDisabledColor] = plat::rgb(120, 120, 120);
    flags_[0] = 1;
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t minimum,
                 int32_t maximum, int32_t position, bool enabled) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    // A span of at least 1 keeps the division below from dividing by zero when maximum is not
    // above minimum.
    int32_t span = std::max(maximum - minimum, 1);
    // The clamped position maps onto the w - 7 pixels the thumb's left edge may take, so a thumb
    // at maximum ends exactly at right. For example, with w 107, range 0..100 and position 50,
    // thumbX is left + 50; the 64-bit product keeps wide ranges from overflowing.
    int32_t thumbX =
        left + int32_t(int64_t(std::clamp(position, minimum, maximum) - minimum) * (w - 7) / span);
    uint32_t line = enabled ? colors_[kLineColor] : colors_[kDisabledColor];
    uint32_t fill = enabled ? colors_[kFillColor] : colors_[kDisabledColor];
    // The groove's three rows sit just above the middle: for h 20 it covers rows 9 to 11 from the
    // top.
    int32_t grooveY = top + h / 2 - 1;
    fillBox(dc, left, grooveY, w, 3, line);
    fillBox(dc, left + 1, grooveY + 1, thumbX - left, 1, fill);
    fillBox(dc, thumbX, top, 7, h, line);
    fillBox(dc, thumbX + 1, top + 1, 5, h - 2, fill);
}

} // namespace s::gui::drawer::slider::win
