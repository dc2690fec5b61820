/*
 * Paints a level bar: the whole rect in the mark colour, then the value's share of the width in
 * the bar colour. Either layer is skipped while its colour is kNone.
 */
#include "gui/drawer/counter/win/Basic.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::counter::win {

void Basic::reset() {
    colors_[kBarColor] = kNone;
    colors_[kMarkColor] = kNone;
    flags_[0] = 1;
    third_ = -1;
}

void Basic::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t value,
                  int32_t maximum) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    if (colors_[kMarkColor] != kNone) fillBox(dc, left, top, w, h, colors_[kMarkColor]);
    // The value is clamped to 0..maximum and multiplied in 64 bits before the division, so the
    // product cannot overflow. For example, a value of 30 of 120 on a 200-pixel bar fills 50
    // pixels. A maximum of 0 or less draws no bar.
    if (colors_[kBarColor] != kNone && maximum > 0)
        fillBox(dc, left, top, int32_t(int64_t(std::clamp(value, 0, maximum)) * w / maximum), h, colors_[kBarColor]);
}

} // namespace s::gui::drawer::counter::win
