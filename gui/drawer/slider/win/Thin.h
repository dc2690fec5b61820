#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/ISlider.h"

namespace s::gui::drawer::slider::win {

// A horizontal groove in the line colour, filled up to the thumb in the fill colour, and a framed thumb;
// disabled in the disabled colour.
class Thin : public ISlider {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_slider_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t minimum,
               int32_t maximum, int32_t position, bool enabled) override;
    void setLineColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[0] = plat::rgb(r, g, b); }
    void setFillColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[1] = plat::rgb(r, g, b); }
    void setDisabledColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[2] = plat::rgb(r, g, b); }
    uint32_t getLineColor() const override { return colors_[0]; }
    uint32_t getFillColor() const override { return colors_[1]; }
    uint32_t getDisabledColor() const override { return colors_[2]; }
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 1 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 1) flags_[i] = value;
    }

  private:
    uint32_t colors_[3] = {};
    uint8_t flags_[1] = {};
};

} // namespace s::gui::drawer::slider::win
