#pragma once
// Window drawers: the background and frame of a top-level window, and its shape.
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::drawer {

class IWindow : public IDrawer {
  public:
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // The window's shape; the caller owns the region.
    virtual plat::gdi::Hrgn createRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual uint32_t getBackground() const = 0;
    virtual uint8_t getBackgroundRed() const = 0;
    virtual uint8_t getBackgroundGreen() const = 0;
    virtual uint8_t getBackgroundBlue() const = 0;
    virtual void setBackground(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint8_t getBorderRed() const = 0;
    virtual uint8_t getBorderGreen() const = 0;
    virtual uint8_t getBorderBlue() const = 0;
    virtual void setBorder(uint8_t r, uint8_t g, uint8_t b) = 0;
    // Corner styles: 0 square, 1 a two-pixel run inside each corner, 2 a five-row staircase.
    virtual void setTopCornerStyle(int32_t style) = 0;
    virtual void setBottomCornerStyle(int32_t style) = 0;
    virtual uint32_t getBorder() const = 0;
    virtual int32_t getTopCornerStyle() const = 0;
    virtual int32_t getBottomCornerStyle() const = 0;
};

} // namespace s::gui::drawer
