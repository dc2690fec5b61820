#pragma once
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class ICounter : public IDrawer {
  public:
    // Paints the control in the rectangle.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t value, int32_t maximum) = 0;
    virtual void setBarColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setMarkColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t getBarColor() const = 0;
    virtual uint32_t getMarkColor() const = 0;
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
};

} // namespace s::gui::drawer
