#pragma once
// The extras of a top-level window: opacity, hiding while the mouse is over it, system-wide
// hot keys and numbered timers. The window forwards its mouse moves to onMouseMove() and
// offers every message to handle() before its own processing.
#include <cstdint>

#include "gui/win/AppTimers.h"
#include "gui/win/HotKeys.h"
#include "gui/win/HoverHide.h"
#include "gui/win/IExtrasHost.h"
#include "gui/win/Opacity.h"

namespace s::gui::win {

class WindowExtras {
  public:
    explicit WindowExtras(IExtrasHost& host)
        : opacity(host), hover(host, opacity), hotKeys(host), timers(host) {}

    // The hover trigger: a mouse move over the client area or the frame.
    void onMouseMove() { hover.trigger(); }
    // Timer ids 1 to 6 and from 10000 up, WM_HOTKEY and the private messages of hot keys and
    // timers. False when the message is not handled here (the window goes on with it).
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);
    // The native window is being destroyed (WM_DESTROY, while its handle still works): every
    // hot key and its atom is let go, and hiding and opacity start afresh on the next window.
    void onDestroy();
    // Top-most changed: hiding ends and the opacity follows the new target.
    void onTopMostChanged();

    Opacity opacity;
    HoverHide hover;
    HotKeys hotKeys;
    AppTimers timers;
};

} // namespace s::gui::win
