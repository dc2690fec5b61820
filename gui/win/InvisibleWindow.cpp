/*
 * Creates the hidden helper window and tears it down. close sends TKM_CLOSE so that handleMessage
 * destroys the window on its own thread, then detaches if the handle is still held.
 */
#include "gui/win/InvisibleWindow.h"

#include "gui/win/Toolkit.h"

namespace s::gui::win {

namespace w = plat::window;

InvisibleWindow::~InvisibleWindow() {
    close();
}

bool InvisibleWindow::create() {
    // Calling create again once the window exists just returns true.
    if (handle()) return true;
    if (!Toolkit::ensureWindowClass() || !createEx(plat::WS_EX_TOOLWINDOW, kWindowClassName, u"",
                                                   plat::WS_POPUP, plat::Rect{0, 0, 1, 1}, nullptr, 0)) {
        Toolkit::reportFailure(nullptr, u"Window Creation Failed!");
        return false;
    }
    w::showWindow(handle(), plat::SW_HIDE);
    return true;
}

void InvisibleWindow::close() {
    if (w::Hwnd h = handle()) {
        w::sendMessage(h, TKM_CLOSE, 0, 0);
        // Detaches only when destroyWindow has not already cleared the handle.
        if (handle()) detach();
    }
}

bool InvisibleWindow::handleMessage(plat::LResult& result, uint32_t message, plat::WParam, plat::LParam) {
    if (message != TKM_CLOSE) return false;
    destroyWindow();
    result = 0;
    return true;
}

} // namespace s::gui::win
