#pragma once
// Image drawers: a picture of the imaging library in a control's rectangle.
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::image::win {
class BufferedImage;
}

namespace s::gui::drawer {

class IImage : public IDrawer {
  public:
    // Paints `picture` (may be null or empty) into the rectangle; with `framed` a one-pixel
    // frame runs inside the rectangle's edges and the picture goes into what is left.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       image::win::BufferedImage* picture, bool framed) = 0;
    virtual uint32_t getFrameColor() const = 0;
    virtual void setFrameColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t getBackground() const = 0;
    // Fills the area around the picture from now on.
    virtual void setBackground(uint8_t r, uint8_t g, uint8_t b) = 0;
    // Whether the area around the picture is left as it is (the parent's background shows).
    virtual bool isNoFill() const = 0;
};

} // namespace s::gui::drawer
