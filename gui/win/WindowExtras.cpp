/*
 * Routes a window's messages through its extras in a fixed order (hover timers, then hot keys,
 * then numbered timers) and resets or reapplies hover hiding and opacity on destroy, reset and
 * top-most changes.
 */
#include "gui/win/WindowExtras.h"

namespace s::gui::win {

bool WindowExtras::handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result) {
    // Hover hiding claims its own timer ids first, so hot keys and numbered timers only see the
    // timers it leaves.
    if (message == plat::WM_TIMER && hover.onTimer(uintptr_t(wParam))) {
        result = 0;
        return true;
    }
    return hotKeys.handle(message, wParam, lParam, result) || timers.handle(message, wParam, lParam, result);
}

void WindowExtras::onDestroy() {
    plat::LResult ignored = 0;
    hotKeys.handle(HotKeys::kUnregisterAllMessage, 0, 0, ignored);
    hover.forget();
    opacity.reset();
}

void WindowExtras::reset() {
    hover.forget();
    hover.set(false, 0, true, 5, 23, 23, false);
    opacity.clear();
}

void WindowExtras::onTopMostChanged() {
    hover.end();
    opacity.apply(opacity.target());
}

} // namespace s::gui::win
