#pragma once
// The check box (see ICheckBox) over the platform's automatic check box.
#include "core/thread/Pool.h"
#include "gui/ICheckBox.h"
#include "gui/win/Checkable.h"

namespace s::gui::win {

class CheckBox : public Checkable<ICheckBox> {
    S_POOLED_OBJECT(CheckBox, u"s_gui_win_CheckBox")
  public:
    void reset() override { resetCheckable(); }

  protected:
    uint32_t nativeStyle() const override { return plat::BS_AUTOCHECKBOX | plat::WS_TABSTOP; }
};

} // namespace s::gui::win
