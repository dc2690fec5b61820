/*
 * A status-bar drawer that draws only a one-pixel line along the top of its box. It reports a
 * fixed height of 23, with no grip and no gradient, and its setters for those two options do
 * nothing.
 */
#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IStatusBar.h"

namespace s::gui::drawer::statusbar::win {

// A one-pixel line along the top of the bar in its colour (255,255,255 after reset).
class Thin : public Colored<IStatusBar> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_statusbar_win_Thin")
  public:
    // Calling reset here makes a new drawer start white, the same state a later reset restores.
    Thin() { reset(); }
    void reset() override { colors_[kColor] = plat::rgb(255, 255, 255); }
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        // The line covers only the top row from left to right; a box with no width or height draws
        // nothing.
        if (left < right && top < bottom)
            plat::gdi::fillSolidRect(dc, plat::Rect{left, top, right, top + 1}, colors_[kColor]);
    }
    int32_t getHeight() const override { return 23; }
    bool getGrip() const override { return false; }
    void setGrip(bool) override {}
    bool getGradient() const override { return false; }
    void setGradient(bool) override {}
};

} // namespace s::gui::drawer::statusbar::win
