/*
 * Paints list rows and table cells in the desktop's system colours. One pooled text drawer is used
 * for all text; it is taken in the constructor and deleted in the destructor. Cells go through the
 * shared paintCell, with this drawer as the colour source.
 */
#include "gui/drawer/listbox/win/Basic.h"

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/listbox/win/Cells.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::listbox::win {

namespace gdi = plat::gdi;

Basic::Basic() : text_(thread::take<text::win::Basic>()) {
    reset();
}

Basic::~Basic() {
    delete text_;
}

void Basic::paintCell(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const char16_t* text, bool selected, bool marked) {
    // Passing *this means cells use this drawer's colour getters and its text drawer.
    listbox::win::paintCell(*this, *text_, dc, left, top, right, bottom, text, selected, marked);
}

bool Basic::measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) {
    // Measures with style 1, the same style that paint and paintCell draw with.
    return text_->measure(dc, text, 1, out);
}

IFontSetting* Basic::getTextStyle(int32_t style) const {
    return style == 1 ? text_->getStyle(style) : nullptr;
}

void Basic::reset() {
    // System colours are read again at each reset, so a later reset picks up the current ones. The
    // difference colour is fixed.
    colors_[kBackColor] = gdi::getSysColor(gdi::COLOR_WINDOW);
    colors_[kTextColor] = gdi::getSysColor(gdi::COLOR_WINDOWTEXT);
    colors_[kSelectionColor] = gdi::getSysColor(gdi::COLOR_HIGHLIGHT);
    colors_[kSelectionTextColor] = gdi::getSysColor(gdi::COLOR_HIGHLIGHTTEXT);
    colors_[kFrameColor] = gdi::getSysColor(gdi::COLOR_BTNSHADOW);
    colors_[kDifferenceColor] = plat::rgb(255, 236, 179);
    // With a null text drawer, only the colours are reset.
    if (text_) text_->reset();
}

void Basic::paint(gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const char16_t* row,
                  bool selected) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    fillBox(dc, left, top, w, h, selected ? colors_[kSelectionColor] : colors_[kBackColor]);
    if (selected) {
        fillBox(dc, left, top, w, 1, colors_[kFrameColor]);
        fillBox(dc, left, bottom - 1, w, 1, colors_[kFrameColor]);
        fillBox(dc, left, top + 1, 1, h - 2, colors_[kFrameColor]);
        fillBox(dc, right - 1, top + 1, 1, h - 2, colors_[kFrameColor]);
    }
    // A null or empty row stops after the fill and the frame.
    if (!row || !*row) return;
    IFontSetting* s = text_->getStyle(1);
    uint32_t c = selected ? colors_[kSelectionTextColor] : colors_[kTextColor];
    // The text colour is written into style 1 on every paint, replacing whatever colour the style
    // held before.
    s->setTextColor(plat::redOf(c), plat::greenOf(c), plat::blueOf(c));
    text_->paint(dc, left + 2, top, right - 2, bottom, row, 1);
}

} // namespace s::gui::drawer::listbox::win
