#pragma once
// A text on the window's background.
#include "gui/ITextControl.h"

namespace s::gui {

class ILabel : public ITextControl {
  public:
    static constexpr int32_t kClicked = 1;
    virtual void addClickListener(events::IEventListener* l) = 0;
};

} // namespace s::gui
