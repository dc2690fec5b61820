/*
 * A single-line edit control: EditControl does the work, and this class only supplies its native
 * style and routes reset to resetEdit.
 */
#pragma once
// The single-line text field (see ITextField).
#include "core/thread/Pool.h"
#include "gui/ITextField.h"
#include "gui/win/EditControl.h"

namespace s::gui::win {

class TextField : public EditControl<ITextField> {
    S_POOLED_OBJECT(TextField, u"s_gui_win_TextField")
  public:
    void reset() override { resetEdit(); }

  protected:
    uint32_t nativeStyle() const override {
        return plat::ES_AUTOHSCROLL | plat::WS_TABSTOP | plat::WS_BORDER;
    }
};

} // namespace s::gui::win
