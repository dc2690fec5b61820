#pragma once
// Group-box drawers: a titled frame.
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui {
class IFontSetting;
}

namespace s::gui::drawer {

class IGroupBox : public IColored {
  public:
    static constexpr int32_t kLineColor = 0;
    static constexpr int32_t kColorCount = 1;

    // The group box passes top = titleHeight / 2, so the frame's top line runs through the
    // middle of the title.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const char16_t* title, const IFontSetting* font, int32_t titleWidth,
                       int32_t titleHeight) = 0;
    // The same frame with its lines in `lineColor` (a group box's own colour under a shared
    // skin drawer, whose line colour stays as it is).
    virtual void paintInColor(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const char16_t* title, const IFontSetting* font, int32_t titleWidth,
                              int32_t titleHeight, uint32_t lineColor) = 0;
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kLineColor, r, g, b); }
    uint32_t getLineColor() const { return slotColor(kLineColor); }
    // Title styles 1 and 2 (owned by the drawer).
    virtual IFontSetting* getTitleStyle(int32_t style) const = 0;
};

} // namespace s::gui::drawer
