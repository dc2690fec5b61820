#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IBorder.h"

namespace s::gui::drawer::border::win {

// A one-pixel frame in the base colour on every side, whatever the state; the kinds cut the
// corners as the shaded border does.
class Plain : public IBorder {
    S_POOLED_OBJECT(Plain, u"s_gui_drawer_border_win_Plain")
  public:
    void reset() override {}
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t state,
               int32_t kind, uint8_t r, uint8_t g, uint8_t b) override;
    bool getShading() const override { return false; }
    void setShading(bool) override {}
};

} // namespace s::gui::drawer::border::win
