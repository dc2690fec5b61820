#pragma once
// A multi-line text ("\n" line ends on this side) that text can be appended to while the
// reader keeps their place: a view showing the end follows the new text; a view elsewhere,
// or one with a selection, keeps its scroll position and selection.
#include "gui/ITextField.h"

namespace s::gui {

class ITextEdit : public ITextField {
  public:
    virtual void appendText(const char16_t* text, bool notify) = 0;
    virtual void scrollToEnd() = 0;
};

} // namespace s::gui
