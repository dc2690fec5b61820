#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IBorder.h"

namespace s::gui::drawer::border::win {

// The etched line that separates a window's menu bar from the content below it: along the
// top edge a shadow row (0.85 of the base colour) and under it a light row (1.15, limited
// to 255). The other sides stay open, since the strip runs on into the content. Kind 1
// shortens the line by one pixel at both ends and kind 2 by two, as the other border
// drawers cut their corners; the state does not change the line.
class UnderWindowMenu : public IBorder {
    S_POOLED_OBJECT(UnderWindowMenu, u"s_gui_drawer_border_win_UnderWindowMenu")
  public:
    void reset() override {}
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t state,
               int32_t kind, uint8_t r, uint8_t g, uint8_t b) override;
    bool getShading() const override { return true; }
    void setShading(bool) override {}
};

} // namespace s::gui::drawer::border::win
