/*
 * Implements the group-box frame shared by both group-box drawers. Two title font settings are
 * created in the constructor and deleted in the destructor. paint draws the title first, then a
 * frame with rounded corners whose top line breaks around the title.
 */
#include "gui/drawer/groupbox/win/Frame.h"

#include "core/base/Held.h"
#include "gui/IFont.h"
#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"

namespace s::gui::drawer::groupbox::win {

namespace gdi = plat::gdi;

Frame::Frame() {
    for (auto& t : titles_)
        t = IFontSetting::newSetting();
    reset();
}

Frame::~Frame() {
    for (auto& t : titles_)
        delete t;
}

void Frame::reset() {
    for (auto& t : titles_)
        if (t) t->reset();
    // After reset only the first title style gets a colour; the second keeps whatever its own
    // reset leaves.
    if (titles_[0]) titles_[0]->setTextColor(0, 70, 213);
}

IFontSetting* Frame::titleStyle(int32_t style) const {
    // Style numbers are 1-based: 1 and 2 map to the two settings, and anything else gives null.
    return style == 1 || style == 2 ? titles_[style - 1] : nullptr;
}

void Frame::paint(gdi::Hdc dc, int32_t a, int32_t b, int32_t c, int32_t d, const char16_t* title,
                  const IFontSetting* font, int32_t titleWidth, int32_t titleHeight, int32_t t,
                  uint32_t color) {
    if (a >= c || b >= d) return;
    // The title first, on one line with a transparent background.
    if (title && title[0] && font) {
        // Nothing is drawn when createFont gives no font or a font without a handle.
        base::Held<IFont> f(font->createFont());
        if (f && f->handle()) {
            // The font, background mode and text colour are saved and then restored, so the
            // caller's DC is left as it was found.
            gdi::Hfont previousFont = gdi::selectFont(dc, f->handle());
            int32_t previousMode = gdi::setBkMode(dc, gdi::TRANSPARENT);
            uint32_t previousColor = gdi::setTextColor(dc, font->getTextColor());
            // The title box starts 9 pixels right of a and runs vertically from 0 to titleHeight,
            // not from b.
            plat::Rect r{a + 9, 0, a + 9 + titleWidth, titleHeight};
            gdi::drawText(dc, title, -1, &r, gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
            gdi::setTextColor(dc, previousColor);
            gdi::setBkMode(dc, previousMode);
            if (previousFont) gdi::selectFont(dc, previousFont);
        }
    }
    // The frame, leaving a two-pixel gap either side of the title in the top line. Title and
    // gap are measured from the left edge, so a frame that does not start at 0 keeps its shape.
    fillBox(dc, a + 2, b, 5, t, color);
    // The right part of the top line starts 2 pixels after the title box. For example, with a=0,
    // c=200 and titleWidth 50, the left part covers 2..7 and the title sits at 9..59. The right
    // part starts at 61 with width 200-59-4 = 137, so it ends at 198.
    fillBox(dc, a + 9 + titleWidth + 2, b, c - (9 + titleWidth) - a - 4, t, color);
    fillBox(dc, a + 2, d - t, c - a - 4, t, color);
    fillBox(dc, a, b + 2, t, d - b - 4, color);
    fillBox(dc, c - t, b + 2, t, d - b - 4, color);
    // Corners get a 2x1 step for 1-pixel lines and a 2x2 block for thicker ones. The single pixels
    // below fill the diagonal so each corner looks rounded.
    if (t == 1) {
        fillBox(dc, a + 1, b + 1, 2, 1, color);
        fillBox(dc, c - 3, b + 1, 2, 1, color);
        fillBox(dc, a + 1, d - 2, 2, 1, color);
        fillBox(dc, c - 3, d - 2, 2, 1, color);
    } else {
        fillBox(dc, a + 1, b + 1, 2, 2, color);
        fillBox(dc, c - 3, b + 1, 2, 2, color);
        fillBox(dc, a + 1, d - 3, 2, 2, color);
        fillBox(dc, c - 3, d - 3, 2, 2, color);
    }
    fillBox(dc, a + 1, b + 2, 1, 1, color);
    fillBox(dc, c - 2, b + 2, 1, 1, color);
    fillBox(dc, a + 1, d - 3, 1, 1, color);
    fillBox(dc, c - 2, d - 3, 1, 1, color);
}

} // namespace s::gui::drawer::groupbox::win
