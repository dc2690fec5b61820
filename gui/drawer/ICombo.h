/*
 * Declares the combo-box drawer: two colour slots (glyph and line) stored through IColored's slot
 * calls, a paint call taking text and the enabled state, and the drawer's text style.
 */
#pragma once
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class ICombo : public IColored {
  public:
    static constexpr int32_t kGlyphColor = 0;
    static constexpr int32_t kLineColor = 1;
    static constexpr int32_t kColorCount = 2;

    // Paints the control in the rectangle.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* text, bool enabled) = 0;
    void setGlyphColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kGlyphColor, r, g, b); }
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kLineColor, r, g, b); }
    // These getters return the packed colour; slotRed, slotGreen and slotBlue split it into
    // channels.
    uint32_t getGlyphColor() const { return slotColor(kGlyphColor); }
    uint32_t getLineColor() const { return slotColor(kLineColor); }
    // Text style `style` (1 to 1; owned by the drawer).
    virtual IFontSetting* getTextStyle(int32_t style) const = 0;
};

} // namespace s::gui::drawer
