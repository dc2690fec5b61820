#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IStatusBar.h"

namespace s::gui::drawer::statusbar::win {

class BasicResizer;

// The classic status bar: 23 pixels high; on systems older than major version 6 and with
// the gradient flag, a row-by-row gradient with shaded top corners; the grip when asked.
class Basic : public Colored<IStatusBar> {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_statusbar_win_Basic")
  public:
    Basic();
    ~Basic() override;
    Basic(const Basic&) = delete;
    Basic& operator=(const Basic&) = delete;
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    int32_t getHeight() const override { return 23; }
    bool getGrip() const override { return grip_; }
    void setGrip(bool grip) override { grip_ = grip; }
    bool getGradient() const override { return gradient_; }
    void setGradient(bool gradient) override { gradient_ = gradient; }
    // The system's major version the gradient rule looks at (the running system's by default).
    void setSystemMajor(uint32_t major) { systemMajor_ = major; }

  private:
    bool grip_ = false;
    bool gradient_ = false;
    uint32_t systemMajor_ = 0;
    BasicResizer* resizer_ = nullptr;
};

} // namespace s::gui::drawer::statusbar::win
