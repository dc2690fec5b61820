// Icons: pictures in a table of their own, so a stale handle is recognised.
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

// One icon: `image` is the picture made at creation, the one size and pixel queries report;
// pictures added later only go into `moreSizes`.
struct IconData {
    display::IconImage image;
    std::vector<display::IconImage> moreSizes; // further sizes of the same picture
};

// Guards `icons()` and every `IconData` reached through a handle; it is allocated once and never
// freed, so it stays usable however late a call comes.
std::mutex& iconMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// The icons alive now; a handle is its data's address.
std::set<IconData*>& icons() {
    static auto* s = new std::set<IconData*>;
    return *s;
}

// The picture of an icon, or nothing for a stale handle.
bool pictureOf(Hicon icon, display::IconImage* out) {
    std::lock_guard<std::mutex> lock(iconMutex());
    // The cast alone touches nothing: `d` is dereferenced only after the set confirms the handle
    // is alive, and the lock keeps `destroyIcon` from freeing it meanwhile.
    auto* d = reinterpret_cast<IconData*>(icon);
    if (!icons().count(d)) return false;
    *out = d->image;
    return true;
}

// Every size an icon has, added to `out` unless a picture of that size is there already.
void addSizesOf(Hicon icon, std::vector<display::IconImage>* out) {
    std::lock_guard<std::mutex> lock(iconMutex());
    auto* d = reinterpret_cast<IconData*>(icon);
    if (!icons().count(d)) return;
    // A size already present is skipped, so the first picture of a size wins: `setIcon` adds the
    // small icon's sizes before the big one's, and a 32×32 in both comes from the small icon.
    auto add = [out](const display::IconImage& image) {
        for (const display::IconImage& had : *out)
            if (had.width == image.width && had.height == image.height) return;
        out->push_back(image);
    };
    add(d->image);
    for (const display::IconImage& image : d->moreSizes)
        add(image);
}

struct PngReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    // `at` never passes `size`, so the subtraction cannot wrap; a request past the end fails the
    // read and cairo reports an error surface.
    if (r->size - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

Hicon createIcon(int32_t width, int32_t height, const uint32_t* argb) {
    // Each side must be 1 to 1024, so a picture holds at most 1,048,576 pixels.
    if (width <= 0 || height <= 0 || !argb || width > 1024 || height > 1024) return nullptr;
    auto* d = new IconData;
    d->image.width = width;
    d->image.height = height;
    // The product is taken in `size_t`; the caller must supply `width * height` values, which are
    // copied.
    d->image.argb.assign(argb, argb + size_t(width) * size_t(height));
    // The data is fully built before it is published in the set.
    std::lock_guard<std::mutex> lock(iconMutex());
    icons().insert(d);
    return reinterpret_cast<Hicon>(d);
}

namespace {

// The straight (not premultiplied) ARGB picture of PNG bytes.
bool decodePng(const uint8_t* data, size_t size, display::IconImage* out) {
    if (!data || size == 0) return false;
    PngReader reader{data, size};
    cairo_surface_t* img = cairo_image_surface_create_from_png_stream(&readPng, &reader);
    bool ok = false;
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t* argb = img;
        // Formats other than ARGB32 are drawn into a new ARGB32 surface, which gives their pixels
        // full alpha.
        if (cairo_image_surface_get_format(img) != CAIRO_FORMAT_ARGB32) {
            // Pictures without alpha are opaque: draw them into a surface that has it.
            argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(img),
                                              cairo_image_surface_get_height(img));
            cairo_t* cr = cairo_create(argb);
            cairo_set_source_surface(cr, img, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        // Flushing first makes the pixel memory current before it is read directly.
        cairo_surface_flush(argb);
        int w = cairo_image_surface_get_width(argb), h = cairo_image_surface_get_height(argb);
        int stride = cairo_image_surface_get_stride(argb);
        const unsigned char* px = cairo_image_surface_get_data(argb);
        // The same size limit as `createIcon`, so a decoded picture is never refused there.
        if (w > 0 && h > 0 && w <= 1024 && h <= 1024 && px) {
            out->width = w;
            out->height = h;
            out->argb.assign(size_t(w) * size_t(h), 0);
            // Cairo keeps colours multiplied by alpha; icons carry them straight.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Rows start `stride` bytes apart, which may be more than `w * 4`.
                    uint32_t v = reinterpret_cast<const uint32_t*>(px + size_t(y) * size_t(stride))[x];
                    uint32_t a = v >> 24;
                    // Divides by alpha with rounding: a premultiplied 64 at alpha 128 gives
                    // (64·255 + 64) / 128 = 128. Alpha 0 yields black, and results are capped at
                    // 255.
                    auto un = [a](uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; };
                    out->argb[size_t(y) * w + x] =
                        (a << 24) | (un((v >> 16) & 0xFF) << 16) | (un((v >> 8) & 0xFF) << 8) | un(v & 0xFF);
                }
            ok = true;
        }
        // Only the converted surface is freed here; the decoded one is freed below.
        if (argb != img) cairo_surface_destroy(argb);
    }
    // Freed whatever its status, since cairo returns a surface even when decoding fails.
    cairo_surface_destroy(img);
    return ok;
}

} // namespace

Hicon createIconFromPng(const uint8_t* data, size_t size) {
    display::IconImage image;
    if (!decodePng(data, size, &image)) return nullptr;
    // `createIcon` copies the pixels, so the local picture can go when this returns.
    return createIcon(image.width, image.height, image.argb.data());
}

// Decoding runs before the lock is taken; a stale handle still costs the decode and then returns
// false.
bool addIconPicture(Hicon icon, const uint8_t* data, size_t size) {
    display::IconImage image;
    if (!decodePng(data, size, &image)) return false;
    std::lock_guard<std::mutex> lock(iconMutex());
    auto* d = reinterpret_cast<IconData*>(icon);
    if (!icons().count(d)) return false;
    d->moreSizes.push_back(std::move(image));
    return true;
}

bool getIconSize(Hicon icon, Size* out) {
    display::IconImage image;
    if (!out || !pictureOf(icon, &image)) return false;
    *out = Size{image.width, image.height};
    return true;
}

bool getIconPixels(Hicon icon, uint32_t* argb, size_t capacity) {
    display::IconImage image;
    // `capacity` counts pixels: a 16×16 icon needs 256.
    if (!argb || !pictureOf(icon, &image) || image.argb.size() > capacity) return false;
    std::copy(image.argb.begin(), image.argb.end(), argb);
    return true;
}

bool destroyIcon(Hicon icon) {
    std::lock_guard<std::mutex> lock(iconMutex());
    auto* d = reinterpret_cast<IconData*>(icon);
    // A stale or already destroyed handle is not in the set, so it is neither freed nor freed
    // twice.
    if (!icons().erase(d)) return false;
    delete d;
    return true;
}

namespace detail {

// The window lock is released before `addSizesOf` takes the icon lock, so the two are never held
// together.
Hicon setIcon(Hwnd hwnd, uint32_t which, Hicon icon) {
    Hicon old;
    Hicon small, big;
    display::SurfaceId surface;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        if (!w) return nullptr;
        // Any `which` other than `ICON_BIG` sets the small icon.
        Hicon& slot = which == ICON_BIG ? w->bigIcon : w->smallIcon;
        old = slot;
        slot = icon;
        small = w->smallIcon;
        big = w->bigIcon;
        surface = w->surface;
    }
    // The window manager gets every size the window has; it picks what it shows.
    std::vector<display::IconImage> pictures;
    // A null or destroyed handle adds nothing.
    addSizesOf(small, &pictures);
    if (big != small) addSizesOf(big, &pictures);
    // Without a surface the icon is stored but nothing is sent to the display.
    if (surface)
        if (display::Display* d = displayOf()) d->setIcons(surface, pictures);
    return old;
}

} // namespace detail

} // namespace plat::window
