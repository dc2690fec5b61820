/*
 * Declares the menu drawer: one paint call per item, which also covers highlighted items and
 * separators, six colour slots reached through named setters and getters, byte flags, and two text
 * styles. The three Item slots are separate from the three plain slots, so setting kTextColor
 * leaves kItemTextColor as it was.
 */
#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IMenu : public IColored {
  public:
    // Slots 0 to 5 index the colour array of Colored<IMenu>, which holds kColorCount entries; a
    // new slot needs kColorCount raised, or setSlotColor drops it and slotColor reads it as 0.
    static constexpr int32_t kTextColor = 0;
    static constexpr int32_t kLineColor = 1;
    static constexpr int32_t kBackColor = 2;
    static constexpr int32_t kItemTextColor = 3;
    static constexpr int32_t kItemLineColor = 4;
    static constexpr int32_t kItemMarkColor = 5;
    static constexpr int32_t kColorCount = 6;

    // Paints one item.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* item, bool highlighted, bool separator) = 0;
    void setTextColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kTextColor, r, g, b); }
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kLineColor, r, g, b); }
    void setBackColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kBackColor, r, g, b); }
    void setItemTextColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kItemTextColor, r, g, b); }
    void setItemLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kItemLineColor, r, g, b); }
    void setItemMarkColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kItemMarkColor, r, g, b); }
    // Each getter returns the packed colour as setSlotColor stored it, not separate channels; use
    // slotRed, slotGreen and slotBlue to split it.
    uint32_t getTextColor() const { return slotColor(kTextColor); }
    uint32_t getLineColor() const { return slotColor(kLineColor); }
    uint32_t getBackColor() const { return slotColor(kBackColor); }
    uint32_t getItemTextColor() const { return slotColor(kItemTextColor); }
    uint32_t getItemLineColor() const { return slotColor(kItemLineColor); }
    uint32_t getItemMarkColor() const { return slotColor(kItemMarkColor); }
    // Byte flags kept for the controls that read them.
    virtual uint8_t getFlag(int32_t i) const = 0;
    virtual void setFlag(int32_t i, uint8_t value) = 0;
    // Text style `style` (1 to 2; owned by the drawer).
    virtual IFontSetting* getTextStyle(int32_t style) const = 0;
};

} // namespace s::gui::drawer
