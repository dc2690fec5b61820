#pragma once
#include "core/thread/Pool.h"
#include "gui/drawer/Colored.h"
#include "gui/drawer/ICheckBox.h"

namespace s::gui::drawer::checkbox::win {

// A square box framed in the frame colour with a check glyph in the check colour; a disabled box takes the
// disabled colour for both.
class Thin : public Colored<ICheckBox> {
    S_POOLED_OBJECT(Thin, u"s_gui_drawer_checkbox_win_Thin")
  public:
    Thin() { reset(); }
    void reset() override;
    void paint(plat::gdi::Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool checked,
               bool enabled) override;
    uint8_t getFlag(int32_t i) const override { return i >= 0 && i < 3 ? flags_[i] : 0; }
    void setFlag(int32_t i, uint8_t value) override {
        if (i >= 0 && i < 3) flags_[i] = value;
    }

  private:
    uint8_t flags_[3] = {};
};

} // namespace s::gui::drawer::checkbox::win
