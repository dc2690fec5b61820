#pragma once
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IListBox : public IDrawer {
  public:
    // Paints one row.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* row, bool selected) = 0;
    virtual void setBackColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setTextColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setSelectionColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setSelectionTextColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void setFrameColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t getBackColor() const = 0;
    virtual uint32_t getTextColor() const = 0;
    virtual uint32_t getSelectionColor() const = 0;
    virtual uint32_t getSelectionTextColor() const = 0;
    virtual uint32_t getFrameColor() const = 0;
    // Text style `style` (1 to 1; owned by the drawer).
    virtual IFontSetting* getTextStyle(int32_t style) const = 0;
};

} // namespace s::gui::drawer
