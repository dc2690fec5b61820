// Default processing of messages.
#include <algorithm>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

// Opposite edges and corners share one cursor because they resize along the same axis; any other
// hit code gives null, which the WM_SETCURSOR case turns into the arrow.
Hcursor sizeCursorFor(int32_t hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return loadCursor(IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return loadCursor(IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return loadCursor(IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return loadCursor(IDC_SIZENESW);
    default:
        return nullptr;
    }
}

// A null text is stored as empty. Only a top-level window passes its title to the display: the
// UTF-8 copy is made under the lock, and setTitle runs after the lock is released; a surface id of
// 0 skips it.
void storeText(Hwnd hwnd, const char16_t* text) {
    std::string utf8;
    display::SurfaceId surface = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return;
        w->text = text ? text : u"";
        if (!w->parent) {
            surface = w->surface;
            gdi::toUtf8(w->text.data(), int32_t(w->text.size()), utf8);
        }
    }
    if (surface)
        if (display::Display* d = displayOf()) d->setTitle(surface, utf8);
}

} // namespace

LResult defWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
        // The creation name becomes the initial text; the message answers nonzero whether or not a
        // name was given.
        if (cs && cs->name) storeText(hwnd, cs->name);
        return 1;
    }
    case WM_SETICON:
        return reinterpret_cast<LResult>(
            detail::setIcon(hwnd, uint32_t(wParam), reinterpret_cast<Hicon>(lParam)));
    case WM_GETICON: {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return 0;
        // ICON_BIG selects the big icon; any other wParam value returns the small one.
        return reinterpret_cast<LResult>(wParam == ICON_BIG ? w->bigIcon : w->smallIcon);
    }
    case WM_SETTEXT:
        storeText(hwnd, reinterpret_cast<const char16_t*>(lParam));
        return 1;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        int32_t capacity = int32_t(wParam);
        if (!buffer || capacity <= 0) return 0;
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return 0;
        // One slot is kept for the terminator, so text is cut to capacity - 1 units: "Hello" with
        // capacity 4 copies "Hel" and returns 3, the count without the terminator.
        int32_t n = std::min<int32_t>(int32_t(w->text.size()), capacity - 1);
        std::copy(w->text.begin(), w->text.begin() + n, buffer);
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        // The length is in char16_t units without the terminator; an unknown window gives 0.
        return w ? LResult(w->text.size()) : 0;
    }
    case WM_NCHITTEST: {
        Rect r;
        // The window rectangle and the point in lParam are both in screen coordinates, and only
        // HTCLIENT or HTNOWHERE is answered here, so border and caption codes must come from a
        // window's own procedure.
        if (!getWindowRect(hwnd, &r)) return HTNOWHERE;
        return r.contains(xOfLParam(lParam), yOfLParam(lParam)) ? HTCLIENT : HTNOWHERE;
    }
    case WM_ERASEBKGND: {
        ColorRef color;
        bool has;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(hwnd);
            if (!w) return 0;
            has = w->cls->hasBackground;
            color = w->cls->background;
        }
        // The class colour was copied under the lock so the fill runs unlocked; 0 tells the sender
        // nothing was erased.
        if (!has) return 0;
        Rect r;
        getClientRect(hwnd, &r);
        gdi::fillSolidRect(reinterpret_cast<gdi::Hdc>(wParam), r, color);
        return 1;
    }
    case WM_PAINT: {
        PaintStruct ps;
        beginPaint(hwnd, &ps);
        endPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        destroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
        return 1;
    case WM_SETCURSOR: {
        Hwnd parent = nullptr;
        Hcursor classCursor = nullptr;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(hwnd);
            if (!w) return 0;
            parent = w->parent;
            classCursor = w->cls->cursor;
        }
        // The parent may choose the cursor for its children.
        if (parent && sendMessage(parent, WM_SETCURSOR, wParam, lParam)) return 1;
        // The hit-test code sits in the low word of lParam and is read as signed 16-bit so
        // negative codes keep their sign.
        int32_t hit = int16_t(loWord(uintptr_t(lParam)));
        if (hit == HTCLIENT) {
            // Without a class cursor the client area leaves the cursor as it is and answers 0.
            if (!classCursor) return 0;
            setCursor(classCursor);
            return 1;
        }
        Hcursor c = sizeCursorFor(hit);
        setCursor(c ? c : loadCursor(IDC_ARROW));
        return 0;
    }
    case WM_MOUSEACTIVATE: {
        Hwnd parent = nullptr;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(hwnd);
            parent = w ? w->parent : nullptr;
        }
        if (parent) {
            // A nonzero answer from the parent is returned unchanged; 0 falls through to
            // MA_ACTIVATE.
            LResult r = sendMessage(parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    }
    case WM_MOUSEWHEEL: {
        // Unhandled wheel turns travel up to the parent.
        Hwnd parent = nullptr;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(hwnd);
            parent = w ? w->parent : nullptr;
        }
        return parent ? sendMessage(parent, message, wParam, lParam) : 0;
    }
    case WM_ACTIVATE: {
        // Deactivation, and activation of a minimized window, leave the focus alone.
        if (loWord(wParam) == WA_INACTIVE || isIconic(hwnd)) return 0;
        // Activation gives the window the focus unless one of its children has it.
        Hwnd focus = getFocus();
        // getTopLevel(focus) == hwnd means the focus is already on this window or one of its
        // descendants.
        if (!focus || getTopLevel(focus) != hwnd) setFocus(hwnd);
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WindowPos*>(lParam);
        if (!wp) return 0;
        // setWindowPos has already added SWP_NOMOVE and SWP_NOSIZE when position or size stayed
        // the same, so WM_MOVE and WM_SIZE go out only on a real change.
        if (!(wp->flags & SWP_NOMOVE)) sendMessage(hwnd, WM_MOVE, 0, makeLParam(wp->x, wp->y));
        if (!(wp->flags & SWP_NOSIZE)) {
            Rect r;
            getClientRect(hwnd, &r);
            WParam kind = isZoomed(hwnd) ? SIZE_MAXIMIZED : (isIconic(hwnd) ? SIZE_MINIMIZED : SIZE_RESTORED);
            sendMessage(hwnd, WM_SIZE, kind, makeLParam(r.right, r.bottom));
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        // Only a top-level window starts a move or size loop; border codes HTLEFT..HTBOTTOMRIGHT
        // are packed into the low bits of SC_SIZE as 1..8, so HTLEFT gives 1.
        if (getTopLevel(hwnd) != hwnd) return 0;
        if (int32_t(intptr_t(wParam)) == HTCAPTION)
            sendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        else if (int32_t(intptr_t(wParam)) >= HTLEFT && int32_t(intptr_t(wParam)) <= HTBOTTOMRIGHT)
            sendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | WParam(intptr_t(wParam) - HTLEFT + 1), lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A caption double-click toggles between maximized and restored, only for top-level
        // windows with WS_MAXIMIZEBOX.
        if (int32_t(intptr_t(wParam)) == HTCAPTION && getTopLevel(hwnd) == hwnd &&
            (getWindowLong(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            sendMessage(hwnd, WM_SYSCOMMAND, isZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off to pick the command; SC_SIZE keeps its edge number
        // there.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            sendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOVE:
            runMoveLoop(hwnd, Point{xOfLParam(lParam), yOfLParam(lParam)}, HTCAPTION);
            return 0;
        // Low-bit values 0 and 9 to 15 start no loop; 1 maps back to HTLEFT, the inverse of the
        // packing in WM_NCLBUTTONDOWN.
        case SC_SIZE:
            // The low bits name the edge: 1 left ... 8 bottom right, in hit-test order.
            if ((wParam & 0xF) >= 1 && (wParam & 0xF) <= 8)
                runMoveLoop(hwnd, Point{xOfLParam(lParam), yOfLParam(lParam)},
                            int32_t(wParam & 0xF) + HTLEFT - 1);
            return 0;
        case SC_MINIMIZE:
            showWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            showWindow(hwnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            showWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        // Alt+F4 is posted, not sent, as SC_CLOSE to the top-level window, so the close is queued
        // rather than run inside this key message.
        if (wParam == VK_F4) (void)postMessage(getTopLevel(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace plat::window
