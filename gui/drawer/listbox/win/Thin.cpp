/*
 * Paints list rows and table cells in fixed colours, using a pooled text drawer taken in the
 * constructor and deleted in the destructor. Cells go through the shared paintCell with this
 * drawer as the colour source. Rows get a plain fill and their text two pixels in from each side,
 * with no frame around the selected row.
 */
#include "gui/drawer/listbox/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/listbox/win/Cells.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::listbox::win {

Thin::Thin() : text_(thread::take<text::win::Basic>()) {
    reset();
}

Thin::~Thin() {
    delete text_;
}

void Thin::paintCell(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const char16_t* text, bool selected, bool marked) {
    listbox::win::paintCell(*this, *text_, dc, left, top, right, bottom, text, selected, marked);
}

bool Thin::measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) {
    return text_->measure(dc, text, 1, out);
}

IFontSetting* Thin::getTextStyle(int32_t style) const {
    // Only style 1 is accepted; any other number gives null.
    return style >= 1 && style <= 1 ? text_->getStyle(style) : nullptr;
}

void Thin::reset() {
    // These fixed values replace anything stored through the colour slots.
    colors_[kBackColor] = plat::rgb(255, 255, 255);
    colors_[kTextColor] = plat::rgb(0, 0, 0);
    colors_[kSelectionColor] = plat::rgb(120, 120, 120);
    colors_[kSelectionTextColor] = plat::rgb(51, 51, 51);
    colors_[kFrameColor] = plat::rgb(243, 243, 243);
    colors_[kDifferenceColor] = plat::rgb(255, 236, 179);
    // With a null text drawer, only the colours are reset.
    if (!text_) return;
    text_->reset();
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const char16_t* row, bool selected) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    fillBox(dc, left, top, w, h, selected ? colors_[kSelectionColor] : colors_[kBackColor]);
    IFontSetting* s = text_->getStyle(1);
    uint32_t c = selected ? colors_[kSelectionTextColor] : colors_[kTextColor];
    // The text colour is set on style 1 before the null check, so a null row still changes the
    // style's colour.
    s->setTextColor(plat::redOf(c), plat::greenOf(c), plat::blueOf(c));
    // An empty but non-null row is still handed to the text drawer.
    if (row) text_->paint(dc, left + 2, top, right - 2, bottom, row, 1);
}

} // namespace s::gui::drawer::listbox::win
