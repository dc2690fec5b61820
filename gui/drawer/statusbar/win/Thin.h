#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IStatusBar.h"

namespace s::gui::drawer::statusbar::win {

// A one-pixel line along the top of the bar in its colour (255,255,255 after reset).
class Thin : public IStatusBar {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_statusbar_win_Thin")
  public:
    void reset() override { color_ = plat::rgb(255, 255, 255); }
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        if (left < right && top < bottom)
            plat::gdi::fillSolidRect(dc, plat::Rect{left, top, right, top + 1}, color_);
    }
    int32_t getHeight() const override { return 23; }
    void setColor(uint8_t r, uint8_t g, uint8_t b) override { color_ = plat::rgb(r, g, b); }
    uint32_t getColor() const { return color_; }
    bool getGrip() const override { return false; }
    void setGrip(bool) override {}
    bool getGradient() const override { return false; }
    void setGradient(bool) override {}

  private:
    uint32_t color_ = plat::rgb(255, 255, 255);
};

} // namespace s::gui::drawer::statusbar::win
