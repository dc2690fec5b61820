#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IWindow.h"

namespace s::gui::drawer::window::win {

// A one-pixel frame with optionally rounded top and bottom corners. The background is only
// filled once a background colour was set.
class Thin : public IWindow {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_window_win_Thin")
  public:
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    plat::gdi::Hrgn createRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t getBackground() const override { return background_; }
    uint8_t getBackgroundRed() const override { return plat::redOf(background_); }
    uint8_t getBackgroundGreen() const override { return plat::greenOf(background_); }
    uint8_t getBackgroundBlue() const override { return plat::blueOf(background_); }
    void setBackground(uint8_t r, uint8_t g, uint8_t b) override;
    uint8_t getBorderRed() const override { return plat::redOf(border_); }
    uint8_t getBorderGreen() const override { return plat::greenOf(border_); }
    uint8_t getBorderBlue() const override { return plat::blueOf(border_); }
    void setBorder(uint8_t r, uint8_t g, uint8_t b) override { border_ = plat::rgb(r, g, b); }
    void setTopCornerStyle(int32_t style) override { topStyle_ = style; }
    void setBottomCornerStyle(int32_t style) override { bottomStyle_ = style; }
    uint32_t getBorder() const override { return border_; }
    int32_t getTopCornerStyle() const override { return topStyle_; }
    int32_t getBottomCornerStyle() const override { return bottomStyle_; }
    bool isNoFill() const { return noFill_; }

  private:
    uint32_t background_ = plat::rgb(255, 255, 255);
    uint32_t border_ = plat::rgb(120, 120, 120);
    int32_t topStyle_ = 0;
    int32_t bottomStyle_ = 0;
    bool noFill_ = true;
};

} // namespace s::gui::drawer::window::win
