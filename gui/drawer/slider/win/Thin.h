#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/ISlider.h"

namespace s::gui::drawer::slider::win {

// A horizontal groove in the line colour, filled up to the thumb in the fill colour, and a framed thumb;
// disabled in the disabled colour.
class Thin : public Colored<ISlider> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_slider_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t minimum,
               int32_t maximum, int32_t position, bool enabled) override;
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 1 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 1) flags_[i] = value;
    }

  private:
    uint8_t flags_[1] = {};
};

} // namespace s::gui::drawer::slider::win
