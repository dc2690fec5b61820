#pragma once
// A single-line text the user edits. Only the user's edits reach the change listeners
// unless the program asks for it with setText(text, true).
#include "gui/ITextControl.h"

namespace s::gui {

class ITextField : public ITextControl {
  public:
    // Event codes.
    static constexpr int32_t kChanged = 1;
    static constexpr int32_t kFocusLost = 3;

    using ITextControl::setText;
    virtual void setText(const char16_t* text, bool notify) = 0;
    virtual bool isEmpty() const = 0;
    virtual void clear() = 0;
    virtual void addChangeListener(events::IEventListener* l) = 0;
    virtual void addFocusLostListener(events::IEventListener* l) = 0;
};

} // namespace s::gui
