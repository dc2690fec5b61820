#pragma once
// Status-bar drawers: the bar's background and, for some, its resize grip.
#include <cstdint>

#include "gui/drawer/IColored.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::drawer {

class IStatusBar : public IColored {
  public:
    // The bar's one colour (a drawer that paints the bar in fixed tones does not use it).
    static constexpr int32_t kColor = 0;
    static constexpr int32_t kColorCount = 1;

    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual int32_t getHeight() const = 0;
    void setColor(uint8_t r, uint8_t g, uint8_t b) { setSlotColor(kColor, r, g, b); }
    uint32_t getColor() const { return slotColor(kColor); }
    virtual bool getGrip() const = 0;
    virtual void setGrip(bool grip) = 0;
    virtual bool getGradient() const = 0;
    virtual void setGradient(bool gradient) = 0;
};

} // namespace s::gui::drawer
