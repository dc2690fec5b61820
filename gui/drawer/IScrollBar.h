#pragma once
// Scroll-bar drawers: the bar's geometry (arrows, tracks, thumb), hit tests, thumb drags
// and painting.
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::drawer {

class IButton;

class IScrollBar : public IColored {
  public:
    // The line colour is also the glyph colour and the button drawer's normal border.
    static constexpr int32_t kLineColor = 0;
    static constexpr int32_t kTrackColor = 1;
    static constexpr int32_t kColorCount = 2;

    // Parts, in hit-test order.
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kFirstArrow = 0;
    static constexpr int32_t kTrackBefore = 1;
    static constexpr int32_t kThumb = 2;
    static constexpr int32_t kTrackAfter = 3;
    static constexpr int32_t kSecondArrow = 4;

    virtual int32_t hitTest(plat::Point point, const plat::Rect& bar, bool horizontal, int32_t range,
                            int32_t page, int32_t position, bool hasGrip) = 0;
    // The position a thumb drag of `delta` pixels from `startPosition` leads to.
    virtual int32_t dragPosition(int32_t delta, int32_t startPosition, const plat::Rect& bar, bool horizontal,
                                 int32_t range, int32_t page, bool hasGrip) = 0;
    // `pressedPart` (a part or kNone) is drawn pressed; a pressed track takes `pressedColor`.
    // `hoverPart` (an arrow, the thumb or kNone) is drawn in the hover look: the pointer is
    // over it and no button is held.
    virtual void paint(plat::gdi::Hdc dc, const plat::Rect& bar, bool horizontal, int32_t range, int32_t page,
                       int32_t position, bool hasGrip, int32_t pressedPart, uint32_t pressedColor,
                       int32_t hoverPart) = 0;
    virtual IButton* getButtonDrawer() const = 0;
    virtual void setSize(int32_t size) = 0;
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kLineColor, r, g, b); }
    void setTrackColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kTrackColor, r, g, b); }
    virtual int32_t getSize() const = 0;
};

} // namespace s::gui::drawer
