#pragma once
// What the window's extras (opacity, hover hiding, hot keys, numbered timers) need from the
// top-level window they belong to. Everything is called on the window's own thread.
#include <cstdint>

#include "platform/window/Window.h"

namespace s::gui::win {

class IExtrasHost {
  public:
    virtual ~IExtrasHost() = default;
    // The native window, null before it exists and after it is gone.
    virtual plat::window::Hwnd extrasWindow() const = 0;
    // Whether the window stays on top of the others.
    virtual bool extrasTopMost() const = 0;
    // Raises a window event to the window's listeners: kEventHotKey or kEventTimer.
    virtual void extrasRaise(int32_t event) = 0;
    // Shows the information box with `text`.
    virtual void extrasInform(const char16_t* text) = 0;
};

constexpr int32_t kEventHotKey = 23;
constexpr int32_t kEventTimer = 26;

} // namespace s::gui::win
