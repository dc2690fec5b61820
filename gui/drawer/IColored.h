#pragma once
// A drawer with colours of its own. Its interface numbers them as slots (kColorCount of
// them) and answers its named colour setters and getters through the two calls here, so
// every drawer keeps its colours one way (Colored.h holds them).
#include <cstdint>

#include "gui/drawer/IDrawer.h"
#include "platform/gdi/Types.h"

namespace s::gui::drawer {

class IColored : public IDrawer {
  public:
    // A slot the drawer does not have is ignored when set and reads as 0.
    virtual void setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual uint32_t slotColor(int32_t slot) const = 0;

    uint8_t slotRed(int32_t slot) const { return plat::redOf(slotColor(slot)); }
    uint8_t slotGreen(int32_t slot) const { return plat::greenOf(slotColor(slot)); }
    uint8_t slotBlue(int32_t slot) const { return plat::blueOf(slotColor(slot)); }
};

} // namespace s::gui::drawer
