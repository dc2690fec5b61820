#pragma once
// A headless top-level box to attach containers to, and the mouse and paint messages tests
// drive them with.
#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/window/Window.h"

namespace guitest {

// A shown pop-up box of the toolkit's class at (x, y) on the headless screen.
inline s::gui::win::Box* topBox(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!s::gui::win::Toolkit::ensureWindowClass()) return nullptr;
    auto* root = s::thread::take<s::gui::win::Box>();
    if (!root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, plat::Rect{x, y, x + w, y + h},
                        nullptr, 0))
        return nullptr;
    root->setBounds(x, y, w, h);
    plat::window::showWindow(root->handle(), plat::SW_SHOWNA);
    return root;
}

inline void paintAll(s::gui::win::Box* root) {
    plat::window::redrawWindow(root->handle(), nullptr, nullptr,
                               plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN |
                                   plat::RDW_UPDATENOW);
    plat::window::present(root->handle());
}

// A mouse message at client point (x, y) of `c`'s native window.
inline plat::LResult mouse(const s::gui::IComponent* c, uint32_t message, int32_t x, int32_t y,
                           plat::WParam keys = 0) {
    return plat::window::sendMessage(s::gui::win::nativeOf(c), message, keys, plat::makeLParam(x, y));
}

inline plat::Rect screenRect(const s::gui::IComponent* c) {
    plat::Rect r;
    plat::window::getWindowRect(s::gui::win::nativeOf(c), &r);
    return r;
}

} // namespace guitest
