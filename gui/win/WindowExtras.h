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

    // The window's operations under their own names.
    void setOpacity(int32_t percent, bool onlyWhileOnTop) { opacity.set(percent, onlyWhileOnTop); }
    void setHoverHide(bool enable, int32_t mode, bool onlyWhileOnTop, int32_t delaySeconds,
                      int32_t shrunkWidth, int32_t shrunkHeight, bool shiftKeeps) {
        hover.set(enable, mode, onlyWhileOnTop, delaySeconds, shrunkWidth, shrunkHeight, shiftKeeps);
    }
    bool isShrunk() const { return hover.isShrunk(); }
    bool isFaded() const { return hover.isFaded(); }
    bool isHoverHidden() const { return hover.isHoverHidden(); }
    bool registerHotKey(bool alt, bool ctrl, bool shift, bool win, uint32_t key, const char16_t* name,
                        bool showError) {
        return hotKeys.registerHotKey(alt, ctrl, shift, win, key, name, showError);
    }
    void unregisterHotKey(const char16_t* name) { hotKeys.unregisterHotKey(name); }
    void unregisterAllHotKeys() { hotKeys.unregisterAll(); }
    bool isHotKey(const char16_t* name) const { return hotKeys.isHotKey(name); }
    bool startTimer(uint64_t id, uint32_t periodMs) { return timers.start(id, periodMs); }
    void stopTimer(uint64_t id) { timers.stop(id); }
    uint64_t getTimerId() const { return timers.timerId(); }
    void markTimerHandled() { timers.markHandled(); }
    // Ends hover hiding with the current settings: before the window is minimised, maximised,
    // resized or its bounds are saved.
    void endHoverHiding() { hover.end(); }

    // The hover trigger: a mouse move over the client area or the frame.
    void onMouseMove() { hover.trigger(); }
    // Timer ids 1 to 6 and from 10000 up, WM_HOTKEY and the private messages of hot keys and
    // timers. False when the message is not handled here (the window goes on with it).
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);
    // The native window is being destroyed (WM_DESTROY, while its handle still works): every
    // hot key and its atom is let go, and hiding and opacity start afresh on the next window.
    void onDestroy();
    // Back to the settings of a new window (hover hiding off, fully opaque, no hot keys).
    void reset();
    // Top-most changed: hiding ends and the opacity follows the new target.
    void onTopMostChanged();

    Opacity opacity;
    HoverHide hover;
    HotKeys hotKeys;
    AppTimers timers;
};

} // namespace s::gui::win
