/*
 * Makes and shows the frameless, topmost, non-activating pop-up windows, with the popup owned by
 * the owner's top-level window rather than the owner itself.
 */
#include "platform/controls/Popup.h"

#include "platform/controls/Internal.h"

namespace plat::controls::detail {

// The given rectangle is in screen coordinates; a null owner gives an unowned popup.
window::Hwnd createPopupSurface(const char16_t* className, window::Hwnd owner, const Rect& r, void* params) {
    Hwnd top = owner ? window::getTopLevel(owner) : nullptr;
    return window::createWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, className, u"",
                                  WS_POPUP, r.left, r.top, r.width(), r.height(), top, 0, params);
}

void showPopupSurface(window::Hwnd popup, const Rect& r) {
    window::setWindowPos(popup, window::HWND_TOPMOST, r.left, r.top, r.width(), r.height(),
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

} // namespace plat::controls::detail
