#include "gui/win/WindowTray.h"

#include "gui/IPopupMenu.h"
#include "gui/IWindow.h"
#include "platform/gdi/Gdi.h"
#include "platform/shell/Tray.h"

namespace s::gui::win {

namespace w = plat::window;
namespace shell = plat::shell;

void WindowTray::setShowIcon(bool show) {
    state_.showIcon = show;
    if (show)
        addIcon();
    else if (!state_.inTray)
        removeIcon();
}

void WindowTray::setPinned(bool pin) {
    if (pin == state_.pinned) return;
    state_.pinned = pin;
    if (pin)
        addIcon();
    else if (!state_.inTray)
        removeIcon();
}

void WindowTray::setIcon(bool on) {
    if (on)
        addIcon();
    else
        removeIcon();
}

bool WindowTray::addIcon() {
    if (state_.iconShown) return true;
    if (!host_.trayWindow()) return false;
    shell::NotifyIconData d;
    d.hwnd = host_.trayWindow();
    d.flags = shell::NIF_MESSAGE | shell::NIF_ICON | shell::NIF_TIP;
    d.callbackMessage = kTrayMessage;
    d.icon = pictureOrDefault();
    d.tip = host_.trayTip();
    state_.iconShown = shell::shellNotifyIcon(shell::NIM_ADD, d);
    return state_.iconShown;
}

void WindowTray::removeIcon() {
    if (!state_.iconShown || state_.pinned) return;
    shell::NotifyIconData d;
    d.hwnd = host_.trayWindow();
    // A refused removal means the icon is gone already, with its window or with the
    // notification area itself: either way none is shown any more.
    (void)shell::shellNotifyIcon(shell::NIM_DELETE, d);
    state_.iconShown = false;
}

void WindowTray::iconize() {
    if (state_.inTray) return;
    // The icon comes first: without a notification area the window only minimises.
    if (!addIcon()) {
        host_.trayMinimize();
        return;
    }
    host_.trayMinimize();
    host_.trayHide();
    state_.inTray = true;
}

void WindowTray::leave() {
    if (!state_.inTray) return;
    state_.inTray = false;
    // The icon goes first: a notification area that hands the keyboard on as its icon leaves
    // it does so before the window asks for it, not after.
    if (!state_.showIcon && !state_.pinned) removeIcon();
    host_.trayComeBack();
}

void WindowTray::setPicture(const plat::display::IconImage& picture) {
    state_.picture = picture;
    modify(shell::NIF_ICON);
}

void WindowTray::smallIconChanged() {
    if (state_.picture.argb.empty()) modify(shell::NIF_ICON);
}

void WindowTray::tipChanged() {
    modify(shell::NIF_TIP);
}

void WindowTray::update() {
    modify(shell::NIF_ICON | shell::NIF_TIP);
}

void WindowTray::modify(uint32_t flags) {
    if (!state_.iconShown || !host_.trayWindow()) return;
    shell::NotifyIconData d;
    d.hwnd = host_.trayWindow();
    d.flags = flags;
    if (flags & shell::NIF_ICON) d.icon = pictureOrDefault();
    if (flags & shell::NIF_TIP) d.tip = host_.trayTip();
    // A refused change means the icon went with its notification area; the next start of
    // tray mode adds it anew.
    if (!shell::shellNotifyIcon(shell::NIM_MODIFY, d)) state_.iconShown = false;
}

plat::display::IconImage WindowTray::pictureOrDefault() const {
    const plat::display::IconImage& own = state_.picture;
    if (own.width > 0 && own.height > 0 && !own.argb.empty()) return own;
    // The window's small icon, as the task bar shows it.
    plat::Size size{};
    w::Hicon icon = host_.traySmallIcon();
    if (icon && w::getIconSize(icon, &size) && size.cx > 0 && size.cy > 0) {
        plat::display::IconImage small;
        small.width = size.cx;
        small.height = size.cy;
        small.argb.resize(size_t(size.cx) * size_t(size.cy));
        if (w::getIconPixels(icon, small.argb.data(), small.argb.size())) return small;
    }
    plat::display::IconImage square;
    square.width = square.height = 16;
    uint32_t c = plat::gdi::getSysColor(plat::gdi::COLOR_HIGHLIGHT);
    uint32_t argb =
        0xFF000000u | (uint32_t(plat::redOf(c)) << 16) | (uint32_t(plat::greenOf(c)) << 8) | plat::blueOf(c);
    square.argb.assign(16 * 16, argb);
    return square;
}

bool WindowTray::handle(uint32_t message, plat::WParam, plat::LParam lParam, plat::LResult& result) {
    if (message != kTrayMessage) return false;
    onMouse(uint32_t(lParam));
    result = 0;
    return true;
}

void WindowTray::onMouse(uint32_t mouseMessage) {
    switch (mouseMessage) {
    case plat::WM_LBUTTONDOWN:
        if (state_.clickToggles) {
            if (state_.inTray) {
                host_.trayRestore();
            } else if (host_.trayWindowActive()) {
                iconize();
            } else {
                host_.trayActivate();
            }
        }
        host_.trayRaise(IWindow::kTrayLeftClick);
        break;
    case plat::WM_RBUTTONDOWN:
        host_.trayRaise(IWindow::kTrayRightClick);
        openMenu();
        break;
    case plat::WM_MOUSEMOVE:
        if (host_.trayHidesPointer()) w::setCursor(w::loadCursor(plat::IDC_ARROW));
        break;
    default:
        break;
    }
}

void WindowTray::openMenu() {
    IPopupMenu* menu = state_.menu;
    if (!menu) return;
    // In the foreground, so that a click elsewhere closes the menu. A window hidden in the
    // tray stays hidden: the menu is a window of its own.
    w::Hwnd h = host_.trayWindow();
    bool shown = host_.trayWindowShown();
    if (shown) w::setForegroundWindow(h);
    plat::Point p{0, 0};
    if (!w::getCursorPos(&p)) return;
    menu->trackAbove(p.x, p.y, host_.trayMenuOwner());
    if (shown) w::setForegroundWindow(h);
}

} // namespace s::gui::win
