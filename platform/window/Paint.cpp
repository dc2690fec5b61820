// Update regions, paint messages, device contexts on windows, and presenting.
#include <algorithm>

#include "platform/display/Scale.h"
#include "platform/gdi/Surface.h"
#include "platform/thread/Thread.h"
#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

cairo_region_t* clientRegion(WindowData* w) {
    // The region is in client coordinates, starting at 0,0 with the window's size.
    cairo_rectangle_int_t r{0, 0, w->rect.width(), w->rect.height()};
    return cairo_region_create_rectangle(&r);
}

cairo_region_t* regionFromRect(WindowData* w, const Rect* rect) {
    if (!rect) return clientRegion(w);
    Rect r = *rect;
    // A negative width or height is clamped to 0. For example, Rect{10,10,5,20} gives an empty
    // region.
    cairo_rectangle_int_t c{r.left, r.top, std::max(0, r.width()), std::max(0, r.height())};
    return cairo_region_create_rectangle(&c);
}

// A context on the window's part of its top-level back buffer (lock held).
gdi::Hdc windowDc(WindowData* w, const cairo_region_t* limitClient) {
    // Every window draws into its top-level window's back buffer. Without one there is no context.
    WindowData* top = get(topOf(w->self));
    if (!top || !top->backBuffer) return nullptr;
    Point o = originInTop(w);
    // A hidden window gets an empty visible region, so all its drawing is clipped away.
    cairo_region_t* vis =
        visibleLocked(w) ? visibleRegion(w, (w->style & WS_CLIPCHILDREN) != 0) : cairo_region_create();
    if (limitClient) {
        cairo_region_t* lim = cairo_region_copy(limitClient);
        // The client-coordinate limit is moved by the window's origin into the same space as `vis`
        // before intersecting.
        cairo_region_translate(lim, o.x, o.y);
        cairo_region_intersect(vis, lim);
        cairo_region_destroy(lim);
    }
    gdi::Hdc dc = gdi::createSurfaceDc(top->backBuffer, o, vis);
    cairo_region_destroy(vis);
    return dc;
}

// Sends WM_PAINT to every window of the list that still needs it.
void paintNow(const std::vector<Hwnd>& windows) {
    for (Hwnd h : windows) {
        bool needs;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            WindowData* w = get(h);
            needs = w && visibleLocked(w) && (!cairo_region_is_empty(w->update) || w->internalPaint);
            // The check runs under the lock, but the message is sent after the lock is released.
            // The window procedure's calls, such as `beginPaint`, take the same non-recursive
            // mutex.
            if (needs) w->internalPaint = false;
        }
        if (needs) sendMessage(h, WM_PAINT, 0, 0);
    }
}

} // namespace

gdi::Hdc beginPaint(Hwnd hwnd, PaintStruct* ps) {
    if (!ps) return nullptr;
    bool erase;
    gdi::Hdc dc;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return nullptr;
        // The update region is taken and replaced by an empty one before painting. Anything
        // invalidated while painting then waits for the next WM_PAINT.
        cairo_region_t* upd = w->update;
        w->update = cairo_region_create();
        erase = w->erase;
        w->erase = false;
        w->internalPaint = false;
        cairo_rectangle_int_t e;
        cairo_region_get_extents(upd, &e);
        // The paint rectangle is the bounding box of the update region, and empty when the region
        // is empty.
        ps->paint = cairo_region_is_empty(upd) ? Rect{} : Rect{e.x, e.y, e.x + e.width, e.y + e.height};
        // The context is clipped to the update region as well as to the visible area.
        dc = windowDc(w, upd);
        cairo_region_destroy(upd);
    }
    ps->hdc = dc;
    ps->erase = false;
    // Sent after the lock is released. `ps->erase` ends up true only when the handler returned 0.
    if (dc && erase) ps->erase = sendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WParam>(dc), 0) == 0;
    return dc;
}

bool endPaint(Hwnd hwnd, const PaintStruct* ps) {
    if (!ps || !ps->hdc) return false;
    // `releaseDC` records the drawn bounds in the top-level's dirty region before the context is
    // deleted.
    releaseDC(hwnd, ps->hdc);
    return true;
}

bool invalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return false;
    cairo_region_t* r = regionFromRect(w, rect);
    addUpdate(w, r, erase);
    cairo_region_destroy(r);
    return true;
}

bool invalidateRgn(Hwnd hwnd, gdi::Hrgn rgn, bool erase) {
    // A null region invalidates the whole client area, like a null rectangle.
    if (!rgn) return invalidateRect(hwnd, nullptr, erase);
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return false;
    addUpdate(w, gdi::regionOf(rgn), erase);
    return true;
}

bool validateRect(Hwnd hwnd, const Rect* rect) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    if (!w) return false;
    cairo_region_t* r = regionFromRect(w, rect);
    cairo_region_subtract(w->update, r);
    cairo_region_destroy(r);
    // The erase request is dropped only once nothing is left to update.
    if (cairo_region_is_empty(w->update)) w->erase = false;
    return true;
}

bool redrawWindow(Hwnd hwnd, const Rect* rect, gdi::Hrgn rgn, uint32_t flags) {
    std::vector<Hwnd> affected;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return false;
        if (flags & RDW_ALLCHILDREN)
            collectSubtree(w, affected);
        else
            affected.push_back(hwnd);
        // The area is in `hwnd`'s client coordinates. A given region is copied, so the caller's
        // region stays unchanged.
        cairo_region_t* area = rgn ? cairo_region_copy(gdi::regionOf(rgn)) : regionFromRect(w, rect);
        Point base = originInTop(w);
        for (Hwnd h : affected) {
            WindowData* d = get(h);
            // The area in this window's client coordinates.
            Point o = originInTop(d);
            cairo_region_t* mine = cairo_region_copy(area);
            // Moves the area into `d`'s client coordinates. With `base` (10,10) and `o` (30,40),
            // the offset is (-20,-30), so (25,35) becomes (5,5).
            cairo_region_translate(mine, base.x - o.x, base.y - o.y);
            if (flags & RDW_INVALIDATE) addUpdate(d, mine, (flags & RDW_ERASE) != 0);
            if (flags & RDW_VALIDATE) {
                cairo_region_subtract(d->update, mine);
                if (flags & RDW_NOERASE) d->erase = false;
            }
            if (flags & RDW_INTERNALPAINT) {
                d->internalPaint = true;
                // Wakes the owning thread so its message loop finds the pending paint.
                wakeThread(d->threadId);
            }
            // Checked after `RDW_INTERNALPAINT`, so a call passing both flags leaves
            // `internalPaint` false.
            if (flags & RDW_NOINTERNALPAINT) d->internalPaint = false;
            cairo_region_destroy(mine);
        }
        cairo_region_destroy(area);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // Runs after the lock is released, then pushes the top-level buffer out.
        paintNow(affected);
        present(hwnd);
    }
    return true;
}

bool updateWindow(Hwnd hwnd) {
    if (!isWindow(hwnd)) return false;
    paintNow({hwnd});
    present(hwnd);
    return true;
}

bool getUpdateRect(Hwnd hwnd, Rect* out, bool erase) {
    bool any;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return false;
        cairo_rectangle_int_t e;
        cairo_region_get_extents(w->update, &e);
        any = !cairo_region_is_empty(w->update);
        if (out) *out = any ? Rect{e.x, e.y, e.x + e.width, e.y + e.height} : Rect{};
    }
    (void)erase;
    return any;
}

gdi::Hdc getDC(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(state().mutex);
    WindowData* w = get(hwnd);
    // With no limit, the context covers the window's whole visible area rather than its update
    // region.
    return w ? windowDc(w, nullptr) : nullptr;
}

gdi::Hdc getWindowDC(Hwnd hwnd) {
    // Gives the same client context as `getDC`.
    return getDC(hwnd);
}

int32_t releaseDC(Hwnd hwnd, gdi::Hdc dc) {
    if (!dc) return 0;
    bool elsewhere = false;
    Hwnd top = nullptr;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        Rect b = gdi::drawnBounds(dc);
        top = topOf(hwnd);
        WindowData* t = get(top);
        if (t && !b.isEmpty()) {
            cairo_rectangle_int_t r{b.left, b.top, b.width(), b.height()};
            cairo_region_union_rectangle(t->dirty, &r);
            // Changes made on the owning thread are instead pushed out by `presentMine` when that
            // thread's loop goes idle.
            elsewhere = t->threadId != thread::currentThreadId();
        }
    }
    // The context is deleted after the lock is released.
    gdi::deleteSurfaceDc(dc);
    // The owner of the top-level window may be asleep: push the change out now.
    if (elsewhere) present(top);
    return 1;
}

void present(Hwnd hwnd) {
    display::SurfaceId id;
    cairo_surface_t* buffer;
    std::vector<Rect> rects;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* t = get(topOf(hwnd));
        // Returns early when there is nothing to push out.
        if (!t || !t->backBuffer || cairo_region_is_empty(t->dirty)) return;
        // The back buffer holds the screen's pixels: each rectangle becomes the pixels it
        // covers there.
        double sx = 1, sy = 1;
        cairo_surface_get_device_scale(t->backBuffer, &sx, &sy);
        Rect all{0, 0, cairo_image_surface_get_width(t->backBuffer), cairo_image_surface_get_height(t->backBuffer)};
        int n = cairo_region_num_rectangles(t->dirty);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(t->dirty, i, &r);
            // Each dirty rectangle is mapped through the buffer's device scale and clipped to the
            // buffer. Empty results are dropped.
            Rect on = intersect(display::coverOnScreen(Rect{r.x, r.y, r.x + r.width, r.y + r.height}, sx), all);
            if (!on.isEmpty()) rects.push_back(on);
        }
        cairo_region_destroy(t->dirty);
        // The dirty region is reset under the lock, so later drawing collects for the next
        // present.
        t->dirty = cairo_region_create();
        id = t->surface;
        // The extra reference keeps the buffer alive after the lock is released, until it is
        // dropped after presenting.
        buffer = cairo_surface_reference(t->backBuffer);
    }
    display::Display* d = displayOf();
    // Flushes pending cairo drawing into the pixel data before the display reads it.
    cairo_surface_flush(buffer);
    if (d)
        d->present(id, cairo_image_surface_get_data(buffer), cairo_image_surface_get_stride(buffer),
                   cairo_image_surface_get_width(buffer), cairo_image_surface_get_height(buffer),
                   rects.data(), int32_t(rects.size()));
    cairo_surface_destroy(buffer);
}

namespace detail {

void presentMine() {
    // The windows are gathered under the lock and presented after it is released, since `present`
    // takes the lock itself. Only the calling thread's top-level windows with something dirty are
    // included.
    std::vector<Hwnd> mine;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        uint32_t me = thread::currentThreadId();
        for (Hwnd h : state().topLevels) {
            WindowData* w = get(h);
            if (w && w->threadId == me && !cairo_region_is_empty(w->dirty)) mine.push_back(h);
        }
    }
    for (Hwnd h : mine)
        present(h);
}

} // namespace detail

} // namespace plat::window
