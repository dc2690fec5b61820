// Geometry, visibility, activation and the per-window data.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gdi/Surface.h"
#include "platform/thread/Thread.h"
#include "platform/display/Scale.h"
#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

// Applies a z-order request to a window's sibling list (bottom first).
void restack(std::vector<Hwnd>& sib, Hwnd hwnd, Hwnd after) {
    // A window not in the list is left alone. Index 0 is the bottom: with [a, b, c] and c placed
    // after b, c is erased and reinserted at b's index, giving [a, c, b].
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return;
    sib.erase(it);
    if (after == HWND_BOTTOM) {
        sib.insert(sib.begin(), hwnd);
        return;
    }
    auto pos = std::find(sib.begin(), sib.end(), after);
    // HWND_TOP, both top-most markers and an insertAfter not in the list, including hwnd itself
    // since it was just erased, all put the window on top.
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || pos == sib.end()) {
        sib.push_back(hwnd);
        return;
    }
    sib.insert(pos, hwnd); // just below `after`
}

void replaceBackBuffer(WindowData* w) {
    // Sizes are the window's logical size, never below 1 by 1.
    int32_t width = std::max(1, w->rect.width()), height = std::max(1, w->rect.height());
    cairo_surface_t* fresh = newBackBuffer(width, height);
    // The old pixels are copied to the new buffer's origin with SOURCE, replacing rather than
    // blending, so the part both sizes share survives a resize.
    if (w->backBuffer) {
        cairo_t* cr = cairo_create(fresh);
        cairo_set_source_surface(cr, w->backBuffer, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(w->backBuffer);
    }
    w->backBuffer = fresh;
    cairo_rectangle_int_t all{0, 0, width, height};
    // Dirty area outside the new size is dropped.
    cairo_region_intersect_rectangle(w->dirty, &all);
}

void activate(Hwnd hwnd) {
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        // Child windows are never activated here; only top-level ones.
        if (!w || w->parent) return;
        old = state().active;
        auto& tops = state().topLevels;
        bool onTop = !tops.empty() && tops.back() == hwnd;
        if (!onTop) {
            // Raise unless a top-most window must stay above it.
            tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
            // A top-most window goes to the very top; any other is inserted just below the first
            // top-most one, or at the top when none exists.
            auto pos = tops.end();
            if (!(w->exStyle & WS_EX_TOPMOST))
                pos = std::find_if(tops.begin(), tops.end(), [](Hwnd h) {
                    WindowData* d = get(h);
                    return d && (d->exStyle & WS_EX_TOPMOST);
                });
            tops.insert(pos, hwnd);
            restackDisplay();
        }
        // The display hears of activations that start here, not of those it reported.
        if (!applyingDisplayChange)
            if (display::Display* d = displayOf()) d->activateSurface(w->surface);
        // Reactivating the active window raises it but sends no WM_ACTIVATE.
        if (old == hwnd) return;
        state().active = hwnd;
    }
    // Messages go out after the lock is released, the old window's deactivation first, each naming
    // the other window in lParam.
    if (old) sendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LParam>(hwnd));
    sendMessage(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LParam>(old));
}

} // namespace

namespace detail {

cairo_surface_t* newBackBuffer(int32_t width, int32_t height) {
    // As many pixels as the window takes on the screen; drawing in the toolkit's pixels is
    // scaled by cairo, so text and lines come out at the screen's own resolution.
    display::Display* d = displayOf();
    // Without a display the scale is 1.
    double s = d ? d->scale() : 1.0;
    cairo_surface_t* b = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, display::coverOnScreen(width, s)),
                                                    std::max(1, display::coverOnScreen(height, s)));
    cairo_surface_set_device_scale(b, s, s);
    return b;
}

void rescaleTopLevel(Hwnd hwnd) {
    Rect target;
    // isZoomed takes the lock itself, so it is read before the lock below; std::mutex cannot be
    // locked twice by one thread.
    bool maximized = isZoomed(hwnd);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        display::Display* d = displayOf();
        if (!w || w->parent || !w->backBuffer || !d) return;
        double was = 1, unused = 1, now = d->scale();
        cairo_surface_get_device_scale(w->backBuffer, &was, &unused);
        // The back buffer's device scale records the scale it was made for; when that already
        // equals the display's, nothing changes.
        if (was == now) return;
        const Rect screen = display::placeOnScreen(w->rect, was);
        // A maximized window is refitted from its screen rectangle; any other keeps its logical
        // size and rescales its origin, so a screen left of 300 at a new scale of 1.5 gives left
        // 200.
        target = maximized ? display::placeFromScreen(screen, now)
                           : Rect{int32_t(std::lround(screen.left / now)), int32_t(std::lround(screen.top / now)), 0, 0};
        if (!maximized) {
            target.right = target.left + w->rect.width();
            target.bottom = target.top + w->rect.height();
        }
    }
    // setWindowPos runs outside the lock because it sends messages and takes the lock itself.
    setWindowPos(hwnd, nullptr, target.left, target.top, target.width(), target.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    display::Display* d = displayOf();
    if (!w || !w->backBuffer) return;
    // The buffer is rebuilt even when the logical size stayed the same, so it matches the new
    // scale; then the surface is re-placed, hints pushed and the whole tree invalidated.
    replaceBackBuffer(w);
    if (d && w->surface) d->placeSurface(w->surface, w->rect);
    pushHints(w);
    invalidateSubtree(w, true);
}

} // namespace detail

bool setWindowPos(Hwnd hwnd, Hwnd insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags) {
    // A window of another thread is placed by its own thread, in one round trip instead of
    // one for each message the move sends: laying out a page of controls from the thread
    // that builds it would otherwise wait twice on the window's thread for every control.
    if (ownedElsewhere(hwnd))
        return runOnWindowThread(hwnd, [&]() -> LResult {
                   return setWindowPos(hwnd, insertAfter, x, y, cx, cy, flags) ? 1 : 0;
               }) != 0;
    WindowPos wp{hwnd, insertAfter, x, y, cx, cy, flags};
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return false;
        // Fields the flags exclude are filled from the current rectangle so WM_WINDOWPOSCHANGING
        // handlers see a complete position and size.
        if (flags & SWP_NOMOVE) {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            wp.cx = w->rect.width();
            wp.cy = w->rect.height();
        }
    }
    // The handler gets a pointer to wp and may change its position, size or flags; everything
    // below reads wp, not the arguments.
    if (!(flags & SWP_NOSENDCHANGING))
        sendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
    bool activateIt = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return false;
        Rect old = w->rect;
        // Negative sizes are clamped to 0.
        Rect nr{wp.x, wp.y, wp.x + std::max(0, wp.cx), wp.y + std::max(0, wp.cy)};
        if (wp.flags & SWP_NOMOVE) nr.offset(old.left - nr.left, old.top - nr.top);
        if (wp.flags & SWP_NOSIZE) {
            nr.right = nr.left + old.width();
            nr.bottom = nr.top + old.height();
        }
        bool moved = nr.left != old.left || nr.top != old.top;
        bool sized = nr.width() != old.width() || nr.height() != old.height();
        bool zorder = !(wp.flags & SWP_NOZORDER);
        // Unchanged position or size is recorded in the flags so WM_WINDOWPOSCHANGED and the
        // WM_MOVE or WM_SIZE it leads to reflect only real changes.
        if (!moved) wp.flags |= SWP_NOMOVE;
        if (!sized) wp.flags |= SWP_NOSIZE;
        if (w->parent) {
            WindowData* p = get(w->parent);
            bool redraw = visibleLocked(w) && !(wp.flags & SWP_NOREDRAW) && (moved || sized || zorder);
            // The area the child covered is captured before its rectangle changes, and only when
            // something will be redrawn.
            cairo_region_t* oldArea = redraw ? visibleRegion(w, false) : nullptr;
            w->rect = nr;
            if (zorder && p) restack(p->children, hwnd, wp.insertAfter);
            if (oldArea) {
                // What the window left shows again; the window itself is drawn anew.
                invalidateTreeArea(get(topOf(hwnd)), oldArea, hwnd, true);
                cairo_region_destroy(oldArea);
                invalidateSubtree(get(hwnd), true);
            }
        } else {
            w->rect = nr;
            // restoreRect follows only while the window is in the normal state, so SW_RESTORE from
            // maximized can go back to it.
            if (!w->maximized && !w->minimized) w->restoreRect = nr;
            display::Display* d = displayOf();
            // Moves the display itself reported are not placed back on it.
            if ((moved || sized) && d && !applyingDisplayChange) d->placeSurface(w->surface, nr);
            // Only a size change rebuilds the back buffer; a move keeps its pixels.
            if (sized) {
                replaceBackBuffer(w);
                invalidateSubtree(w, true);
            }
            if (zorder) {
                // Top-most status changes only through the HWND_TOPMOST and HWND_NOTOPMOST
                // markers.
                if (wp.insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
                if (wp.insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
                pushHints(w);
                auto& tops = state().topLevels;
                restack(tops, hwnd, wp.insertAfter);
                // Top-most windows stay above the others.
                std::stable_partition(tops.begin(), tops.end(), [](Hwnd h) {
                    WindowData* t = get(h);
                    return !(t && (t->exStyle & WS_EX_TOPMOST));
                });
                restackDisplay();
            }
            // Only visible top-level windows without SWP_NOACTIVATE are activated; a child never
            // is.
            activateIt = !(wp.flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE);
        }
    }
    // Show, hide, activation and WM_WINDOWPOSCHANGED all follow the lock's release, in that order.
    if (wp.flags & SWP_SHOWWINDOW) showWindow(hwnd, SW_SHOWNA);
    if (wp.flags & SWP_HIDEWINDOW) showWindow(hwnd, SW_HIDE);
    if (activateIt) activate(hwnd);
    sendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
    return true;
}

bool moveWindow(Hwnd hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
    // repaint false becomes SWP_NOREDRAW; z-order and activation stay untouched.
    return setWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

bool getWindowRect(Hwnd hwnd, Rect* out) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w || !out) return false;
    Rect r = w->rect;
    // A child's rect is relative to its parent, so its screen rectangle is the top-level's origin
    // plus the child's offset within it, with the child's own size.
    if (w->parent) {
        WindowData* top = get(topOf(hwnd));
        Point o = originInTop(w);
        r = Rect{top->rect.left + o.x, top->rect.top + o.y, top->rect.left + o.x + w->rect.width(),
                 top->rect.top + o.y + w->rect.height()};
    }
    *out = r;
    return true;
}

bool getClientRect(Hwnd hwnd, Rect* out) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w || !out) return false;
    *out = Rect{0, 0, w->rect.width(), w->rect.height()};
    return true;
}

namespace {
bool screenOrigin(Hwnd hwnd, Point* out) {
    // Expects the state lock already held, as clientToScreen and screenToClient take it before
    // calling.
    WindowData* w = get(hwnd);
    if (!w) return false;
    WindowData* top = get(topOf(hwnd));
    Point o = originInTop(w);
    *out = Point{top->rect.left + o.x, top->rect.top + o.y};
    return true;
}
} // namespace

bool clientToScreen(Hwnd hwnd, Point* pt) {
    std::lock_guard<std::mutex> lock(state().mutex);
    Point o;
    if (!pt || !screenOrigin(hwnd, &o)) return false;
    // A child at offset (10, 20) in a top-level at (100, 50) turns client point (5, 5) into screen
    // point (115, 75).
    pt->x += o.x;
    pt->y += o.y;
    return true;
}

bool screenToClient(Hwnd hwnd, Point* pt) {
    std::lock_guard<std::mutex> lock(state().mutex);
    Point o;
    if (!pt || !screenOrigin(hwnd, &o)) return false;
    pt->x -= o.x;
    pt->y -= o.y;
    return true;
}

namespace {
bool containsClient(WindowData* w, int32_t x, int32_t y) {
    // x and y are relative to the window; right and bottom edges lie outside, and a window region
    // narrows the hit area further.
    if (x < 0 || y < 0 || x >= w->rect.width() || y >= w->rect.height()) return false;
    return !w->windowRgn || cairo_region_contains_point(w->windowRgn, x, y);
}
} // namespace

Hwnd windowFromPoint(Point pt) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // The search starts from the top-level under the point and moves the point into its local
    // coordinates.
    WindowData* w = get(topLevelAt(pt));
    if (!w) return nullptr;
    int32_t x = pt.x - w->rect.left, y = pt.y - w->rect.top;
    // Each pass descends one level into the hit child, shifting the point into that child's
    // coordinates, and stops when no child contains it.
    for (bool descended = true; descended;) {
        descended = false;
        // Children are stored bottom first, so the reverse walk tests the topmost first; hidden or
        // disabled children are passed over, so their area resolves to a sibling below or the
        // parent.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            WindowData* c = get(*it);
            if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
            if (!containsClient(c, x - c->rect.left, y - c->rect.top)) continue;
            x -= c->rect.left;
            y -= c->rect.top;
            w = c;
            descended = true;
            break;
        }
    }
    return w->self;
}

Hwnd childWindowFromPoint(Hwnd parent, Point pt) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(parent);
    // pt is in the parent's client coordinates; a point outside the parent or its region gives
    // null.
    if (!w || !containsClient(w, pt.x, pt.y)) return nullptr;
    // Only direct children are tested, topmost first, and unlike windowFromPoint disabled children
    // can be returned; with no child hit the parent itself is the answer.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowData* c = get(*it);
        if (c && (c->style & WS_VISIBLE) && containsClient(c, pt.x - c->rect.left, pt.y - c->rect.top))
            return c->self;
    }
    return parent;
}

// ---- Visibility and state -----------------------------------------------------------

bool showWindow(Hwnd hwnd, int32_t command) {
    bool wasVisible, child, activateIt = false;
    uint32_t sizeKind = 0xFFFFFFFF;
    Rect placeTo;
    bool place = false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return false;
        wasVisible = w->style & WS_VISIBLE;
        child = w->parent != nullptr;
    }
    // Hiding an already hidden window sends nothing and returns false; otherwise WM_SHOWWINDOW
    // with 0 goes out before the style bit is cleared.
    if (command == SW_HIDE) {
        if (!wasVisible) return false;
        sendMessage(hwnd, WM_SHOWWINDOW, 0, 0);
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        WindowData* w = get(hwnd);
        if (!w) return true;
        // A visible child's area is invalidated in its top-level tree before it disappears.
        if (child && visibleLocked(w)) {
            cairo_region_t* area = visibleRegion(w, false);
            invalidateTreeArea(get(topOf(hwnd)), area, hwnd, true);
            cairo_region_destroy(area);
        }
        w->style &= ~WS_VISIBLE;
        if (!child)
            if (display::Display* d = displayOf()) d->showSurface(w->surface, false);
        // Focus is cleared when it is on this window or any descendant, found by walking up from
        // the focused window through its parents.
        for (WindowData* f = get(s.focus); f; f = get(f->parent))
            if (f->self == hwnd) {
                s.focus = nullptr;
                break;
            }
        if (s.active == hwnd) s.active = nullptr;
        return true;
    }
    // Every command other than SW_HIDE makes the window visible; WM_SHOWWINDOW with 1 goes out
    // only when it was hidden.
    if (!wasVisible) sendMessage(hwnd, WM_SHOWWINDOW, 1, 0);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return wasVisible;
        display::Display* d = displayOf();
        switch (command) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // Minimize and maximize apply only to top-level windows; a child just becomes visible.
            if (!child && !w->minimized) {
                w->minimized = true;
                sizeKind = SIZE_MINIMIZED;
            }
            break;
        case SW_MAXIMIZE:
            if (!child && !w->maximized) {
                // The normal rectangle is saved unless the window is minimized, when restoreRect
                // already holds it.
                if (!w->minimized) w->restoreRect = w->rect;
                w->minimized = false;
                w->maximized = true;
                // The target is the display's work area, or the current rect without a display;
                // the move itself happens later through setWindowPos, outside the lock.
                placeTo = d ? d->workArea() : w->rect;
                place = true;
            }
            activateIt = !child;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            // Restoring from minimized returns to the state before it, maximized or normal, and
            // reports that in WM_SIZE; restoring from maximized moves back to restoreRect.
            if (w->minimized) {
                w->minimized = false;
                if (!w->maximized)
                    sizeKind = SIZE_RESTORED;
                else
                    sizeKind = SIZE_MAXIMIZED;
            } else if (w->maximized) {
                w->maximized = false;
                placeTo = w->restoreRect;
                place = true;
            }
            activateIt = !child;
            break;
        case SW_SHOW:
            activateIt = !child;
            break;
        default:
            break;
        }
        if (!wasVisible) {
            w->style |= WS_VISIBLE;
            invalidateSubtree(w, true);
        }
        if (!child && d && !applyingDisplayChange) {
            // A state the window manager reported is not told back to it.
            d->setSurfaceState(w->surface, w->minimized   ? display::SurfaceState::Minimized
                                           : w->maximized ? display::SurfaceState::Maximized
                                                          : display::SurfaceState::Normal);
            d->showSurface(w->surface, !w->minimized);
        }
        // A minimized top-level window is never activated.
        if (!child && w->minimized) activateIt = false;
    }
    if (place)
        setWindowPos(hwnd, nullptr, placeTo.left, placeTo.top, placeTo.width(), placeTo.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // 0xFFFFFFFF marks that no WM_SIZE is due; a minimized window reports a size of 0.
    if (sizeKind != 0xFFFFFFFF) {
        Rect r;
        getClientRect(hwnd, &r);
        sendMessage(hwnd, WM_SIZE, sizeKind, sizeKind == SIZE_MINIMIZED ? 0 : makeLParam(r.right, r.bottom));
    }
    if (activateIt) activate(hwnd);
    // Returns the visibility before the call.
    return wasVisible;
}

bool isWindowVisible(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    return w && visibleLocked(w);
}

bool enableWindow(Hwnd hwnd, bool enable) {
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        WindowData* w = get(hwnd);
        if (!w) return false;
        wasDisabled = w->style & WS_DISABLED;
        // A request matching the current state changes nothing and sends no WM_ENABLE; the return
        // value is the previous disabled state in every case.
        if (wasDisabled == !enable) return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else {
            w->style |= WS_DISABLED;
            // A window being disabled gives up focus and mouse capture.
            if (s.focus == hwnd) s.focus = nullptr;
            if (s.capture == hwnd) s.capture = nullptr;
        }
        // The windows it owns are modal exactly while it is disabled.
        for (auto& o : s.table)
            if (o.alive && o.owner == hwnd) pushHints(&o);
    }
    sendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool isWindowEnabled(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    return w && !(w->style & WS_DISABLED);
}

bool isIconic(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    return w && w->minimized;
}

bool isZoomed(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    return w && w->maximized;
}

bool setForegroundWindow(Hwnd hwnd) {
    // The top-level ancestor of any window is activated; a handle with no top-level returns false.
    Hwnd top = getTopLevel(hwnd);
    if (!top) return false;
    activate(top);
    return true;
}

Hwnd getForegroundWindow() {
    // Foreground and active window are the same value here.
    return getActiveWindow();
}

Hwnd setActiveWindow(Hwnd hwnd) {
    Hwnd old = getActiveWindow();
    Hwnd top = getTopLevel(hwnd);
    if (!top) return nullptr;
    activate(top);
    return old;
}

Hwnd getActiveWindow() {
    std::lock_guard<std::mutex> lock(state().mutex);
    // A stored handle that no longer resolves reads as null.
    return get(state().active) ? state().active : nullptr;
}

// ---- Window data --------------------------------------------------------------------

namespace {
// Passed by pointer in lParam; a WM_STYLECHANGING handler may edit newStyle, and the edited value
// is what gets stored.
struct StyleChange {
    uint32_t oldStyle;
    uint32_t newStyle;
};
} // namespace

intptr_t getWindowLong(Hwnd hwnd, int32_t index) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        return intptr_t(w->style);
    case GWL_EXSTYLE:
        return intptr_t(w->exStyle);
    case GWLP_ID:
        return w->id;
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<intptr_t>(w->proc);
    case GWLP_HWNDPARENT:
        // Children report their parent, top-level windows their owner.
        return reinterpret_cast<intptr_t>(w->parent ? w->parent : w->owner);
    default:
        return 0;
    }
}

intptr_t setWindowLong(Hwnd hwnd, int32_t index, intptr_t value) {
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        StyleChange sc;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(hwnd);
            if (!w) return 0;
            sc.oldStyle = index == GWL_STYLE ? w->style : w->exStyle;
            sc.newStyle = uint32_t(value);
        }
        sendMessage(hwnd, WM_STYLECHANGING, WParam(index), reinterpret_cast<LParam>(&sc));
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(hwnd);
            if (!w) return 0;
            if (index == GWL_STYLE)
                w->style = sc.newStyle;
            else
                w->exStyle = sc.newStyle;
            // Hints are pushed after every style change, then WM_STYLECHANGED is sent unlocked and
            // the old style returned.
            pushHints(w);
        }
        sendMessage(hwnd, WM_STYLECHANGED, WParam(index), reinterpret_cast<LParam>(&sc));
        return intptr_t(sc.oldStyle);
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_ID:
        // std::exchange stores the new value and returns the old one.
        return std::exchange(w->id, value);
    case GWLP_USERDATA:
        return std::exchange(w->userData, value);
    case GWLP_WNDPROC: {
        // A null procedure is refused and the current one kept.
        if (!value) return 0;
        return reinterpret_cast<intptr_t>(std::exchange(w->proc, reinterpret_cast<WndProc>(value)));
    }
    case GWLP_HWNDPARENT: {
        // Only top-level windows take a new owner; a child returns 0 and keeps its parent.
        if (w->parent) return 0;
        intptr_t old = reinterpret_cast<intptr_t>(std::exchange(w->owner, reinterpret_cast<Hwnd>(value)));
        pushHints(w);
        return old;
    }
    default:
        return 0;
    }
}

WndProc getWindowProc(Hwnd hwnd) {
    return reinterpret_cast<WndProc>(getWindowLong(hwnd, GWLP_WNDPROC));
}

WndProc setWindowProc(Hwnd hwnd, WndProc proc) {
    return reinterpret_cast<WndProc>(setWindowLong(hwnd, GWLP_WNDPROC, reinterpret_cast<intptr_t>(proc)));
}

bool setWindowText(Hwnd hwnd, const char16_t* text) {
    if (!isWindow(hwnd)) return false;
    // A null text is sent as empty; the result is whatever the window procedure answers, nonzero
    // meaning stored.
    return sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LParam>(text ? text : u"")) != 0;
}

int32_t getWindowText(Hwnd hwnd, char16_t* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0 || !isWindow(hwnd)) return 0;
    // The buffer is cleared first so a procedure that ignores WM_GETTEXT still leaves an empty
    // string.
    buffer[0] = 0;
    return int32_t(sendMessage(hwnd, WM_GETTEXT, WParam(capacity), reinterpret_cast<LParam>(buffer)));
}

int32_t getWindowTextLength(Hwnd hwnd) {
    if (!isWindow(hwnd)) return 0;
    return int32_t(sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::u16string windowText(Hwnd hwnd) {
    int32_t n = getWindowTextLength(hwnd);
    // One extra unit holds the terminator; the string is then cut to the count actually copied,
    // which is shorter if the text shrank between the two messages.
    std::u16string s(size_t(n) + 1, u'\0');
    int32_t got = getWindowText(hwnd, s.data(), n + 1);
    s.resize(size_t(std::max(0, got)));
    return s;
}

bool setWindowRgn(Hwnd hwnd, gdi::Hrgn rgn, bool redraw) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return false;
        bool vis = visibleLocked(w) && redraw && w->parent;
        cairo_region_t* oldArea = vis ? visibleRegion(w, false) : nullptr;
        if (w->windowRgn) cairo_region_destroy(w->windowRgn);
        // The region is copied, so the handle can be deleted below: on success the caller's region
        // is always consumed, while an unknown window returns false and leaves it.
        w->windowRgn = rgn ? cairo_region_copy(gdi::regionOf(rgn)) : nullptr;
        pushHints(w);
        if (oldArea) {
            invalidateTreeArea(get(topOf(hwnd)), oldArea, hwnd, true);
            cairo_region_destroy(oldArea);
        }
        if (redraw) invalidateSubtree(w, true);
    }
    gdi::deleteRegion(rgn);
    return true;
}

int32_t getWindowRgn(Hwnd hwnd, gdi::Hrgn dest) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    cairo_region_t* d = gdi::regionOf(dest);
    // A bad window, a bad dest or no window region gives RGN_ERROR.
    if (!w || !d || !w->windowRgn) return gdi::RGN_ERROR;
    // dest is emptied by intersecting with an empty rectangle, then takes a copy of the window
    // region; the result classifies it by rectangle count.
    cairo_rectangle_int_t none{0, 0, 0, 0};
    cairo_region_intersect_rectangle(d, &none);
    cairo_region_union(d, w->windowRgn);
    int n = cairo_region_num_rectangles(d);
    return n == 0 ? gdi::NULLREGION : (n == 1 ? gdi::SIMPLEREGION : gdi::COMPLEXREGION);
}

bool setLayeredWindowAttributes(Hwnd hwnd, ColorRef, uint8_t alpha, uint32_t flags) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    // Only top-level windows with WS_EX_LAYERED accept attributes; the colour key is ignored and
    // alpha changes only under LWA_ALPHA.
    if (!w || w->parent || !(w->exStyle & WS_EX_LAYERED)) return false;
    if (flags & LWA_ALPHA) w->alpha = alpha;
    pushHints(w);
    return true;
}

} // namespace plat::window
