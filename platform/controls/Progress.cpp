// The "msctls_progress32" class: a bar filled in proportion to a position in a range.
#include <algorithm>

#include "platform/controls/Internal.h"

namespace plat::controls::detail {

namespace {

// min, max and pos are in the same units; the bar fills in proportion to pos - min over max - min.
struct ProgressData {
    int32_t min = 0;
    int32_t max = 100;
    int32_t pos = 0;
    int32_t step = 10;
    // bar and back are used only when their has-flag is set; 0xFF000000 passed as a color means
    // the system default.
    ColorRef bar = 0;
    bool hasBar = false;
    ColorRef back = 0;
    bool hasBack = false;
};

Store<ProgressData>& bars() {
    static Store<ProgressData>* s = new Store<ProgressData>;
    return *s;
}

// Clamps into [min, max], treating max below min as max equal to min, repaints only when the
// position changes and returns the old position. The 64-bit argument lets PBM_DELTAPOS and
// PBM_STEPIT sums go past int32 limits before clamping.
int32_t setPos(Hwnd h, ProgressData* d, int64_t pos) {
    int32_t old = d->pos;
    d->pos = int32_t(std::clamp<int64_t>(pos, d->min, std::max(d->min, d->max)));
    if (d->pos != old) window::invalidateRect(h, nullptr, false);
    return old;
}

// Re-clamps the current position into the new range.
void setRange(Hwnd h, ProgressData* d, int32_t min, int32_t max) {
    d->min = min;
    d->max = max;
    setPos(h, d, d->pos);
    window::invalidateRect(h, nullptr, false);
}

} // namespace

namespace {

void paintProgress(Hwnd hwnd, ProgressData* d, gdi::Hdc dc) {
    Rect rc;
    window::getClientRect(hwnd, &rc);
    gdi::fillSolidRect(dc, rc, d->hasBack ? d->back : gdi::getSysColor(gdi::COLOR_WINDOW));
    gdi::frameRect(dc, rc, gdi::getSysColor(gdi::COLOR_BTNSHADOW));
    Rect in = inflate(rc, -2, -2);
    // 64-bit so a range like INT_MIN..INT_MAX does not overflow; an empty or reversed range draws
    // no bar.
    int64_t span = int64_t(d->max) - d->min;
    if (span > 0 && !in.isEmpty()) {
        bool vertical = styleOf(hwnd) & PBS_VERTICAL;
        int64_t len = vertical ? in.height() : in.width();
        // Inner width 100, range 0..200, position 50 gives 100*50/200 = 25 pixels filled.
        int32_t filled = int32_t(len * (int64_t(d->pos) - d->min) / span);
        // A vertical bar grows from the bottom up.
        Rect f = vertical ? Rect{in.left, in.bottom - filled, in.right, in.bottom}
                          : Rect{in.left, in.top, in.left + filled, in.bottom};
        ColorRef bar = d->hasBar ? d->bar : gdi::getSysColor(gdi::COLOR_HIGHLIGHT);
        if (!window::isWindowEnabled(hwnd)) bar = gdi::getSysColor(gdi::COLOR_BTNSHADOW);
        gdi::fillSolidRect(dc, f, bar);
    }
}

} // namespace

LResult progressProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    ProgressData* d = bars().get(hwnd);
    if (message == WM_NCCREATE)
        d = bars().make(hwnd);
    else if (!d)
        return window::defWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        bars().drop(hwnd);
        return 0;
    case PBM_SETRANGE: {
        LResult old = makeLParam(d->min, d->max);
        // The 16-bit message carries min in the low word and max in the high word of lParam.
        setRange(hwnd, d, int32_t(loWord(uintptr_t(lParam))), int32_t(hiWord(uintptr_t(lParam))));
        return old;
    }
    case PBM_SETRANGE32: {
        LResult old = makeLParam(d->min, d->max);
        setRange(hwnd, d, int32_t(intptr_t(wParam)), int32_t(lParam));
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) *reinterpret_cast<PbRange*>(lParam) = PbRange{d->min, d->max};
        // A nonzero wParam asks for the minimum, zero for the maximum; the structure, when given,
        // gets both.
        return wParam ? d->min : d->max;
    case PBM_SETPOS:
        return setPos(hwnd, d, int32_t(intptr_t(wParam)));
    case PBM_GETPOS:
        return d->pos;
    case PBM_DELTAPOS:
        return setPos(hwnd, d, int64_t(d->pos) + int32_t(intptr_t(wParam)));
    case PBM_SETSTEP: {
        int32_t old = d->step;
        d->step = int32_t(intptr_t(wParam));
        return old;
    }
    case PBM_STEPIT: {
        // Past the end it starts again from the beginning.
        int64_t next = int64_t(d->pos) + d->step;
        // The overshoot carries over: range 0..100, position 95, step 10 gives 105, then 0 + 5 =
        // 5.
        if (next > d->max) next = d->min + (next - d->max);
        return setPos(hwnd, d, next);
    }
    case PBM_SETBARCOLOR: {
        // Returns the previous color, or 0xFF000000 when the default was in use.
        ColorRef old = d->hasBar ? d->bar : ColorRef(0xFF000000);
        d->bar = ColorRef(lParam);
        d->hasBar = lParam != LParam(0xFF000000);
        window::invalidateRect(hwnd, nullptr, false);
        return LResult(old);
    }
    case PBM_SETBKCOLOR: {
        ColorRef old = d->hasBack ? d->back : ColorRef(0xFF000000);
        d->back = ColorRef(lParam);
        d->hasBack = lParam != LParam(0xFF000000);
        window::invalidateRect(hwnd, nullptr, false);
        return LResult(old);
    }
    default:
        return paintOrDefault(hwnd, message, wParam, lParam,
                              [&](const window::PaintStruct& ps) { paintProgress(hwnd, d, ps.hdc); });
    }
}

} // namespace plat::controls::detail
