#pragma once
// Window drawers: the background and frame of a top-level window, and its shape.
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::drawer {

class IWindow : public IColored {
  public:
    // Setting the background fills the window from then on.
    static constexpr int32_t kBackground = 0;
    static constexpr int32_t kBorder = 1;
    static constexpr int32_t kColorCount = 2;

    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // The window's shape; the caller owns the region.
    virtual plat::gdi::Hrgn createRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    uint32_t getBackground() const { return slotColor(kBackground); }
    uint8_t getBackgroundRed() const { return slotRed(kBackground); }
    uint8_t getBackgroundGreen() const { return slotGreen(kBackground); }
    uint8_t getBackgroundBlue() const { return slotBlue(kBackground); }
    void setBackground(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kBackground, r, g, b); }
    uint8_t getBorderRed() const { return slotRed(kBorder); }
    uint8_t getBorderGreen() const { return slotGreen(kBorder); }
    uint8_t getBorderBlue() const { return slotBlue(kBorder); }
    void setBorder(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kBorder, r, g, b); }
    // Corner styles: 0 square, 1 a two-pixel run inside each corner, 2 a five-row staircase.
    virtual void setTopCornerStyle(int32_t style) = 0;
    virtual void setBottomCornerStyle(int32_t style) = 0;
    uint32_t getBorder() const { return slotColor(kBorder); }
    virtual int32_t getTopCornerStyle() const = 0;
    virtual int32_t getBottomCornerStyle() const = 0;
};

} // namespace s::gui::drawer
