/*
 * Switches a top-level window between the native frame and a skinned one, and applies the rules of
 * a user resize. Every style change goes through setStyleBits; the setters record their choices in
 * state_ so that setNative can rebuild the boxes and thick frame from them. applyDrawer chooses
 * the native frame when no drawer is set and then applies the drawer's region. handle answers
 * WM_NCHITTEST through hitTest and WM_SIZING through sizingRules. sizingRules caps the height,
 * lets the host's sizing listeners change the rectangle, and then enforces the minimum size.
 */
#include "gui/win/WindowFrame.h"

#include "gui/drawer/IWindow.h"
#include "platform/gdi/Gdi.h"

namespace s::gui::win {

namespace w = plat::window;

void WindowFrame::setStyleBits(uint32_t add, uint32_t remove, bool ex) {
    w::Hwnd h = host_.frameWindow();
    if (!h) return;
    int32_t index = ex ? plat::GWL_EXSTYLE : plat::GWL_STYLE;
    uint32_t style = uint32_t(w::getWindowLong(h, index));
    // Removal is applied before addition, so a bit that is in both masks ends up set. When the
    // style would not change, the window is left untouched.
    uint32_t next = (style & ~remove) | add;
    if (next == style) return;
    w::setWindowLong(h, index, intptr_t(next));
    // SWP_FRAMECHANGED makes the window recompute its non-client area for the new styles without
    // moving, sizing, reordering or activating it.
    w::setWindowPos(h, nullptr, 0, 0, 0, 0,
                    plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE |
                        plat::SWP_FRAMECHANGED);
}

void WindowFrame::setStyleBit(uint32_t bit, bool on, bool ex) {
    if (on)
        setStyleBits(bit, 0, ex);
    else
        setStyleBits(0, bit, ex);
}

void WindowFrame::setNative(bool on) {
    constexpr uint32_t kExEdges = plat::WS_EX_WINDOWEDGE | plat::WS_EX_CLIENTEDGE | plat::WS_EX_STATICEDGE;
    const State& s = state_;
    // The boxes the window asked for, kept across frame switches. For example, maximizeBox true
    // and minimizeBox false: the frameless branch removes both boxes and adds back only
    // WS_MAXIMIZEBOX.
    uint32_t boxes = (s.maximizeBox ? plat::WS_MAXIMIZEBOX : 0) | (s.minimizeBox ? plat::WS_MINIMIZEBOX : 0);
    if (on) {
        // WS_OVERLAPPEDWINDOW brings the caption, system menu, thick frame and both boxes. Only a
        // window that is not resizable then loses the thick frame again.
        setStyleBits(plat::WS_OVERLAPPEDWINDOW, plat::WS_POPUP, false);
        if (!s.resizable) setStyleBits(0, plat::WS_THICKFRAME, false);
        setStyleBits(kExEdges, 0, true);
    } else {
        setStyleBits(plat::WS_POPUP | plat::WS_SYSMENU | boxes | (s.resizable ? plat::WS_THICKFRAME : 0),
                     plat::WS_CAPTION | plat::WS_MAXIMIZEBOX | plat::WS_MINIMIZEBOX |
                         (s.resizable ? 0 : plat::WS_THICKFRAME),
                     false);
        setStyleBits(0, kExEdges, true);
    }
}

void WindowFrame::setSystemMenu(bool on) {
    setStyleBit(plat::WS_SYSMENU, on, false);
}

void WindowFrame::setCaption(bool on) {
    setStyleBit(plat::WS_CAPTION, on, false);
}

void WindowFrame::setToolWindow(bool on) {
    setStyleBit(plat::WS_EX_TOOLWINDOW, on, true);
}

void WindowFrame::setClientEdge(bool on) {
    setStyleBit(plat::WS_EX_CLIENTEDGE, on, true);
}

void WindowFrame::setAppWindowStyle(bool on) {
    state_.appWindowStyle = on;
    w::Hwnd h = host_.frameWindow();
    if (!h) return;
    // Task bars read the kind of a window when it is mapped: a shown one goes and comes back.
    bool wasShown = host_.frameShown();
    // Hidden and shown again with SW_SHOWNA so that the new kind is read without activating the
    // window.
    if (wasShown) w::showWindow(h, plat::SW_HIDE);
    setStyleBit(plat::WS_EX_APPWINDOW, on, true);
    if (wasShown) w::showWindow(h, plat::SW_SHOWNA);
}

void WindowFrame::setResizable(bool on) {
    state_.resizable = on;
    setStyleBit(plat::WS_THICKFRAME, on, false);
}

void WindowFrame::setMaximizeBox(bool on) {
    state_.maximizeBox = on;
    setStyleBit(plat::WS_MAXIMIZEBOX, on, false);
}

void WindowFrame::setMinimizeBox(bool on) {
    state_.minimizeBox = on;
    setStyleBit(plat::WS_MINIMIZEBOX, on, false);
}

void WindowFrame::applyDrawer() {
    // No drawer means the window manager's frame. A drawer means the window draws its own frame,
    // with no native frame.
    setNative(state_.drawer == nullptr);
    applyShape();
}

void WindowFrame::applyShape() {
    w::Hwnd h = host_.frameWindow();
    if (!h) return;
    if (!state_.drawer) {
        // A null region removes any shape earlier given by a drawer, and the window is redrawn.
        w::setWindowRgn(h, nullptr, true);
        return;
    }
    plat::gdi::Hrgn rgn = state_.drawer->createRegion(0, 0, host_.frameWidth(), host_.frameHeight());
    // Once the region is accepted it belongs to the system; only a refused region is deleted here.
    if (rgn && !w::setWindowRgn(h, rgn, true)) plat::gdi::deleteRegion(rgn);
}

int32_t WindowFrame::hitCode(int32_t x, int32_t y, int32_t w, int32_t h) {
    constexpr int32_t kBand = 5, kCorner = 30;
    // The right band is tested first, then bottom, left and top. For a 200×100 window: (197, 2) is
    // HTTOPRIGHT, (100, 97) is HTBOTTOM, and (2, 80) is HTBOTTOMLEFT because 80 > 100 − 30.
    if (x > w - kBand)
        return y > h - kCorner ? plat::HTBOTTOMRIGHT : y < kCorner ? plat::HTTOPRIGHT : plat::HTRIGHT;
    if (y > h - kBand)
        return x > w - kCorner ? plat::HTBOTTOMRIGHT : x < kCorner ? plat::HTBOTTOMLEFT : plat::HTBOTTOM;
    if (x < kBand) return y > h - kCorner ? plat::HTBOTTOMLEFT : y < kCorner ? plat::HTTOPLEFT : plat::HTLEFT;
    if (y < kBand) return x > w - kCorner ? plat::HTTOPRIGHT : x < kCorner ? plat::HTTOPLEFT : plat::HTTOP;
    return plat::HTCLIENT;
}

bool WindowFrame::handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result) {
    switch (message) {
    case plat::WM_NCHITTEST:
        // The platform answers alone unless the window drags by its surface or draws its frame.
        if (!host_.frameEasyDrag() && !state_.drawer) return false;
        result = hitTest(wParam, lParam);
        return true;
    case plat::WM_SIZING:
        sizingRules(wParam, reinterpret_cast<plat::Rect*>(lParam));
        // TRUE tells the platform that the rectangle may have been changed.
        result = 1;
        return true;
    default:
        return false;
    }
}

plat::LResult WindowFrame::hitTest(plat::WParam wParam, plat::LParam lParam) {
    plat::LResult answer = host_.frameDefaultHitTest(wParam, lParam);
    // Parts the platform has already identified (caption, borders, buttons) are kept as they are.
    if (answer != plat::HTCLIENT) return answer;
    // The high bit of the async state means the right button is down. Such clicks stay on the
    // client area rather than being turned into a drag.
    bool rightHeld = (w::getAsyncKeyState(plat::VK_RBUTTON) & 0x8000) != 0;
    // Only a skinned, resizable, non-maximised window gets resize zones inside its client area.
    // The point in lParam is in screen coordinates, so it is made relative to the window
    // rectangle.
    if (state_.drawer && state_.resizable && !host_.frameMaximized()) {
        plat::Rect r;
        w::getWindowRect(host_.frameWindow(), &r);
        int32_t code =
            hitCode(plat::xOfLParam(lParam) - r.left, plat::yOfLParam(lParam) - r.top, r.width(), r.height());
        if (code != plat::HTCLIENT) return code;
    }
    // HTCAPTION makes the platform move the window when its surface is dragged.
    if (host_.frameEasyDrag() && !rightHeld) return plat::HTCAPTION;
    return answer;
}

void WindowFrame::sizingRules(plat::WParam edge, plat::Rect* rect) {
    // The platform's edge codes, in the window's numbering (1 left, 2 right, 3 top,
    // 4 bottom, 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right).
    static constexpr int32_t kEdge[9] = {0, 1, 2, 3, 5, 6, 4, 7, 8};
    State& s = state_;
    // Maps the platform's WMSZ value to the window's numbering. For example, WMSZ_BOTTOM (6)
    // becomes 4 and WMSZ_TOPLEFT (4) becomes 5; anything above 8 becomes 0.
    s.sizingEdge = edge <= 8 ? kEdge[edge] : 0;
    s.sizingRect = *rect;
    int32_t maxH = host_.frameWorkAreaHeight();
    bool bottomEdge = s.sizingEdge == 4 || s.sizingEdge == 7 || s.sizingEdge == 8;
    // The edge the user drags is the one that gives way. For example, with maxH 1000, a top-edge
    // drag from 0..1200 becomes 200..1200, while a bottom drag becomes 0..1000.
    if (maxH > 0 && s.sizingRect.height() > maxH) {
        if (bottomEdge)
            s.sizingRect.bottom = s.sizingRect.top + maxH;
        else
            s.sizingRect.top = s.sizingRect.bottom - maxH;
    }
    // Listeners run after the height cap and before the minimum-size checks, so the minimum wins
    // over any change they make.
    host_.frameRaiseSizing();
    if (s.keepMinWidth) {
        int32_t minW = host_.frameMinimumWidth();
        if (s.sizingRect.width() < minW) {
            // A drag of a left edge keeps the right side. For example, with minW 300, left 100 and
            // right 250, left becomes −50.
            if (s.sizingEdge == 1 || s.sizingEdge == 5 || s.sizingEdge == 7)
                s.sizingRect.left = s.sizingRect.right - minW;
            else
                s.sizingRect.right = s.sizingRect.left + minW;
        }
    }
    if (s.keepMinHeight) {
        int32_t minH = host_.frameMinimumHeight();
        if (s.sizingRect.height() < minH) {
            if (s.sizingEdge == 3 || s.sizingEdge == 5 || s.sizingEdge == 6)
                s.sizingRect.top = s.sizingRect.bottom - minH;
            else
                s.sizingRect.bottom = s.sizingRect.top + minH;
        }
    }
    *rect = s.sizingRect;
}

} // namespace s::gui::win
