/*
 * Paints menu items one at a time. Each item gets a background fill, then either a separator line
 * or its text, drawn by an owned text drawer. That drawer uses style 1 for plain items and style 2
 * for highlighted ones. The constructor takes the text drawer first, then runs reset to set the
 * colours, flags and both styles.
 */
#include "gui/drawer/menu/win/Basic.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::menu::win {

Basic::Basic() : text_(thread::take<text::win::Basic>()) {
    reset();
}

Basic::~Basic() {
    delete text_;
}

IFontSetting* Basic::getTextStyle(int32_t style) const {
    return style >= 1 && style <= 2 ? text_->getStyle(style) : nullptr;
}

void Basic::reset() {
    colors_[kTextColor] = plat::rgb(0, 0, 0);
    colors_[kLineColor] = plat::rgb(120, 120, 120);
    colors_[kBackColor] = plat::rgb(255, 255, 255);
    colors_[kItemTextColor] = plat::rgb(0, 0, 0);
    colors_[kItemLineColor] = plat::rgb(120, 120, 120);
    colors_[kItemMarkColor] = plat::rgb(0, 0, 0);
    flags_[0] = 1;
    flags_[1] = 0;
    // Colours and flags are set even when the pool gave no text drawer; only the style setup needs
    // it.
    if (!text_) return;
    text_->reset();
    for (int32_t i = 1; i <= 2; ++i)
        text_->getStyle(i)->setSizeCode(-2);
    uint32_t hl = plat::gdi::getSysColor(plat::gdi::COLOR_HIGHLIGHTTEXT);
    // Style 2 takes the system highlight text colour, so highlighted text reads on the
    // COLOR_HIGHLIGHT fill that paint uses.
    text_->getStyle(2)->setTextColor(plat::redOf(hl), plat::greenOf(hl), plat::blueOf(hl));
}

void Basic::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  const char16_t* item, bool highlighted, bool separator) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    fillBox(dc, left, top, w, h,
            highlighted ? plat::gdi::getSysColor(plat::gdi::COLOR_HIGHLIGHT) : colors_[kBackColor]);
    if (separator) {
        // For a box from 0,0 to 100,20 the line runs from x 2 to x 98 at y 10.
        fillBox(dc, left + 2, top + h / 2, w - 4, 1, colors_[kLineColor]);
        return;
    }
    if (item) text_->paint(dc, left + 18, top, right - 4, bottom, item, highlighted ? 2 : 1);
}

} // namespace s::gui::drawer::menu::win
