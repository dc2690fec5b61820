/*
 * Paints one tab as a frame in the line colour, with its title drawn by an owned text drawer
 * obtained through thread::take. The bottom line is left out for the selected tab. The tab's title
 * styles 1 to 3 are that drawer's styles 1 to 3.
 */
#include "gui/drawer/tabbox/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::tabbox::win {

Thin::Thin() : text_(thread::take<text::win::Basic>()) {
    reset();
}

Thin::~Thin() {
    delete text_;
}

IFontSetting* Thin::getTextStyle(int32_t style) const {
    // Only styles 1 to 3 are exposed; any other number gives null.
    return style >= 1 && style <= 3 ? text_->getStyle(style) : nullptr;
}

void Thin::reset() {
    colors_[kLineColor] = plat::rgb(255, 255, 255);
    // The constructor calls reset after text_ is set, and this guard skips the text reset if no
    // text drawer was obtained.
    if (!text_) return;
    text_->reset();
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const char16_t* title, bool selected, bool enabled) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    fillBox(dc, left, top, w, 1, colors_[kLineColor]);
    fillBox(dc, left, top + 1, 1, h - 1, colors_[kLineColor]);
    fillBox(dc, right - 1, top + 1, 1, h - 1, colors_[kLineColor]);
    if (!selected) fillBox(dc, left, bottom - 1, w, 1, colors_[kLineColor]);
    // The title is inset two pixels at each side and one at the top. Disabled takes precedence
    // over selected: a disabled selected tab uses style 3.
    if (title) text_->paint(dc, left + 2, top + 1, right - 2, bottom, title, !enabled ? 3 : selected ? 2 : 1);
}

} // namespace s::gui::drawer::tabbox::win
