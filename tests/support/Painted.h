#pragma once
// Waiting for a window of the test program to be on the screen as it is now: its thread has
// painted everything it had to, and the picture has reached the display. Pixels read then
// (a screenshot, the headless screen) are the window's latest, on a loaded machine too.
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace kn::test {

// Whether `hwnd` or a shown window inside it has a part left to paint (a hidden one keeps
// what it has to paint until it is shown).
inline bool leftToPaint(plat::window::Hwnd hwnd) {
    namespace w = plat::window;
    if (!w::isWindowVisible(hwnd)) return false;
    if (w::getUpdateRect(hwnd, nullptr, false)) return true;
    for (w::Hwnd child = w::getWindow(hwnd, plat::GW_CHILD); child;
         child = w::getWindow(child, plat::GW_HWNDNEXT))
        if (leftToPaint(child)) return true;
    return false;
}

// True once the thread of the top-level window `top` has nothing of it left to paint; what it
// drew is then pushed to the display at once (as the thread does itself when it runs idle).
// Call it until it holds: `eventually([&] { return painted(top); })`.
inline bool painted(plat::window::Hwnd top) {
    namespace w = plat::window;
    if (!w::isWindow(top)) return false;
    // A message sent now is handled between two of the thread's messages: never in the
    // middle of a paint.
    w::sendMessage(top, plat::WM_NULL, 0, 0);
    if (leftToPaint(top)) return false;
    w::present(top);
    return true;
}

} // namespace kn::test
