#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/IRadioButton.h"

namespace s::gui::drawer::radiobutton::win {

// A round-cornered box in the frame colour with a dot in the dot colour when selected; disabled in the
// disabled colour.
class Thin : public Colored<IRadioButton> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_radiobutton_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool checked,
               bool enabled) override;
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 1 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 1) flags_[i] = value;
    }

  private:
    uint8_t flags_[1] = {};
};

} // namespace s::gui::drawer::radiobutton::win
