#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/ICheckBox.h"

namespace s::gui::drawer::checkbox::win {

// A square box framed in the frame colour with a check glyph in the check colour; a disabled box takes the
// disabled colour for both.
class Thin : public ICheckBox {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_checkbox_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool checked,
               bool enabled) override;
    void setFrameColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[0] = plat::rgb(r, g, b); }
    void setCheckColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[1] = plat::rgb(r, g, b); }
    void setDisabledColor(uint8_t r, uint8_t g, uint8_t b) override { colors_[2] = plat::rgb(r, g, b); }
    uint32_t getFrameColor() const override { return colors_[0]; }
    uint32_t getCheckColor() const override { return colors_[1]; }
    uint32_t getDisabledColor() const override { return colors_[2]; }
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 3 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 3) flags_[i] = value;
    }

  private:
    uint32_t colors_[3] = {};
    uint8_t flags_[3] = {};
};

} // namespace s::gui::drawer::checkbox::win
