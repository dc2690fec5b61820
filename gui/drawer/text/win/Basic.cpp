/*
 * Draws and measures text in kStyleCount styles, each an IFontSetting created and deleted by this
 * drawer. fontOf builds each style's font on first use and rebuilds it whenever the style's
 * LogFont bytes differ from the cached copy. Because of that, paint, measure and measureHeight all
 * follow later changes to a style without being told. layoutFlags turns the centred flag and a
 * style's wrap and ellipsis options into drawText flags. paint draws an optional effect pass under
 * the text and then restores the device context's text colour, background mode and font.
 */
#include "gui/drawer/text/win/Basic.h"

#include <cstring>
#include <utility>

#include "gui/IFont.h"
#include "gui/IFontSetting.h"

namespace s::gui::drawer::text::win {

namespace gdi = plat::gdi;

Basic::Basic() {
    for (auto& s : styles_)
        s = IFontSetting::newSetting();
    // The defaults are applied only after every style setting exists, since applyDefaults writes
    // to most of them.
    applyDefaults();
}

Basic::~Basic() {
    for (auto& s : styles_)
        delete s;
}

void Basic::reset() {
    for (auto& s : styles_)
        if (s) s->reset();
    applyDefaults();
    centered_ = false;
}

void Basic::applyDefaults() {
    // Only the first slot is checked before writing to the others.
    if (!styles_[0]) return;
    // Array index 1 is style 2; style numbers are one above their index, so style 1 keeps its
    // reset state.
    styles_[1]->setTextColor(161, 161, 146);
    styles_[2]->setTextColor(0, 170, 0);
    styles_[2]->setUnderline(true);
    for (int32_t i = 3; i < kStyleCount; ++i) {
        styles_[i]->setTextColor(170, 170, 0);
        styles_[i]->setUnderline(true);
    }
}

IFontSetting* Basic::getStyle(int32_t style) const {
    if (style < 1 || style > kStyleCount) return nullptr;
    return styles_[style - 1];
}

IFont* Basic::fontOf(int32_t style) {
    IFontSetting* s = getStyle(style);
    if (!s) return nullptr;
    base::Held<IFont>& f = fonts_[style - 1];
    gdi::LogFont& cached = fontLogFonts_[style - 1];
    // A missing font or any byte of difference in the LogFont forces a new font; the first call
    // always builds one because f starts empty.
    if (!f || std::memcmp(&cached, s->getLogFont(), sizeof(cached)) != 0) {
        f.reset(s->createFont());
        cached = *s->getLogFont();
    }
    return f.get();
}

uint32_t Basic::layoutFlags(int32_t style) const {
    const IFontSetting* s = getStyle(style);
    uint32_t flags = gdi::DT_NOPREFIX;
    // Centred text is always one line, centred both ways, and ends in an ellipsis, whatever the
    // style's wrap or ellipsis options say.
    if (centered_)
        return flags | gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS;
    // Word wrap takes precedence over the style's end ellipsis.
    if (s && s->getWordWrap()) return flags | gdi::DT_WORDBREAK;
    if (s && s->getEndEllipsis()) return flags | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS;
    return flags | gdi::DT_SINGLELINE;
}

void Basic::paint(gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, const char16_t* text,
                  int32_t style) {
    if (left >= right || top >= bottom || !text || !text[0]) return;
    IFont* font = fontOf(style);
    // Without a font handle nothing is drawn, and the device context is left untouched.
    if (!font || !font->handle()) return;
    const IFontSetting* s = getStyle(style);
    uint32_t flags = layoutFlags(style);
    gdi::Hfont previousFont = gdi::selectFont(dc, font->handle());
    // A transparent background keeps each offset pass from blanking what an earlier pass drew.
    int32_t previousMode = gdi::setBkMode(dc, gdi::TRANSPARENT);
    uint32_t previousColor = gdi::getTextColor(dc);
    auto drawAt = [&](int32_t dx, int32_t dy, uint32_t color) {
        plat::Rect r{left + dx, top + dy, right + dx, bottom + dy};
        gdi::setTextColor(dc, color);
        gdi::drawText(dc, text, -1, &r, flags);
    };
    uint32_t color = s->getTextColor();
    switch (s->getEffect()) {
    case 1:
        drawAt(1, 1, s->getEffectColor());
        break;
    case 2:
        // The grey shadow is light when the text colour is 0 and darker for any other text colour.
        drawAt(1, 1, color == 0 ? plat::rgb(238, 238, 238) : plat::rgb(119, 119, 119));
        break;
    case 3:
        drawAt(1, 1, plat::rgb(0, 0, 0));
        drawAt(-1, -1, plat::rgb(255, 255, 255));
        break;
    case 4:
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            drawAt(dx, dy, s->getEffectColor());
        break;
    default:
        break;
    }
    // The text itself is drawn last, over whatever effect pass came before.
    drawAt(0, 0, color);
    gdi::setTextColor(dc, previousColor);
    gdi::setBkMode(dc, previousMode);
    // The earlier font is reselected only when selectFont reported one.
    if (previousFont) gdi::selectFont(dc, previousFont);
}

bool Basic::measure(gdi::Hdc dc, const char16_t* text, int32_t style, plat::Size* out) {
    IFont* font = fontOf(style);
    if (!font || !out || !text) return false;
    gdi::Hfont previous = gdi::selectFont(dc, font->handle());
    bool ok = gdi::getTextExtentPoint(dc, text, -1, out);
    if (previous) gdi::selectFont(dc, previous);
    return ok;
}

int32_t Basic::measureHeight(gdi::Hdc dc, const char16_t* text, int32_t style, int32_t width) {
    IFont* font = fontOf(style);
    if (!font || !text) return 0;
    gdi::Hfont previous = gdi::selectFont(dc, font->handle());
    plat::Rect r{0, 0, width, 0};
    // DT_CALCRECT only measures. The result uses paint's flags without vertical centring, and the
    // rectangle's height is what the text needs at the given width.
    gdi::drawText(dc, text, -1, &r, (layoutFlags(style) & ~gdi::DT_VCENTER) | gdi::DT_CALCRECT);
    if (previous) gdi::selectFont(dc, previous);
    return r.bottom - r.top;
}

} // namespace s::gui::drawer::text::win
