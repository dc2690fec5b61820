/*
 * Draws and hit-tests a scroll bar from a Layout computed afresh on each call, so hitTest,
 * dragPosition and paint agree for the same inputs. Arrows and thumb are painted by an owned
 * button drawer, whose normal border follows the line colour. Tracks are plain fills in the track
 * colour, or in the caller's pressed colour for the pressed part.
 */
#include "gui/drawer/scrollbar/win/Thin.h"

#include <algorithm>

#include "gui/drawer/IBorder.h"
#include "gui/drawer/Pixels.h"
#include "gui/drawer/button/win/Thin.h"
#include "gui/drawer/scrollbar/win/Layout.h"

namespace s::gui::drawer::scrollbar::win {

namespace gdi = plat::gdi;

// The button drawer comes from the thread pool and is deleted in the destructor.
Thin::Thin() : button_(thread::take<button::win::Thin>()) {
    applyDefaults();
}

Thin::~Thin() {
    delete button_;
}

void Thin::applyDefaults() {
    size_ = 15;
    borderStyle_ = 1;
    colors_[kLineColor] = plat::rgb(120, 120, 120);
    colors_[kTrackColor] = plat::rgb(255, 255, 255);
}

void Thin::reset() {
    if (button_) button_->reset();
    applyDefaults();
}

void Thin::setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) {
    Colored::setSlotColor(slot, r, g, b);
    // Only the line slot is mirrored into the button, so arrow and thumb borders match the bar's
    // frame colour.
    if (slot == kLineColor) button_->setNormalBorder(r, g, b);
}

IButton* Thin::getButtonDrawer() const {
    return button_;
}

int32_t Thin::hitTest(plat::Point p, const plat::Rect& bar, bool horizontal, int32_t range, int32_t page,
                      int32_t position, bool hasGrip) {
    Layout l = Layout::of(bar, horizontal, range, page, position, hasGrip);
    // Parts are tested in this order and the first hit's index is returned, 0 for the first arrow
    // up to 4 for the second. The grip is not tested, so a point on it gives kNone.
    const plat::Rect* parts[] = {&l.firstArrow, &l.trackBefore, &l.thumb, &l.trackAfter, &l.secondArrow};
    for (int32_t i = 0; i < 5; ++i)
        if (parts[i]->contains(p.x, p.y)) return i;
    return kNone;
}

int32_t Thin::dragPosition(int32_t delta, int32_t startPosition, const plat::Rect& bar, bool horizontal,
                           int32_t range, int32_t page, bool hasGrip) {
    Layout l = Layout::of(bar, horizontal, range, page, startPosition, hasGrip);
    // Without a thumb (no room, or nothing to scroll) a drag moves nothing.
    if (!l.hasThumb()) return startPosition;
    int32_t maxPosition = std::max(range - page, 0);
    int32_t room = l.trackLength - l.thumbLength;
    // A move that would push the thumb past either end of the track snaps to the first or last
    // position.
    if (l.thumbOffset + delta < 0) return 0;
    if (l.thumbOffset + l.thumbLength + delta > l.trackLength) return maxPosition;
    // A thumb that fills the whole track has no room to move.
    if (room <= 0) return startPosition;
    // The thumb's free pixels map onto the position range. Take a 100-pixel track, range 200, page
    // 50 and start 30: the thumb is 25 long at offset 15, and room is 75. A delta of 10 stays
    // inside and gives 30 + round(10 * 150 / 75) = 50.
    int32_t moved = startPosition + roundHalfAway(double(delta) * (range - page) / room);
    return std::clamp(moved, 0, maxPosition);
}

uint32_t Thin::hoverColor() const {
    // Half white, a quarter each of the track and the line: lighter than the track, so the
    // part's glyph keeps its contrast, yet tinted by the skin.
    auto mix = [](uint8_t track, uint8_t line) { return uint8_t((2 * 255 + track + line) / 4); };
    return plat::rgb(mix(plat::redOf(trackColor()), plat::redOf(lineColor())),
                     mix(plat::greenOf(trackColor()), plat::greenOf(lineColor())),
                     mix(plat::blueOf(trackColor()), plat::blueOf(lineColor())));
}

void Thin::paint(gdi::Hdc dc, const plat::Rect& bar, bool horizontal, int32_t range, int32_t page,
                 int32_t position, bool hasGrip, int32_t pressedPart, uint32_t pressedColor,
                 int32_t hoverPart) {
    if (bar.isEmpty()) return;
    Layout l = Layout::of(bar, horizontal, range, page, position, hasGrip);
    uint8_t r = slotRed(kLineColor), g = slotGreen(kLineColor), b = slotBlue(kLineColor);
    // 1. The bar's frame.
    button_->getBorderDrawer()->paint(dc, bar.left, bar.top, bar.right, bar.bottom, 1, borderStyle_, r, g, b);
    // 4. The tracks, one pixel free on each long side.
    auto track = [&](const plat::Rect& t, int32_t part) {
        if (t.isEmpty()) return;
        // A pressed track part takes the caller's pressedColor instead of the track colour.
        uint32_t c = pressedPart == part ? pressedColor : trackColor();
        if (horizontal)
            fillBox(dc, t.left, t.top + 1, t.width(), t.height() - 2, c);
        else
            fillBox(dc, t.left + 1, t.top, t.width() - 2, t.height(), c);
    };
    track(l.trackBefore, kTrackBefore);
    track(l.trackAfter, kTrackAfter);
    // 2. The arrows. The part under the pointer is filled with the hover colour and raised.
    auto button = [&](const plat::Rect& rc, const char16_t* glyph, int32_t part) {
        if (rc.isEmpty()) return;
        // A pressed part never shows the hover look, even with the pointer over it.
        bool hover = hoverPart == part && pressedPart != part;
        if (hover) fillBox(dc, rc.left + 1, rc.top + 1, rc.width() - 2, rc.height() - 2, hoverColor());
        button_->paint(dc, rc.left, rc.top, rc.right, rc.bottom, hover ? 1 : 0, true, glyph, nullptr, true,
                       pressedPart == part, false);
    };
    button(l.firstArrow, horizontal ? u"#Left" : u"#Up", kFirstArrow);
    button(l.secondArrow, horizontal ? u"#Right" : u"#Down", kSecondArrow);
    // 3. The thumb, with arrow glyphs at its ends when it is long.
    if (!l.hasThumb()) return;
    button(l.thumb, horizontal ? u"#ThumbLineV" : u"#ThumbLineH", kThumb);
    // End glyphs appear only on a thumb longer than two thicknesses. With thickness 15, each glyph
    // is an 11-pixel square inset 2, so the thumb needs at least 31 pixels. The glyphs use the
    // line colour.
    if (l.thumbLength > 2 * l.thickness) {
        int32_t side = l.thickness - 4;
        const plat::Rect& t = l.thumb;
        if (horizontal) {
            button_->paintGlyph(dc, t.left + 2, t.top + 2, t.left + 2 + side, t.top + 2 + side, u"#Left", r,
                                g, b);
            button_->paintGlyph(dc, t.right - 2 - side, t.top + 2, t.right - 2, t.top + 2 + side, u"#Right",
                                r, g, b);
        } else {
            button_->paintGlyph(dc, t.left + 2, t.top + 2, t.left + 2 + side, t.top + 2 + side, u"#Up", r, g,
                                b);
            button_->paintGlyph(dc, t.left + 2, t.bottom - 2 - side, t.left + 2 + side, t.bottom - 2,
                                u"#Down", r, g, b);
        }
    }
}

} // namespace s::gui::drawer::scrollbar::win
