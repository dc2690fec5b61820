/*
 * Paints a combo field: a one-pixel frame, a down-arrow glyph in a square at the right edge, and
 * the text to the left of it. A text drawer is taken from the thread pool in the constructor and
 * deleted in the destructor.
 */
#include "gui/drawer/combo/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::combo::win {

Thin::Thin() : text_(thread::take<text::win::Basic>()) {
    reset();
}

Thin::~Thin() {
    delete text_;
}

IFontSetting* Thin::getTextStyle(int32_t style) const {
    // Only style 1 is accepted; any other number gives null.
    return style >= 1 && style <= 1 ? text_->getStyle(style) : nullptr;
}

void Thin::reset() {
    colors_[kGlyphColor] = plat::rgb(0, 0, 0);
    colors_[kLineColor] = plat::rgb(120, 120, 120);
    value_ = 0;
    // reset runs from the constructor; when text_ is null only the colours and the value are
    // reset.
    if (!text_) return;
    text_->reset();
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const char16_t* text, bool enabled) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    (void)enabled;
    fillBox(dc, left, top, w, 1, colors_[kLineColor]);
    fillBox(dc, left, bottom - 1, w, 1, colors_[kLineColor]);
    fillBox(dc, left, top + 1, 1, h - 2, colors_[kLineColor]);
    fillBox(dc, right - 1, top + 1, 1, h - 2, colors_[kLineColor]);
    // The glyph square is as wide as the field is high. For example, a field 100 wide and 20 high
    // puts the arrow in the last 20 pixels, and the text spans left+4 to right-20.
    button::win::Glyphs::paint(dc, right - h, top, right, bottom, u"#Down", colors_[kGlyphColor]);
    if (text) text_->paint(dc, left + 4, top, right - h, bottom, text, 1);
}

} // namespace s::gui::drawer::combo::win
