/*
 * Runs numbered application timers through the extras window: start and stop send the window a
 * private message, and handle turns that message into a platform timer offset by kFirstPlatformId.
 * Each matching WM_TIMER tick records the application id and raises kEventTimer.
 */
#include "gui/win/AppTimers.h"

namespace s::gui::win {

namespace w = plat::window;

bool AppTimers::start(uint64_t id, uint32_t periodMs) {
    w::Hwnd hwnd = host_.extrasWindow();
    if (!hwnd) return false;
    // Stopping first means a restart with the same id replaces the running timer.
    stop(id);
    return w::sendMessage(hwnd, kStartMessage, plat::WParam(id), plat::LParam(periodMs)) != 0;
}

void AppTimers::stop(uint64_t id) {
    if (w::Hwnd hwnd = host_.extrasWindow()) w::sendMessage(hwnd, kStopMessage, plat::WParam(id), 0);
}

bool AppTimers::handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result) {
    w::Hwnd hwnd = host_.extrasWindow();
    switch (message) {
    case kStartMessage:
        // An id whose platform id would wrap around is refused.
        result = hwnd && uintptr_t(wParam) <= UINTPTR_MAX - kFirstPlatformId &&
                 w::setTimer(hwnd, uintptr_t(wParam) + kFirstPlatformId, uint32_t(lParam), nullptr) != 0;
        return true;
    case kStopMessage:
        if (hwnd && uintptr_t(wParam) <= UINTPTR_MAX - kFirstPlatformId)
            w::killTimer(hwnd, uintptr_t(wParam) + kFirstPlatformId);
        result = 0;
        return true;
    case plat::WM_TIMER:
        // Platform timers below kFirstPlatformId belong to others and go on to default processing.
        if (uintptr_t(wParam) < kFirstPlatformId) return false;
        // The id is stored and handled_ is cleared before the event is raised, so listeners read
        // this tick's id through timerId() and mark only this tick.
        timerId_ = uint64_t(wParam) - kFirstPlatformId;
        handled_ = false;
        host_.extrasRaise(kEventTimer);
        result = 0;
        return handled_;
    default:
        return false;
    }
}

} // namespace s::gui::win
