#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/IRadioButton.h"

namespace s::gui::drawer::radiobutton::win {

// A round-cornered box in the frame colour with a dot in the dot colour when selected; disabled in the
// disabled colour.
class Thin : public IRadioButton {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_radiobutton_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool checked,
               bool enabled) override;
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[0] = plat::rgb(r, g, b); }
    void setDotColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[1] = plat::rgb(r, g, b); }
    void setDisabledColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[2] = plat::rgb(r, g, b); }
    uint32_t getFrameColor() const override { return colors_[0]; }
    uint32_t getDotColor() const override { return colors_[1]; }
    uint32_t getDisabledColor() const override { return colors_[2]; }
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 1 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 1) flags_[i] = value;
    }

  private:
    uint32_t colors_[3] = {};
    uint8_t flags_[1] = {};
};

} // namespace s::gui::drawer::radiobutton::win
