#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IListHeader : public IColored {
  public:
    static constexpr int32_t kLineColor = 0;
    static constexpr int32_t kFillColor = 1;
    static constexpr int32_t kColorCount = 2;

    // Paints the control in the rectangle.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* title) = 0;
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kLineColor, r, g, b); }
    void setFillColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kFillColor, r, g, b); }
    uint32_t getLineColor() const { return slotColor(kLineColor); }
    uint32_t getFillColor() const { return slotColor(kFillColor); }
    // The size of `text` on one line in the header's font.
    virtual bool measure(plat::gdi::Hdc dc, const char16_t* text, plat::Size* out) = 0;
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
    // Text style `style` (1 to 1; owned by the drawer).
    virtual IFontSetting* getTextStyle(int32_t style) const = 0;
};

} // namespace s::gui::drawer
