// Monitors, frames and pictures of the screen, as the display reports them.
#include <algorithm>
#include <climits>
#include <vector>

#include <cairo.h>

#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

// With no display the list is empty, so every lookup below finds no monitor and `fallback` returns
// null.
std::vector<display::Monitor> monitors() {
    display::Display* d = displayOf();
    if (!d) return {};
    return d->monitors();
}

// A handle is the monitor's place in the list, counted from 1.
Hmonitor handleOf(size_t index) {
    return reinterpret_cast<Hmonitor>(uintptr_t(index + 1));
}

int64_t area(const Rect& r) {
    // The width is widened to 64 bits before multiplying, so a large rectangle cannot overflow
    // `int`. An empty rectangle counts as 0, which `monitorFromRect` treats as no overlap.
    return r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
}

// The square of the distance from a rectangle to a point (0 inside it).
int64_t distance(const Rect& r, Point p) {
    // The right and bottom edges are exclusive, hence the +1. For left 0, right 100 and x 105, dx
    // is 6; for x 100 it is 1.
    int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0);
    int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// Picks a monitor for a point outside every monitor. The answer is null when there are no monitors
// or for `MONITOR_DEFAULTTONULL`, the first listed for `MONITOR_DEFAULTTOPRIMARY`, and otherwise
// the nearest one.
Hmonitor fallback(const std::vector<display::Monitor>& all, Point p, uint32_t flags) {
    if (all.empty() || flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return handleOf(0);
    size_t best = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (distance(all[i].rect, p) < distance(all[best].rect, p)) best = i;
    return handleOf(best);
}

} // namespace

Hmonitor monitorFromPoint(Point pt, uint32_t flags) {
    auto all = monitors();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].rect.contains(pt.x, pt.y)) return handleOf(i);
    return fallback(all, pt, flags);
}

Hmonitor monitorFromRect(const Rect& r, uint32_t flags) {
    auto all = monitors();
    // Starting at 0 with a strict comparison means an empty rectangle, or one touching no monitor,
    // leaves `found` null, and ties go to the earlier monitor.
    int64_t most = 0;
    Hmonitor found = nullptr;
    for (size_t i = 0; i < all.size(); ++i) {
        int64_t a = area(intersect(all[i].rect, r));
        if (a > most) {
            most = a;
            found = handleOf(i);
        }
    }
    if (found) return found;
    // Falls back on the rectangle's centre. For left 10 and width 20 the x is 20.
    return fallback(all, Point{r.left + r.width() / 2, r.top + r.height() / 2}, flags);
}

Hmonitor monitorFromWindow(Hwnd hwnd, uint32_t flags) {
    Rect r;
    if (!getWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : monitorFromPoint(Point{}, flags);
    return monitorFromRect(r, flags);
}

double screenScale() {
    display::Display* d = displayOf();
    return d ? d->scale() : 1.0;
}

uint64_t nativeIdOf(Hwnd hwnd) {
    display::SurfaceId id = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(topOf(hwnd));
        if (w) id = w->surface;
    }
    display::Display* d = displayOf();
    return d && id ? d->nativeId(id) : 0;
}

bool getMonitorInfo(Hmonitor monitor, MonitorInfo* out) {
    auto all = monitors();
    // Undoes `handleOf`. A null handle gives index 0 and is rejected, as is any index past the
    // end.
    size_t index = size_t(reinterpret_cast<uintptr_t>(monitor));
    if (!out || index == 0 || index > all.size()) return false;
    out->monitor = all[index - 1].rect;
    out->work = all[index - 1].work;
    // The first listed monitor is reported as primary, the same one `fallback` picks for
    // `MONITOR_DEFAULTTOPRIMARY`.
    out->flags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return true;
}

Rect getFrameExtents(Hwnd hwnd) {
    display::SurfaceId surface;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return Rect{};
        surface = w->surface;
    }
    display::Display* d = displayOf();
    return d && surface ? d->frameExtents(surface) : Rect{};
}

bool screenWindowRectAt(Point screenPt, Rect* out) {
    display::Display* d = displayOf();
    return d && d->windowRectAt(screenPt.x, screenPt.y, out);
}

bool writeScreenPng(const Rect& r, const std::string& utf8Path) {
    display::Display* d = displayOf();
    if (!d) return false;
    // Clips to the screen so only existing pixels are read. A rectangle wholly off screen fails.
    Rect part = intersect(r, d->screenRect());
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (part.isEmpty() || !d->readScreen(part, &pixels, &width, &height)) return false;
    // The image takes the size `readScreen` reports, not the size of `part`.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return false;
    }
    // The flush before writing pixels directly and the mark-dirty after it are what cairo requires
    // around direct access to image data.
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int32_t y = 0; y < height; ++y) {
        // Rows lie `stride` bytes apart in the image, while `pixels` is packed `width` entries per
        // row.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < width; ++x)
            row[x] = pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu;
    }
    cairo_surface_mark_dirty(img);
    bool ok = cairo_surface_write_to_png(img, utf8Path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(img);
    return ok;
}

} // namespace plat::window
