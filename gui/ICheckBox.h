#pragma once
// A check box: a checked state the user flips, with listeners for the user's changes and
// links that enable or disable dependent components with the state.
#include "gui/ITextControl.h"

namespace s::gui {

class ICheckBox : public ITextControl {
  public:
    // Event codes.
    static constexpr int32_t kChecked = 1;
    static constexpr int32_t kUnchecked = 2;
    static constexpr int32_t kEnabledChanged = 0;

    virtual bool isChecked() const = 0;
    // A change made by the program: no listener and no link hears of it.
    virtual void setChecked(bool checked) = 0;
    virtual void addCheckListener(events::IEventListener* l) = 0;
    virtual void addUncheckListener(events::IEventListener* l) = 0;
    virtual void addEnableListener(events::IEventListener* l) = 0;
    virtual void addDisableListener(events::IEventListener* l) = 0;

    virtual void enableOnCheck(IComponent* target) = 0;
    virtual void disableOnUncheck(IComponent* target) = 0;
    // The target is enabled exactly while the box is checked (from the user's next change).
    virtual void linkEnabled(IComponent* target) = 0;
    virtual void enableOnUncheck(IComponent* target) = 0;
    virtual void disableOnCheck(IComponent* target) = 0;
    virtual void linkEnabledInverse(IComponent* target) = 0;
};

} // namespace s::gui
