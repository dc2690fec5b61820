/*
 * Paints a check box as a square frame with a check glyph inside when it is checked, in greys that
 * reset restores. When the box is disabled, the disabled colour replaces both the frame and the
 * check colour.
 */
#include "gui/drawer/checkbox/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::checkbox::win {

void Thin::reset() {
    colors_[kFrameColor] = plat::rgb(120, 120, 120);
    colors_[kCheckColor] = plat::rgb(120, 120, 120);
    colors_[kDisabledColor] = plat::rgb(120, 120, 120);
    flags_[0] = 1;
    flags_[1] = 1;
    flags_[2] = 0;
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool checked,
                 bool enabled) {
    if (left >= right || top >= bottom) return;
    // The side is the rect's height capped at 13, and the box is centred vertically. For example,
    // a height of 20 gives side 13 and y = top + 3. The box's width does not depend on right.
    int32_t side = std::min(bottom - top, 13);
    int32_t y = top + (bottom - top - side) / 2;
    uint32_t frame = enabled ? colors_[kFrameColor] : colors_[kDisabledColor];
    uint32_t check = enabled ? colors_[kCheckColor] : colors_[kDisabledColor];
    // Top and bottom strips span the full side, while the left and right strips skip one pixel at
    // each end so the corners are not painted twice.
    fillBox(dc, left, y, side, 1, frame);
    fillBox(dc, left, y + side - 1, side, 1, frame);
    fillBox(dc, left, y + 1, 1, side - 2, frame);
    fillBox(dc, left + side - 1, y + 1, 1, side - 2, frame);
    // The glyph fills the area one pixel inside the frame.
    if (checked)
        button::win::Glyphs::paint(dc, left + 1, y + 1, left + side - 1, y + side - 1, u"#Check", check);
}

} // namespace s::gui::drawer::checkbox::win
