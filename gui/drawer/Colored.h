#pragma once
// The colours of a drawer: one packed colour per slot its interface numbers. A drawer that
// does more when a colour changes overrides setSlotColor and calls this one first.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/gdi/Types.h"

namespace s::gui::drawer {

template <class Interface> class Colored : public Interface {
  public:
    void setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) override {
        if (holds(slot)) colors_[size_t(slot)] = plat::rgb(r, g, b);
    }
    uint32_t slotColor(int32_t slot) const override { return holds(slot) ? colors_[size_t(slot)] : 0; }

  protected:
    static constexpr bool holds(int32_t slot) { return slot >= 0 && slot < Interface::kColorCount; }

    std::array<uint32_t, Interface::kColorCount> colors_{};
};

} // namespace s::gui::drawer
