#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/ICounter.h"

namespace s::gui::drawer::counter::win {

// A level bar: the share of the value in the bar colour over the track colour; a colour of -1 (none) is not
// drawn.
class Basic : public Colored<ICounter> {
    S_POOLED_OBJECT(Basic, u"s_gui_drawer_counter_win_Basic")
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    Basic() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t value,
               int32_t maximum) override;
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 1 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 1) flags_[i] = value;
    }
    int32_t getThirdValue() const { return third_; }
    void setThirdValue(int32_t v) { third_ = v; }

  private:
    uint8_t flags_[1] = {};
    int32_t third_ = -1;
};

} // namespace s::gui::drawer::counter::win
