/*
 * Declares the slider drawer: a paint call given the minimum, maximum and position, three colour
 * slots (line, fill and disabled) kept through IColored's slot calls, and indexed byte flags.
 */
#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class ISlider : public IColored {
  public:
    static constexpr int32_t kLineColor = 0;
    static constexpr int32_t kFillColor = 1;
    static constexpr int32_t kDisabledColor = 2;
    // kColorCount sizes the array of Colored<ISlider>; the three slots above are its indices 0 to
    // 2.
    static constexpr int32_t kColorCount = 3;

    // The thumb is 7 pixels wide; the groove 3 pixels high through the middle.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t minimum, int32_t maximum, int32_t position, bool enabled) = 0;
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kLineColor, r, g, b); }
    void setFillColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kFillColor, r, g, b); }
    void setDisabledColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kDisabledColor, r, g, b); }
    // These getters return the packed colour; slotRed, slotGreen and slotBlue split it into
    // channels.
    uint32_t getLineColor() const { return slotColor(kLineColor); }
    uint32_t getFillColor() const { return slotColor(kFillColor); }
    uint32_t getDisabledColor() const { return slotColor(kDisabledColor); }
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
};

} // namespace s::gui::drawer
