#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Surface.h"

namespace plat::gdi {

namespace {

// The scale of a surface: the surface's pixels one pixel of the drawing takes (a window's
// back buffer on a scaled screen; 1 for bitmaps of plain pixels).
double scaleOf(cairo_surface_t* s) {
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(s, &sx, &sy);
    return sx;
}

// A surface's size in the pixels drawing uses.
Size drawingSize(cairo_surface_t* s) {
    double k = scaleOf(s);
    int32_t w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (k == 1) return Size{w, h};
    return Size{int32_t(std::ceil(w / k)), int32_t(std::ceil(h / k))};
}

// Whether a surface's scale puts some edges of the drawing's pixels between its own pixels.
bool fractionalScale(cairo_surface_t* s) {
    double k = scaleOf(s);
    return std::floor(k) != k;
}

// Rectangles (fills and the clip) cover whole pixels of the surface: on a screen of a
// fractional scale an edge between two of its pixels would otherwise be blended, soft, and
// leave a faint seam where two fills meet. Other shapes keep their smooth edges.
void fillRectangles(Hdc dc) {
    bool fractional = fractionalScale(dc->surface);
    if (fractional) cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_NONE);
    cairo_fill(dc->cr);
    if (fractional) cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_DEFAULT);
}

cairo_region_t* surfaceBounds(cairo_surface_t* s) {
    Size size = drawingSize(s);
    cairo_rectangle_int_t r{0, 0, size.cx, size.cy};
    return cairo_region_create_rectangle(&r);
}

void setSource(cairo_t* cr, ColorRef c) {
    cairo_set_source_rgb(cr, redOf(c) / 255.0, greenOf(c) / 255.0, blueOf(c) / 255.0);
}

// Points the context at a new surface: the visible area becomes the whole surface.
void retarget(Hdc dc, cairo_surface_t* surface) {
    if (dc->cr) cairo_destroy(dc->cr);
    dc->surface = surface;
    dc->cr = cairo_create(surface);
    if (dc->visible) cairo_region_destroy(dc->visible);
    if (dc->clip) cairo_region_destroy(dc->clip);
    dc->visible = surfaceBounds(surface);
    dc->clip = cairo_region_copy(dc->visible);
    dc->clipApplied = false;
}

Rect toSurface(Hdc dc, const Rect& r) {
    Rect s = r;
    s.offset(dc->origin.x, dc->origin.y);
    return s;
}

} // namespace

cairo_surface_t* emptySurface() {
    // One shared 1 x 1 surface stands in for "no bitmap selected".
    static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    return s;
}

void applyClip(Hdc dc) {
    if (dc->clipApplied) return;
    cairo_reset_clip(dc->cr);
    int n = cairo_region_num_rectangles(dc->clip);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(dc->clip, i, &r);
        cairo_rectangle(dc->cr, r.x, r.y, r.width, r.height);
    }
    if (n == 0) cairo_rectangle(dc->cr, 0, 0, 0, 0);
    bool fractional = fractionalScale(dc->surface);
    if (fractional) cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_NONE);
    cairo_clip(dc->cr);
    if (fractional) cairo_set_antialias(dc->cr, CAIRO_ANTIALIAS_DEFAULT);
    dc->clipApplied = true;
}

void noteDrawn(Hdc dc, const Rect& surfaceRect) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(dc->clip, &e);
    Rect r = intersect(surfaceRect, Rect{e.x, e.y, e.x + e.width, e.y + e.height});
    if (r.isEmpty()) return;
    if (dc->drawn.isEmpty()) {
        dc->drawn = r;
        return;
    }
    dc->drawn = Rect{std::min(dc->drawn.left, r.left), std::min(dc->drawn.top, r.top),
                     std::max(dc->drawn.right, r.right), std::max(dc->drawn.bottom, r.bottom)};
}

// ---- Bitmaps -----------------------------------------------------------------------

Hbitmap createDibSection(int32_t width, int32_t height, void** bits) {
    bool bottomUp = height > 0;
    int32_t h = std::abs(height);
    if (width <= 0 || h == 0 || width > 32767 || h > 32767) return nullptr;
    int32_t stride = width * 4;
    auto* mem = static_cast<uint8_t*>(std::calloc(size_t(stride) * size_t(h), 1));
    if (!mem) return nullptr;
    // Bottom-up rows are a cairo surface whose first row is the last one in memory,
    // walked with a negative stride, so cairo and direct pixel code see the same bits.
    cairo_surface_t* s = bottomUp
                             ? cairo_image_surface_create_for_data(mem + size_t(stride) * (h - 1),
                                                                   CAIRO_FORMAT_RGB24, width, h, -stride)
                             : cairo_image_surface_create_for_data(mem, CAIRO_FORMAT_RGB24, width, h, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        std::free(mem);
        return nullptr;
    }
    auto* b = new BitmapObject;
    b->surface = s;
    b->memory = mem;
    b->bits = mem;
    b->width = width;
    b->height = h;
    if (bits) *bits = mem;
    return b;
}

Hbitmap createCompatibleBitmap(Hdc dc, int32_t width, int32_t height) {
    double k = dc ? scaleOf(dc->surface) : 1;
    height = std::abs(height);
    if (k == 1 || width <= 0 || height == 0) return createDibSection(width, -height, nullptr);
    // Like the context's surface, as many pixels as the drawing takes on the screen, so what
    // is drawn through it stays as sharp as what is drawn straight to the window.
    Hbitmap b = createDibSection(int32_t(std::ceil(width * k)), -int32_t(std::ceil(height * k)), nullptr);
    if (!b) return nullptr;
    cairo_surface_set_device_scale(b->surface, k, k);
    b->width = width;
    b->height = height;
    return b;
}

double getScale(Hdc dc) {
    return dc ? scaleOf(dc->surface) : 1.0;
}

bool getBitmapSize(Hbitmap bitmap, Size* out) {
    if (!bitmap || !out) return false;
    *out = Size{bitmap->width, bitmap->height};
    return true;
}

void* getBitmapBits(Hbitmap bitmap) {
    if (!bitmap) return nullptr;
    cairo_surface_flush(bitmap->surface);
    return bitmap->bits;
}

void deleteBitmap(Hbitmap bitmap) {
    if (!bitmap) return;
    cairo_surface_destroy(bitmap->surface);
    std::free(bitmap->memory);
    delete bitmap;
}

// ---- Contexts ----------------------------------------------------------------------

Hdc createSurfaceDc(cairo_surface_t* surface, Point origin, const cairo_region_t* visible) {
    auto* dc = new DcObject;
    retarget(dc, surface);
    dc->origin = origin;
    if (visible) {
        cairo_region_intersect(dc->visible, visible);
        cairo_region_destroy(dc->clip);
        dc->clip = cairo_region_copy(dc->visible);
    }
    dc->font = stockFont();
    return dc;
}

Rect drawnBounds(Hdc dc) {
    return dc ? dc->drawn : Rect{};
}

void deleteSurfaceDc(Hdc dc) {
    if (!dc) return;
    cairo_destroy(dc->cr);
    cairo_region_destroy(dc->visible);
    cairo_region_destroy(dc->clip);
    delete dc;
}

Hdc createCompatibleDc(Hdc) {
    Hdc dc = createSurfaceDc(emptySurface(), Point{}, nullptr);
    dc->memory = true;
    return dc;
}

bool deleteDc(Hdc dc) {
    if (!dc || !dc->memory) return false;
    deleteSurfaceDc(dc);
    return true;
}

Hbitmap selectBitmap(Hdc dc, Hbitmap bitmap) {
    if (!dc || !dc->memory) return nullptr;
    Hbitmap old = dc->bitmap;
    dc->bitmap = bitmap;
    retarget(dc, bitmap ? bitmap->surface : emptySurface());
    return old;
}

Hfont selectFont(Hdc dc, Hfont font) {
    if (!dc || !font) return nullptr;
    Hfont old = dc->font;
    dc->font = font;
    return old;
}

Hfont currentFont(Hdc dc) {
    return dc ? dc->font : nullptr;
}

ColorRef setTextColor(Hdc dc, ColorRef color) {
    if (!dc) return 0xFFFFFFFF;
    return std::exchange(dc->textColor, color);
}
ColorRef getTextColor(Hdc dc) {
    return dc ? dc->textColor : 0;
}
ColorRef setBkColor(Hdc dc, ColorRef color) {
    if (!dc) return 0xFFFFFFFF;
    return std::exchange(dc->bkColor, color);
}
ColorRef getBkColor(Hdc dc) {
    return dc ? dc->bkColor : 0;
}
int32_t setBkMode(Hdc dc, int32_t mode) {
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bkMode, mode);
}
int32_t getBkMode(Hdc dc) {
    return dc ? dc->bkMode : 0;
}

bool setViewportOrg(Hdc dc, int32_t x, int32_t y, Point* old) {
    if (!dc) return false;
    if (old) *old = dc->origin;
    dc->origin = Point{x, y};
    return true;
}

int32_t excludeClipRect(Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return RGN_ERROR;
    Rect r = toSurface(dc, Rect{left, top, right, bottom});
    if (!r.isEmpty()) {
        cairo_rectangle_int_t cr{r.left, r.top, r.width(), r.height()};
        cairo_region_subtract_rectangle(dc->clip, &cr);
        dc->clipApplied = false;
    }
    return regionKind(dc->clip);
}

int32_t intersectClipRect(Hdc dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return RGN_ERROR;
    Rect r = toSurface(dc, Rect{left, top, right, bottom});
    cairo_rectangle_int_t cr{r.left, r.top, std::max(0, r.width()), std::max(0, r.height())};
    cairo_region_intersect_rectangle(dc->clip, &cr);
    dc->clipApplied = false;
    return regionKind(dc->clip);
}

int32_t selectClipRgn(Hdc dc, Hrgn rgn) {
    if (!dc) return RGN_ERROR;
    cairo_region_destroy(dc->clip);
    dc->clip = cairo_region_copy(dc->visible);
    if (rgn) {
        cairo_region_t* r = cairo_region_copy(rgn->region);
        cairo_region_translate(r, dc->origin.x, dc->origin.y);
        cairo_region_intersect(dc->clip, r);
        cairo_region_destroy(r);
    }
    dc->clipApplied = false;
    return regionKind(dc->clip);
}

int32_t getClipBox(Hdc dc, Rect* box) {
    if (!dc || !box) return RGN_ERROR;
    cairo_rectangle_int_t e;
    cairo_region_get_extents(dc->clip, &e);
    *box = cairo_region_is_empty(dc->clip)
               ? Rect{}
               : Rect{e.x - dc->origin.x, e.y - dc->origin.y, e.x + e.width - dc->origin.x,
                      e.y + e.height - dc->origin.y};
    return regionKind(dc->clip);
}

// ---- Drawing -----------------------------------------------------------------------

bool fillSolidRect(Hdc dc, const Rect& rect, ColorRef color) {
    if (!dc) return false;
    if (rect.isEmpty()) return true;
    Rect s = toSurface(dc, rect);
    applyClip(dc);
    cairo_set_operator(dc->cr, CAIRO_OPERATOR_SOURCE);
    setSource(dc->cr, color);
    cairo_rectangle(dc->cr, s.left, s.top, s.width(), s.height());
    fillRectangles(dc);
    noteDrawn(dc, s);
    return true;
}

bool fillRgn(Hdc dc, Hrgn rgn, ColorRef color) {
    if (!dc || !rgn) return false;
    applyClip(dc);
    cairo_set_operator(dc->cr, CAIRO_OPERATOR_SOURCE);
    setSource(dc->cr, color);
    int n = cairo_region_num_rectangles(rgn->region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(rgn->region, i, &r);
        cairo_rectangle(dc->cr, r.x + dc->origin.x, r.y + dc->origin.y, r.width, r.height);
        noteDrawn(dc, Rect{r.x + dc->origin.x, r.y + dc->origin.y, r.x + r.width + dc->origin.x,
                           r.y + r.height + dc->origin.y});
    }
    fillRectangles(dc);
    return true;
}

bool frameRect(Hdc dc, const Rect& r, ColorRef color) {
    if (!dc) return false;
    if (r.isEmpty()) return true;
    fillSolidRect(dc, Rect{r.left, r.top, r.right, r.top + 1}, color);
    fillSolidRect(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, color);
    fillSolidRect(dc, Rect{r.left, r.top, r.left + 1, r.bottom}, color);
    fillSolidRect(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, color);
    return true;
}

bool bitBlt(Hdc dest, int32_t x, int32_t y, int32_t width, int32_t height, Hdc src, int32_t srcX,
            int32_t srcY, uint32_t rop) {
    if (!dest || !src || rop != SRCCOPY) return false;
    if (width <= 0 || height <= 0) return true;
    // Pixels the caller wrote straight into a bitmap's memory must be seen by cairo.
    cairo_surface_mark_dirty(src->surface);
    Rect d = toSurface(dest, Rect{x, y, x + width, y + height});
    int32_t sx = srcX + src->origin.x, sy = srcY + src->origin.y;
    applyClip(dest);
    cairo_t* cr = dest->cr;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (src->surface == dest->surface) {
        // Overlapping copies within one surface go through a snapshot of the source part.
        double k = scaleOf(src->surface);
        cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int32_t(std::ceil(width * k)),
                                                          int32_t(std::ceil(height * k)));
        cairo_surface_set_device_scale(tmp, k, k);
        cairo_t* t = cairo_create(tmp);
        cairo_set_operator(t, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(t, src->surface, -sx, -sy);
        cairo_paint(t);
        cairo_destroy(t);
        cairo_set_source_surface(cr, tmp, d.left, d.top);
        cairo_rectangle(cr, d.left, d.top, width, height);
        cairo_fill(cr);
        cairo_surface_destroy(tmp);
    } else {
        cairo_set_source_surface(cr, src->surface, d.left - sx, d.top - sy);
        // A source of another scale is resampled smoothly; its edge pixels stand for what
        // lies beyond them, so the copy's border does not fade.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // Between surfaces of one scale the copy is pixel for pixel, also where a fractional
        // scale puts its origin between the surface's pixels.
        if (scaleOf(src->surface) == scaleOf(dest->surface))
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        // Outside the source there is nothing to copy: the destination keeps its pixels.
        Size srcSize = drawingSize(src->surface);
        Rect srcArea{d.left - sx, d.top - sy, d.left - sx + srcSize.cx, d.top - sy + srcSize.cy};
        Rect area = intersect(d, srcArea);
        if (!area.isEmpty()) {
            cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
            cairo_fill(cr);
        }
        d = area;
    }
    noteDrawn(dest, d);
    return true;
}

ColorRef getPixel(Hdc dc, int32_t x, int32_t y) {
    if (!dc) return 0xFFFFFFFF;
    cairo_surface_t* s = dc->surface;
    // The surface's pixel at the top left corner of the drawing's pixel.
    double k = scaleOf(s);
    int32_t sx = int32_t(std::floor((x + dc->origin.x) * k)), sy = int32_t(std::floor((y + dc->origin.y) * k));
    if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(s) || sy >= cairo_image_surface_get_height(s))
        return 0xFFFFFFFF;
    cairo_surface_flush(s);
    const uint8_t* p =
        cairo_image_surface_get_data(s) + ptrdiff_t(sy) * cairo_image_surface_get_stride(s) + sx * 4;
    uint32_t v;
    std::memcpy(&v, p, 4);
    return rgb(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

bool setPixel(Hdc dc, int32_t x, int32_t y, ColorRef color) {
    if (!dc) return false;
    if (!cairo_region_contains_point(dc->clip, x + dc->origin.x, y + dc->origin.y)) return false;
    return fillSolidRect(dc, Rect{x, y, x + 1, y + 1}, color);
}

} // namespace plat::gdi
