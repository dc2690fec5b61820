#pragma once
// Status-bar drawers: the bar's background and, for some, its resize grip.
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::drawer {

class IStatusBar : public IDrawer {
  public:
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual int32_t getHeight() const = 0;
    virtual void setColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual bool getGrip() const = 0;
    virtual void setGrip(bool grip) = 0;
    virtual bool getGradient() const = 0;
    virtual void setGradient(bool gradient) = 0;
};

} // namespace s::gui::drawer
