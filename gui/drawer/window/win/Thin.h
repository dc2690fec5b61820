#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IWindow.h"

namespace s::gui::drawer::window::win {

// A one-pixel frame with optionally rounded top and bottom corners. The background is only
// filled once a background colour was set.
class Thin : public Colored<IWindow> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_window_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    plat::gdi::Hrgn createRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void setSlotColor(int32_t slot, uint8_t r, uint8_t g, uint8_t b) override;
    void setTopCornerStyle(int32_t style) override { topStyle_ = style; }
    void setBottomCornerStyle(int32_t style) override { bottomStyle_ = style; }
    int32_t getTopCornerStyle() const override { return topStyle_; }
    int32_t getBottomCornerStyle() const override { return bottomStyle_; }
    bool isNoFill() const { return noFill_; }

  private:
    int32_t topStyle_ = 0;
    int32_t bottomStyle_ = 0;
    bool noFill_ = true;
};

} // namespace s::gui::drawer::window::win
