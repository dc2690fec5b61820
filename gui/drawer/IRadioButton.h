#pragma once
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IRadioButton : public IDrawer {
  public:
    // The mark sits at the left, centred vertically, as high as the rectangle (at most 13 pixels).
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       bool checked, bool enabled) = 0;
    virtual void setFrameColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setDotColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setDisabledColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t getFrameColor() const = 0;
    virtual uint32_t getDotColor() const = 0;
    virtual uint32_t getDisabledColor() const = 0;
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
};

} // namespace s::gui::drawer
