/*
 * Paints one list-header cell: a fill, a bottom line and a right-edge separator, then the title
 * vertically centred above the bottom line. The text drawer is taken from the pool in the
 * constructor and deleted in the destructor. measure and paint both use its style 1.
 */
#include "gui/drawer/listheader/win/Thin.h"

#include <algorithm>

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::listheader::win {

Thin::Thin() : text_(thread::take<text::win::Basic>()) {
    reset();
}

Thin::~Thin() {
    delete text_;
}

bool Thin::measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) {
    return text_->measure(dc, text, 1, out);
}

IFontSetting* Thin::getTextStyle(int32_t style) const {
    return style >= 1 && style <= 1 ? text_->getStyle(style) : nullptr;
}

void Thin::reset() {
    colors_[kLineColor] = plat::rgb(120, 120, 120);
    colors_[kFillColor] = plat::rgb(51, 51, 51);
    flags_[0] = 1;
    second_ = 0;
    // reset also restores the flag, the second value and the size, not just the colours.
    size_ = 22;
    if (!text_) return;
    text_->reset();
}

void Thin::paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const char16_t* title) {
    if (left >= right || top >= bottom) return;
    int32_t w = right - left, h = bottom - top;
    fillBox(dc, left, top, w, h, colors_[kFillColor]);
    // Each header cell draws its own right edge, so a row of cells gets one separator between each
    // pair.
    fillBox(dc, left, bottom - 1, w, 1, colors_[kLineColor]);
    fillBox(dc, right - 1, top, 1, h, colors_[kLineColor]);
    if (!title || !*title) return;
    // The title in the middle of the height above the bottom line.
    plat::Size extent{0, 0};
    text_->measure(dc, title, 1, &extent);
    // The title is centred in h-1, so the bottom line is not counted. For example, h 22 with text
    // 14 gives (21-14)/2 = 3, so the text starts at top+3. Taller text starts at top.
    int32_t textTop = top + std::max((h - 1 - extent.cy) / 2, 0);
    // The text area stops above the bottom line and stays 4 pixels in from each side.
    text_->paint(dc, left + 4, textTop, right - 4, bottom - 1, title, 1);
}

} // namespace s::gui::drawer::listheader::win
