#pragma once
// A radio button: one of a group of which the user checks one. Its check and uncheck
// listeners hear of every check-state change of the native button (code 0), also when the
// state did not change; links may also make dependents editable.
#include "gui/ICheckBox.h"

namespace s::gui {

class IRadioButton : public ICheckBox {
  public:
    // With `notify`, the listeners and links run as for a user's change.
    virtual void setChecked(bool checked, bool notify) = 0;
    using ICheckBox::setChecked;
    virtual void editableOnCheck(IComponent* target) = 0;
    virtual void uneditableOnUncheck(IComponent* target) = 0;
    virtual void linkEditable(IComponent* target) = 0;
};

} // namespace s::gui
