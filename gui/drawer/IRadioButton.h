#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IRadioButton : public IColored {
  public:
    static constexpr int32_t kFrameColor = 0;
    static constexpr int32_t kDotColor = 1;
    static constexpr int32_t kDisabledColor = 2;
    static constexpr int32_t kColorCount = 3;

    // The mark sits at the left, centred vertically, as high as the rectangle (at most 13 pixels).
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       bool checked, bool enabled) = 0;
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kFrameColor, r, g, b); }
    void setDotColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kDotColor, r, g, b); }
    void setDisabledColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kDisabledColor, r, g, b); }
    uint32_t getFrameColor() const { return slotColor(kFrameColor); }
    uint32_t getDotColor() const { return slotColor(kDotColor); }
    uint32_t getDisabledColor() const { return slotColor(kDisabledColor); }
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
};

} // namespace s::gui::drawer
