#pragma once
// Border drawers: a one-pixel frame in tones of a base colour.
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::drawer {

class IBorder : public IDrawer {
  public:
    // Frame states: 0 raised, 1 flat, 2 pressed, 3 soft (an idle frame). Kinds: 0 square
    // corners, 1 corners cut by one pixel, 2 corners cut by two pixels with a diagonal step.
    virtual void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t state, int32_t kind, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual bool getShading() const = 0;
    virtual void setShading(bool shading) = 0;
};

} // namespace s::gui::drawer
