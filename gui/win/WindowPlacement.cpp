/*
 * Keeps a top-level window's bounds in step with the application's settings and the screens.
 * Values pass to and from the settings through toStoredPixels and fromStoredPixels. Checks for a
 * lost window and clamping use the virtual screen and the monitor list. handle clamps
 * WM_WINDOWPOSCHANGING while keepInScreen is on. boundsChanged and sizeKindChanged track the
 * restore rectangle and the maximised state, and store them when the window is minimised or
 * maximised.
 */
#include "gui/win/WindowPlacement.h"

#include <algorithm>

#include "gui/IWindowSettings.h"

namespace s::gui::win {

namespace w = plat::window;

namespace {

// The rectangle that spans every monitor, built from its origin and extent.
plat::Rect virtualScreen() {
    int32_t x = w::getSystemMetrics(plat::SM_XVIRTUALSCREEN), y = w::getSystemMetrics(plat::SM_YVIRTUALSCREEN);
    return plat::Rect{x, y, x + w::getSystemMetrics(plat::SM_CXVIRTUALSCREEN),
                      y + w::getSystemMetrics(plat::SM_CYVIRTUALSCREEN)};
}

int32_t toStored(int32_t v) {
    return IWindowSettings::toStoredPixels(v);
}

// Only a value that was found is converted; otherwise *v is left as it was. Returning `found` lets
// calls chain inside conditions.
bool readStored(bool found, int32_t* v) {
    if (found) *v = IWindowSettings::fromStoredPixels(*v);
    return found;
}

} // namespace

plat::Rect WindowPlacement::workArea() const {
    w::MonitorInfo mi;
    w::Hwnd h = host_.placedWindow();
    // Before the native window exists, the monitor nearest the toolkit's bounds is used.
    w::Hmonitor m = h ? w::monitorFromWindow(h, plat::MONITOR_DEFAULTTONEAREST)
                      : w::monitorFromRect(host_.placedBounds(), plat::MONITOR_DEFAULTTONEAREST);
    if (m && w::getMonitorInfo(m, &mi)) return mi.work;
    // When no monitor information is available, the primary screen's full size is used.
    return plat::Rect{0, 0, w::getSystemMetrics(plat::SM_CXSCREEN), w::getSystemMetrics(plat::SM_CYSCREEN)};
}

bool WindowPlacement::isOnScreen() const {
    if (!state_.checkPositionOnShow) return true;
    plat::Rect b = host_.placedBounds();
    // A window at most 10 pixels wide or tall counts as lost.
    if (b.width() <= 10 || b.height() <= 10) return false;
    plat::Rect v = virtualScreen();
    // At least 10 pixels must overlap the virtual screen. For example, with v.right 1920, left
    // 1910 is kept but 1911 is lost.
    if (b.left > v.right - 10 || b.right - v.left <= 9) return false;
    if (b.top > v.bottom - 10 || b.bottom - v.top <= 9) return false;
    // Inside the virtual screen may still be off every monitor (between monitors of
    // different sizes): such a window is as lost as one off the screen.
    return w::monitorFromRect(b, plat::MONITOR_DEFAULTTONULL) != nullptr;
}

void WindowPlacement::centre() {
    w::MonitorInfo mi;
    w::Hmonitor m = w::monitorFromPoint(plat::Point{0, 0}, plat::MONITOR_DEFAULTTOPRIMARY);
    if (!m || !w::getMonitorInfo(m, &mi)) return;
    plat::Rect b = host_.placedBounds();
    // The max keeps a window larger than the work area at the work area's left and top edges. For
    // example, a window 2000 wide on a work area 1920 wide gives −40, which becomes 0.
    int32_t x = std::max(mi.work.left + (mi.work.width() - b.width()) / 2, mi.work.left);
    int32_t y = std::max(mi.work.top + (mi.work.height() - b.height()) / 2, mi.work.top);
    host_.placeAt(x, y);
}

void WindowPlacement::setKeepInScreen(bool on) {
    state_.keepInScreen = on;
    w::Hwnd h = host_.placedWindow();
    if (!on || !host_.placedShown() || !h) return;
    // The position-changing handler clamps it.
    plat::Rect b = host_.placedBounds();
    // Moving to the same position sends WM_WINDOWPOSCHANGING, and handle clamps it there.
    w::setWindowPos(h, nullptr, b.left, b.top, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

void WindowPlacement::clamp(w::WindowPos* pos) {
    plat::Rect area;
    // With two or more monitors the whole virtual screen is the limit; with one monitor it is the
    // primary work area.
    if (w::getSystemMetrics(plat::SM_CMONITORS) >= 2) {
        area = virtualScreen();
    } else {
        w::MonitorInfo mi;
        if (!w::getMonitorInfo(w::monitorFromPoint(plat::Point{0, 0}, plat::MONITOR_DEFAULTTOPRIMARY), &mi))
            return;
        area = mi.work;
    }
    plat::Rect now;
    // If the current rectangle is unknown, pos is left as it is.
    if (!w::getWindowRect(host_.placedWindow(), &now)) return;
    // A change of size only is clamped from the current position.
    int32_t x = (pos->flags & plat::SWP_NOMOVE) ? now.left : pos->x;
    int32_t y = (pos->flags & plat::SWP_NOMOVE) ? now.top : pos->y;
    int32_t width = (pos->flags & plat::SWP_NOSIZE) ? now.width() : pos->cx;
    int32_t height = (pos->flags & plat::SWP_NOSIZE) ? now.height() : pos->cy;
    int32_t nx = x, ny = y;
    // Right and bottom are clamped before left and top, so an oversized window aligns to the
    // top-left. For example, area 0..1920, width 2000 and x 100 gives −80, then 0.
    if (nx + width > area.right) nx = area.right - width;
    if (ny + height > area.bottom) ny = area.bottom - height;
    if (nx < area.left) nx = area.left;
    if (ny < area.top) ny = area.top;
    if (nx == x && ny == y) return;
    pos->x = nx;
    pos->y = ny;
    // NOMOVE is cleared so that a size-only change still takes the new position.
    pos->flags &= ~plat::SWP_NOMOVE;
}

void WindowPlacement::moveIntoScreen() {
    if (host_.placedMaximized()) return;
    plat::Rect v = virtualScreen();
    plat::Rect b = host_.placedBounds();
    int32_t x = b.left, y = b.top;
    if (x + b.width() > v.right) x = v.right - b.width();
    if (y + b.height() > v.bottom) y = v.bottom - b.height();
    if (x < v.left) x = v.left;
    if (y < v.top) y = v.top;
    if (x != b.left || y != b.top) host_.placeAt(x, y);
}

void WindowPlacement::applyStored() {
    IWindowSettings* settings = state_.settings;
    if (!settings) return;
    plat::Rect v = virtualScreen();
    int32_t vw = v.width(), vh = v.height();
    // std::clamp needs its low bound to be at most its high bound; the max(…, 10) keeps that true
    // on a tiny virtual screen.
    int32_t width = std::clamp(settings->defaultWidth(), 10, std::max(vw, 10));
    int32_t height = std::clamp(settings->defaultHeight(), 10, std::max(vh, 10));
    int32_t stored = 0;
    // A stored extent replaces the default only when isUsableExtent accepts it against the virtual
    // screen.
    if (readStored(settings->getWidth(&stored), &stored) && IWindowSettings::isUsableExtent(stored, vw))
        width = stored;
    if (readStored(settings->getHeight(&stored), &stored) && IWindowSettings::isUsableExtent(stored, vh))
        height = stored;
    int32_t x = 0, y = 0;
    // A position is used only when both x and y are stored; otherwise only the size is applied.
    if (readStored(settings->getX(&x), &x) && readStored(settings->getY(&y), &y)) {
        host_.placeBounds(x, y, width, height);
        // isOnScreen tests the bounds just placed.
        if (!isOnScreen()) centre();
    } else {
        host_.placeSize(width, height);
    }
}

void WindowPlacement::beforeShow() {
    IWindowSettings* settings = state_.settings;
    if (host_.placedMaximized() || !settings) return;
    if (settings->isMaximized()) {
        host_.placeMaximized();
    } else if (!state_.keepInScreen && state_.checkPositionOnShow) {
        int32_t x = 0, y = 0;
        if (!settings->getX(&x) || !settings->getY(&y) || !isOnScreen()) centre();
    }
}

void WindowPlacement::save() {
    IWindowSettings* settings = state_.settings;
    if (!settings || !host_.placedShown()) return;
    // While maximised, only the flag is stored, so the stored bounds stay the ones to restore to.
    if (host_.placedMaximized()) {
        if (!settings->isMaximized()) settings->setMaximized(true);
        return;
    }
    if (host_.placedMinimized()) return;
    if (settings->isMaximized()) settings->setMaximized(false);
    plat::Rect b = host_.placedBounds();
    int32_t x = toStored(b.left), y = toStored(b.top), width = toStored(b.width()), height = toStored(b.height());
    int32_t v = 0;
    // Each value is written only when it is missing or different.
    if (!settings->getX(&v) || v != x) settings->setX(x);
    if (!settings->getY(&v) || v != y) settings->setY(y);
    if (!settings->getWidth(&v) || v != width) settings->setWidth(width);
    if (!settings->getHeight(&v) || v != height) settings->setHeight(height);
}

void WindowPlacement::boundsChanged(const plat::Rect& r) {
    // Only bounds in the normal state are recorded, so restoreRect keeps what maximise or minimise
    // return to.
    if (!host_.placedMaximized() && !host_.placedMinimized()) state_.restoreRect = r;
}

void WindowPlacement::saveRestoreBounds(bool maximized) {
    IWindowSettings* settings = state_.settings;
    if (!settings) return;
    const plat::Rect& r = state_.restoreRect;
    settings->setMaximized(maximized);
    settings->setRestoreBounds(toStored(r.left), toStored(r.top), toStored(r.width()), toStored(r.height()));
}

void WindowPlacement::sizeKindChanged(plat::WParam kind) {
    if (kind == plat::SIZE_RESTORED) {
        // Only a restore from maximised lays out and saves. After a minimise, maximized is already
        // false.
        if (!state_.maximized) return;
        state_.maximized = false;
        host_.placedLayout();
        save();
    } else if (kind == plat::SIZE_MINIMIZED) {
        // Minimising clears the maximised flag and stores the restore bounds with maximised set to
        // false.
        state_.maximized = false;
        saveRestoreBounds(false);
    } else if (kind == plat::SIZE_MAXIMIZED) {
        state_.maximized = true;
        host_.placedLayout();
        saveRestoreBounds(true);
    }
}

bool WindowPlacement::handle(uint32_t message, plat::WParam, plat::LParam lParam, plat::LResult&) {
    // A null lParam, and a minimised or maximised window, are passed through unclamped.
    if (message == plat::WM_WINDOWPOSCHANGING && state_.keepInScreen && lParam && !host_.placedMinimized() &&
        !host_.placedMaximized())
        clamp(reinterpret_cast<w::WindowPos*>(lParam));
    return false;
}

} // namespace s::gui::win
