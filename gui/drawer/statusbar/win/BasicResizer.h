#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IStatusBar.h"

namespace s::gui::drawer::statusbar::win {

// The resize grip: six dots in a triangle at the bottom-right corner, each a white 2 x 2
// square one pixel right of and below a (184,181,161) square.
class BasicResizer : public Colored<IStatusBar> {
    S_POOLED_OBJECT(BasicResizer, u"s_gui_drawer_statusbar_win_BasicResizer")
  public:
    void reset() override { colors_ = {}; }
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    int32_t getHeight() const override { return 23; }
    bool getGrip() const override { return true; }
    void setGrip(bool) override {}
    bool getGradient() const override { return false; }
    void setGradient(bool) override {}
};

} // namespace s::gui::drawer::statusbar::win
