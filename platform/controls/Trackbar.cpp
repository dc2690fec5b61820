// The "msctls_trackbar32" class: a slider over a range; moves are reported to the parent
// with WM_HSCROLL (WM_VSCROLL when vertical), the track bar in lParam.
#include <algorithm>

#include "platform/controls/Internal.h"

namespace plat::controls::detail {

namespace {

constexpr int32_t kThumbW = 10;

struct TrackData {
    int32_t min = 0;
    int32_t max = 100;
    int32_t pos = 0;
    int32_t page = 20;
    int32_t line = 1;
    bool dragging = false;
    int32_t grab = 0;
    bool focused = false;
};

Store<TrackData>& tracks() {
    static Store<TrackData>* s = new Store<TrackData>;
    return *s;
}

bool vertical(Hwnd h) {
    return styleOf(h) & TBS_VERT;
}

// The channel the thumb's centre runs along, in client pixels of the long axis.
void channel(Hwnd h, int32_t& from, int32_t& to) {
    Rect rc;
    window::getClientRect(h, &rc);
    int32_t len = vertical(h) ? rc.height() : rc.width();
    from = kThumbW / 2 + 2;
    // Example: a client width of 100 gives from = 7 and to = 93. A width under 14 makes to equal
    // from, which leaves a channel of zero length.
    to = std::max(from, len - kThumbW / 2 - 2);
}

int32_t thumbAt(Hwnd h, const TrackData* d) {
    int32_t from, to;
    channel(h, from, to);
    // The span is at least 1, so an empty or inverted range (max <= min) puts the thumb at from
    // instead of dividing by zero. Example: range 0..100, pos 50 and channel 7..93 give 7 + 86 *
    // 50 / 100 = 50.
    int64_t span = std::max<int64_t>(1, int64_t(d->max) - d->min);
    return from + int32_t((to - from) * (int64_t(d->pos) - d->min) / span);
}

int32_t posAt(Hwnd h, const TrackData* d, int32_t along) {
    int32_t from, to;
    channel(h, from, to);
    // On a channel of zero length every point maps to the range's minimum.
    if (to <= from) return d->min;
    int64_t span = int64_t(d->max) - d->min;
    // This is the inverse of thumbAt, with the point clamped to the channel first, and the
    // division truncates. Example: channel 7..93, range 0..100 and along 50 give 0 + 43 * 100 / 86
    // = 50.
    return d->min + int32_t((int64_t(std::clamp(along, from, to)) - from) * span / (to - from));
}

void notify(Hwnd h, uint32_t code, int32_t pos) {
    Hwnd parent = window::getParent(h);
    if (!parent) return;
    // The notification code and the position travel together in wParam. The track bar's own handle
    // goes in lParam, so a parent with several track bars can tell them apart.
    window::sendMessage(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, makeWParam(code, uint32_t(pos)),
                        reinterpret_cast<LParam>(h));
}

bool setPos(Hwnd h, TrackData* d, int32_t pos) {
    // The upper bound is max(min, max), so an inverted range pins the position to min. The false
    // result when nothing changed lets the drag code skip TB_THUMBTRACK.
    pos = std::clamp(pos, d->min, std::max(d->min, d->max));
    if (pos == d->pos) return false;
    d->pos = pos;
    window::invalidateRect(h, nullptr, false);
    return true;
}

// A move asked by the user: the new position, then the parent hears the request.
void userMove(Hwnd h, TrackData* d, uint32_t code, int32_t pos) {
    // The parent hears the request even when clamping left the position unchanged. For example,
    // Home pressed at the minimum still sends TB_TOP and TB_ENDTRACK.
    setPos(h, d, pos);
    notify(h, code, d->pos);
    notify(h, TB_ENDTRACK, d->pos);
}

} // namespace

namespace {

void paintTrackbar(Hwnd hwnd, TrackData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(hwnd, &rc);
    // The default colours are button text on button face; the client area is filled only when the
    // returned colours ask for a background fill.
    Colors c = askColors(hwnd, dc, WM_CTLCOLORSTATIC, gdi::getSysColor(gdi::COLOR_BTNTEXT),
                         gdi::getSysColor(gdi::COLOR_BTNFACE));
    if (c.fillBack) gdi::fillSolidRect(dc, rc, c.back);
    int32_t from, to;
    channel(hwnd, from, to);
    int32_t t = thumbAt(hwnd, d);
    bool v = vertical(hwnd);
    int32_t mid = v ? rc.width() / 2 : rc.height() / 2;
    // The channel is a bar 4 pixels thick, centred across the short axis and running from from to
    // to along the long axis.
    Rect ch = v ? Rect{mid - 2, from, mid + 2, to} : Rect{from, mid - 2, to, mid + 2};
    gdi::fillSolidRect(dc, ch, gdi::getSysColor(gdi::COLOR_BTNSHADOW));
    // The thumb is 16 pixels across the short axis and kThumbW along the long axis, centred on the
    // pixel that thumbAt computes.
    Rect th = v ? Rect{mid - 8, t - kThumbW / 2, mid + 8, t + kThumbW / 2}
                : Rect{t - kThumbW / 2, mid - 8, t + kThumbW / 2, mid + 8};
    bool enabled = window::isWindowEnabled(hwnd);
    // A disabled track bar draws the thumb in shadow colour; otherwise a drag in progress shows
    // the hot colour and the resting thumb shows the highlight colour.
    gdi::fillSolidRect(dc, th,
                       gdi::getSysColor(!enabled      ? gdi::COLOR_BTNSHADOW
                                        : d->dragging ? gdi::COLOR_HOTLIGHT
                                                      : gdi::COLOR_HIGHLIGHT));
    if (d->focused) drawFocusRect(dc, rc);
}

} // namespace

LResult trackbarProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY have no TrackData and get
    // default handling.
    TrackData* d = tracks().get(hwnd);
    if (message == WM_NCCREATE)
        d = tracks().make(hwnd);
    else if (!d)
        return window::defWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        tracks().drop(hwnd);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return d->pos;
    case TBM_SETPOS:
        setPos(hwnd, d, int32_t(lParam));
        return 0;
    case TBM_GETRANGEMIN:
        return d->min;
    case TBM_GETRANGEMAX:
        return d->max;
    case TBM_SETRANGE:
        // The packed range is split into signed 16-bit halves, so each bound here is limited to
        // -32768..32767. The single-bound messages below take full 32-bit values.
        d->min = int16_t(loWord(uintptr_t(lParam)));
        d->max = int16_t(hiWord(uintptr_t(lParam)));
        // Passing the old position back through setPos clamps it into the new range and repaints
        // if it moved.
        setPos(hwnd, d, d->pos);
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (message == TBM_SETRANGEMIN ? d->min : d->max) = int32_t(lParam);
        setPos(hwnd, d, d->pos);
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case TBM_SETPAGESIZE:
    case TBM_SETLINESIZE: {
        int32_t& v = message == TBM_SETPAGESIZE ? d->page : d->line;
        int32_t old = v;
        v = int32_t(lParam);
        // The previous size is returned. The new size is stored as given, and the position is left
        // unchanged.
        return old;
    }
    case TBM_GETPAGESIZE:
        return d->page;
    case TBM_GETLINESIZE:
        return d->line;
    case WM_LBUTTONDOWN: {
        window::setFocus(hwnd);
        int32_t along = vertical(hwnd) ? yOfLParam(lParam) : xOfLParam(lParam);
        int32_t thumb = thumbAt(hwnd, d);
        // A press within half a thumb width of the thumb's centre starts a drag. Capture keeps the
        // moves and the release coming to this window after the pointer leaves it.
        if (std::abs(along - thumb) <= kThumbW / 2) {
            d->dragging = true;
            // The grab offset is subtracted from every later pointer position, so the thumb does
            // not jump to centre under the pointer.
            d->grab = along - thumb;
            window::setCapture(hwnd);
        } else {
            // A click in the channel moves a page towards it.
            bool up = along < thumb;
            // Example: with pos 50 and page 20, a click before the thumb asks for 30 and a click
            // after it asks for 70, each clamped by setPos.
            userMove(hwnd, d, up ? TB_PAGEUP : TB_PAGEDOWN, d->pos + (up ? -d->page : d->page));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->dragging) {
            int32_t along = (vertical(hwnd) ? yOfLParam(lParam) : xOfLParam(lParam)) - d->grab;
            if (setPos(hwnd, d, posAt(hwnd, d, along))) notify(hwnd, TB_THUMBTRACK, d->pos);
        }
        return 0;
    case WM_LBUTTONUP:
    // Losing capture ends a drag the same way a release does. Capture is released only on button
    // up, because on WM_CAPTURECHANGED it is already gone.
    case WM_CAPTURECHANGED:
        if (d->dragging) {
            d->dragging = false;
            if (message == WM_LBUTTONUP) window::releaseCapture();
            notify(hwnd, TB_THUMBPOSITION, d->pos);
            notify(hwnd, TB_ENDTRACK, d->pos);
        }
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            userMove(hwnd, d, TB_LINEUP, d->pos - d->line);
            return 0;
        case VK_RIGHT:
        case VK_DOWN:
            userMove(hwnd, d, TB_LINEDOWN, d->pos + d->line);
            return 0;
        case VK_PRIOR:
            userMove(hwnd, d, TB_PAGEUP, d->pos - d->page);
            return 0;
        case VK_NEXT:
            userMove(hwnd, d, TB_PAGEDOWN, d->pos + d->page);
            return 0;
        case VK_HOME:
            userMove(hwnd, d, TB_TOP, d->min);
            return 0;
        case VK_END:
            userMove(hwnd, d, TB_BOTTOM, d->max);
            return 0;
        default:
            // Every other key goes to dialogKey, and the message is reported as handled.
            dialogKey(hwnd, uint32_t(wParam));
            return 0;
        }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        d->focused = message == WM_SETFOCUS;
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    case WM_ENABLE:
        window::invalidateRect(hwnd, nullptr, false);
        return 0;
    default:
        // The remaining messages, painting included, go to paintOrDefault with paintTrackbar as
        // the paint callback, drawn into the paint structure's device context.
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintTrackbar(hwnd, d, ps.hdc); });
    }
}

} // namespace plat::controls::detail
