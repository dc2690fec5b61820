/*
 * Region handles each wrap one cairo integer region that the handle owns, and `deleteRegion` frees
 * both. Creation accepts corners in either order, and a rectangle with no area becomes an empty
 * region. `combineRgn` builds its answer in a fresh copy and swaps it into `dest` only on success,
 * which lets `dest` be `a` or `b`. Round rectangles are built from one-pixel-high spans, one per
 * row. Every call that reports a kind derives it from the region's rectangle count.
 */
#include <cmath>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Surface.h"

namespace plat::gdi {

int32_t regionKind(const cairo_region_t* region) {
    // A null region is reported as `RGN_ERROR`.
    if (!region) return RGN_ERROR;
    int n = cairo_region_num_rectangles(region);
    return n == 0 ? NULLREGION : (n == 1 ? SIMPLEREGION : COMPLEXREGION);
}

cairo_region_t* regionOf(Hrgn rgn) {
    return rgn ? rgn->region : nullptr;
}

Hrgn wrapRegion(cairo_region_t* region) {
    auto* r = new RegionObject;
    r->region = region;
    return r;
}

Hrgn createRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Reversed corners are swapped, so (10, 5, 0, 0) gives the same region as (0, 0, 10, 5).
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    cairo_rectangle_int_t r{left, top, right - left, bottom - top};
    // A zero width or height gives an empty region rather than a zero-sized rectangle.
    return wrapRegion(r.width > 0 && r.height > 0 ? cairo_region_create_rectangle(&r)
                                                  : cairo_region_create());
}

Hrgn createRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t ellipseWidth,
                        int32_t ellipseHeight) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    int32_t w = right - left, h = bottom - top;
    // The ellipse is clamped to the rectangle, and a negative size counts by its magnitude.
    int32_t ew = std::min(std::abs(ellipseWidth), w), eh = std::min(std::abs(ellipseHeight), h);
    // An ellipse under 2 pixels on either axis cannot round anything, so a plain rectangle is
    // made.
    if (ew < 2 || eh < 2) return createRectRgn(left, top, right, bottom);
    // One span per pixel row: rows inside the corner bands are narrowed by the ellipse,
    // measured at the row's vertical centre.
    double a = ew / 2.0, b = eh / 2.0;
    std::vector<cairo_rectangle_int_t> rows;
    rows.reserve(size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        double cy = y + 0.5;
        double dy = 0;
        if (cy < b)
            dy = b - cy;
        else if (cy > h - b)
            dy = cy - (h - b);
        int32_t inset = 0;
        if (dy > 0) {
            double t = 1.0 - (dy * dy) / (b * b);
            double dx = t > 0 ? a * std::sqrt(t) : 0;
            // For w = h = 10 with a 4x4 ellipse (a = b = 2), row 0 gives dy = 1.5, t = 0.4375 and
            // dx ≈ 1.32, so the inset is 1. Row 1 gives dy = 0.5 and dx ≈ 1.94, so the inset is 0.
            inset = int32_t(std::lround(a - dx));
        }
        // A row that the insets leave with no width is skipped.
        if (w - 2 * inset > 0) rows.push_back(cairo_rectangle_int_t{left + inset, top + y, w - 2 * inset, 1});
    }
    return wrapRegion(cairo_region_create_rectangles(rows.data(), int(rows.size())));
}

int32_t combineRgn(Hrgn dest, Hrgn a, Hrgn b, int32_t mode) {
    // `b` may be null only for `RGN_COPY`, which ignores it.
    if (!dest || !a || (mode != RGN_COPY && !b)) return RGN_ERROR;
    cairo_region_t* result = cairo_region_copy(a->region);
    cairo_status_t st = CAIRO_STATUS_SUCCESS;
    switch (mode) {
    case RGN_AND:
        st = cairo_region_intersect(result, b->region);
        break;
    case RGN_OR:
        st = cairo_region_union(result, b->region);
        break;
    case RGN_XOR:
        st = cairo_region_xor(result, b->region);
        break;
    case RGN_DIFF:
        st = cairo_region_subtract(result, b->region);
        break;
    case RGN_COPY:
        break;
    default:
        // An unknown mode fails like a cairo error, and `dest` is left unchanged.
        st = CAIRO_STATUS_INVALID_STATUS;
        break;
    }
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(result);
        return RGN_ERROR;
    }
    // The old region is freed only after the new one exists. If `dest` is `a` or `b`, the copy
    // already holds what was needed.
    cairo_region_destroy(dest->region);
    dest->region = result;
    return regionKind(result);
}

int32_t getRgnBox(Hrgn rgn, Rect* box) {
    if (!rgn || !box) return RGN_ERROR;
    cairo_rectangle_int_t e;
    cairo_region_get_extents(rgn->region, &e);
    *box = cairo_region_is_empty(rgn->region) ? Rect{} : Rect{e.x, e.y, e.x + e.width, e.y + e.height};
    return regionKind(rgn->region);
}

bool ptInRegion(Hrgn rgn, int32_t x, int32_t y) {
    return rgn && cairo_region_contains_point(rgn->region, x, y);
}

int32_t offsetRgn(Hrgn rgn, int32_t dx, int32_t dy) {
    if (!rgn) return RGN_ERROR;
    cairo_region_translate(rgn->region, dx, dy);
    return regionKind(rgn->region);
}

bool equalRgn(Hrgn a, Hrgn b) {
    return a && b && cairo_region_equal(a->region, b->region);
}

int32_t getRgnRects(Hrgn rgn, Rect* out, int32_t capacity) {
    if (!rgn) return 0;
    // The full count is returned even when it exceeds `capacity`. A call with capacity 0 (where
    // `out` is never touched) therefore gives the size to allocate.
    int n = cairo_region_num_rectangles(rgn->region);
    for (int i = 0; i < n && i < capacity; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(rgn->region, i, &r);
        out[i] = Rect{r.x, r.y, r.x + r.width, r.y + r.height};
    }
    return n;
}

void deleteRegion(Hrgn rgn) {
    if (!rgn) return;
    cairo_region_destroy(rgn->region);
    delete rgn;
}

} // namespace plat::gdi
