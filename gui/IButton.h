#pragma once
// A push button: click, toggle (latching buttons) and press listeners, auto-repeat while
// held, and the default-button role of a dialog.
#include "gui/ITextControl.h"

namespace s::gui {

class IButton : public ITextControl {
  public:
    // Event codes.
    static constexpr int32_t kClicked = 1;
    static constexpr int32_t kToggled = 2;
    static constexpr int32_t kPressed = 3;

    virtual void addClickListener(events::IEventListener* l) = 0;
    virtual void addToggleListener(events::IEventListener* l) = 0;
    virtual void addPressListener(events::IEventListener* l) = 0;
    // Holding the button repeats the press notification: after 500 ms, then every 100 ms.
    virtual void setAutoRepeat(bool repeat) = 0;
    // A latching button stays down after a click; a releasable one comes up on the next.
    virtual void setLatching(bool latching, bool releasable) = 0;
    virtual bool isReleasable() const = 0;
    virtual bool isLatched() const = 0;
    virtual void setLatched(bool latched) = 0;
    virtual bool isDefaultButton() const = 0;
    // A button that is not clickable ignores clicks.
    virtual void setClickable(bool clickable) = 0;
    // The button shows a swatch of the colour instead of a caption.
    virtual void setColorSwatch(uint8_t r, uint8_t g, uint8_t b) = 0;
};

} // namespace s::gui
