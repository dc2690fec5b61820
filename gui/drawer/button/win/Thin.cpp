/*
 * Paints a button with three parts it owns: two text drawers for captions and a border drawer for
 * the frame. paint chooses the border colour from the enabled and pressed state, draws the fill
 * and frame according to framed, pressed and frameWhenIdle, and then draws the caption, as a glyph
 * when it starts with '#' and as text otherwise. The first-caption measures use the same drawer
 * and style as paint, so a measured size matches the painted one.
 */
#include "gui/drawer/button/win/Thin.h"

#include "gui/IFontSetting.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/border/win/Thin.h"
#include "gui/drawer/button/win/Glyphs.h"
#include "gui/drawer/text/win/Basic.h"

namespace s::gui::drawer::button::win {

namespace gdi = plat::gdi;

Thin::Thin()
    : caption1_(thread::take<text::win::Basic>()), caption2_(thread::take<text::win::Basic>()),
      border_(thread::take<border::win::Thin>()) {
    // reset calls applyDefaults again after resetting the parts.
    applyDefaults();
}

Thin::~Thin() {
    delete caption1_;
    delete caption2_;
    delete border_;
}

void Thin::applyDefaults() {
    // The four border and fill slots share one grey; kFurtherColor gets a colour of its own.
    for (int32_t slot : {kNormalBorder, kDisabledBorder, kPressedBorder, kPressedFill})
        colors_[slot] = plat::rgb(120, 120, 120);
    colors_[kFurtherColor] = plat::rgb(213, 235, 107);
    flags_[0] = 1;
    flags_[1] = 1;
    flags_[2] = 0;
    // borderStyle_ is passed to the border as its kind, and kind 1 cuts each corner by one pixel.
    borderStyle_ = 1;
    if (caption1_) caption1_->setCentered(true);
    if (caption2_) caption2_->setCentered(true);
}

void Thin::reset() {
    if (caption1_) caption1_->reset();
    if (caption2_) caption2_->reset();
    if (border_) border_->reset();
    // applyDefaults runs after the parts' resets, so its centring of the captions is what remains.
    applyDefaults();
}

void Thin::paint(gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t look,
                 bool framed, const char16_t* caption, const IFontSetting* captionFont, bool enabled,
                 bool pressed, bool frameWhenIdle) {
    // An empty or inverted rectangle draws nothing.
    if (left >= right || top >= bottom) return;
    // 1. A press exchanges the raised and the sunken look.
    if (pressed && (look == 1 || look == 2)) look = 3 - look;
    // 2. The border colour follows the state.
    uint32_t borderColor = colors_[!enabled ? kDisabledBorder : pressed ? kPressedBorder : kNormalBorder];
    // The border drawer takes the colour as separate bytes.
    uint8_t r = plat::redOf(borderColor), g = plat::greenOf(borderColor), b = plat::blueOf(borderColor);
    // 3. The frame state of the look.
    int32_t state = look == 1 ? 0 : look == 2 ? 2 : 1;
    int32_t w = right - left, h = bottom - top;
    if (framed) {
        // 4. A framed button: the fill inside the frame, then the frame.
        if (pressed) fillBox(dc, left + 1, top + 1, w - 2, h - 2, colors_[kPressedFill]);
        // The fill is inset one pixel so that it stays inside the frame drawn next.
        border_->paint(dc, left, top, right, bottom, state, borderStyle_, r, g, b);
    } else if (pressed) {
        // 5. A flat button shows a fill and a frame only while pressed (or idle-framed).
        int32_t skip = frameWhenIdle ? 1 : 0;
        // With frameWhenIdle the fill starts one row lower. The frame after it uses state 1, which
        // draws every side in the base colour even when shading is on.
        fillBox(dc, left, top + skip, w, h - skip, colors_[kPressedFill]);
        border_->paint(dc, left, top, right, bottom, 1, borderStyle_, r, g, b);
    } else if (frameWhenIdle) {
        // State 3 gives the soft frame, shaded only slightly.
        border_->paint(dc, left, top, right, bottom, 3, borderStyle_, r, g, b);
    }
    // 6. The caption rectangle, moved with the look when the press-offset flag is set.
    plat::Rect c{left + 2, top + 2, right - 2, bottom - 2};
    // Raised moves the caption one pixel up and left, sunken one pixel down and right; for a
    // button from 0 to 40 the caption spans x 2 to 38 normally, 1 to 37 raised, and 3 to 39
    // sunken.
    if (flags_[2] && look == 1) c = plat::Rect{left + 1, top + 1, right - 3, bottom - 3};
    if (flags_[2] && look == 2) c = plat::Rect{left + 3, top + 3, right - 1, bottom - 1};
    // 7. The caption: a glyph or text.
    if (!caption || !caption[0]) return;
    if (caption[0] == u'#') {
        uint32_t glyphColor = borderColor;
        if (pressed) {
            // A pressed glyph takes the text colour of captionFont, or of caption1_'s style 1 when
            // no font is given; an unpressed glyph uses the border colour.
            const IFontSetting* f = captionFont ? captionFont : caption1_->getStyle(1);
            glyphColor = f->getTextColor();
        }
        // A '#' name that Glyphs does not know makes paint return false, which is ignored here, so
        // such a caption shows nothing.
        Glyphs::paint(dc, c.left, c.top, c.right, c.bottom, caption, glyphColor);
        return;
    }
    // Text goes through caption1_ in style 1, the same drawer and style that measureCaption uses.
    caption1_->paint(dc, c.left, c.top, c.right, c.bottom, caption, 1);
}

bool Thin::paintGlyph(gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const char16_t* name, uint8_t r, uint8_t g, uint8_t b) {
    return Glyphs::paint(dc, left, top, right, bottom, name, plat::rgb(r, g, b));
}

bool Thin::measureCaption(gdi::Hdc dc, const char16_t* caption, plat::Size* out) {
    return caption1_->measure(dc, caption, 1, out);
}

int32_t Thin::measureCaptionHeight(gdi::Hdc dc, const char16_t* caption, int32_t width) {
    return caption1_->measureHeight(dc, caption, 1, width);
}

IFontSetting* Thin::getCaptionStyle1() const {
    return caption1_->getStyle(1);
}

IFontSetting* Thin::getCaptionStyle2() const {
    // This is style 2 of the first caption's drawer, not of caption2_.
    return caption1_->getStyle(2);
}

bool Thin::measureSecondCaption(gdi::Hdc dc, const char16_t* caption, plat::Size* out) {
    // The second caption is measured with caption2_, which paint itself never draws.
    return caption2_->measure(dc, caption, 1, out);
}

int32_t Thin::measureSecondCaptionHeight(gdi::Hdc dc, const char16_t* caption, int32_t width) {
    return caption2_->measureHeight(dc, caption, 1, width);
}

IFontSetting* Thin::getSecondCaptionStyle1() const {
    return caption2_->getStyle(1);
}

IBorder* Thin::getBorderDrawer() const {
    return border_;
}

} // namespace s::gui::drawer::button::win
