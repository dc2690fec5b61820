/*
 * Declares the counter drawer: a bar colour and a mark colour in IColored slots 0 and 1, a paint
 * call given the value and its maximum, and indexed byte flags reached through getFlag and
 * setFlag.
 */
#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class ICounter : public IColored {
  public:
    static constexpr int32_t kBarColor = 0;
    static constexpr int32_t kMarkColor = 1;
    // kColorCount sizes the colour array in Colored<ICounter>; a slot number at or above it is
    // dropped on set.
    static constexpr int32_t kColorCount = 2;

    // Paints the control in the rectangle.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t value, int32_t maximum) = 0;
    void setBarColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kBarColor, r, g, b); }
    void setMarkColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kMarkColor, r, g, b); }
    uint32_t getBarColor() const { return slotColor(kBarColor); }
    uint32_t getMarkColor() const { return slotColor(kMarkColor); }
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
};

} // namespace s::gui::drawer
