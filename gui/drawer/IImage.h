#pragma once
// Image drawers: a picture of the imaging library in a control's rectangle.
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::image::win {
class BufferedImage;
}

namespace s::gui::drawer {

class IImage : public IColored {
  public:
    static constexpr int32_t kFrameColor = 0;
    // Setting it fills the area around the picture from then on.
    static constexpr int32_t kBackground = 1;
    static constexpr int32_t kColorCount = 2;

    // Paints `picture` (may be null or empty) into the rectangle; with `framed` a one-pixel
    // frame runs inside the rectangle's edges and the picture goes into what is left.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       image::win::BufferedImage* picture, bool framed) = 0;
    uint32_t getFrameColor() const { return slotColor(kFrameColor); }
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kFrameColor, r, g, b); }
    uint32_t getBackground() const { return slotColor(kBackground); }
    void setBackground(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kBackground, r, g, b); }
    // Whether the area around the picture is left as it is (the parent's background shows).
    virtual bool isNoFill() const = 0;
};

} // namespace s::gui::drawer
