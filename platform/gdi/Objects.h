#pragma once
// The objects behind the drawing handles (private to the drawing module).
#include <cairo.h>
#include <mutex>
#include <pango/pango.h>

#include "platform/gdi/Gdi.h"

namespace plat::gdi {

struct RegionObject {
    cairo_region_t* region = nullptr;
};

struct BitmapObject {
    cairo_surface_t* surface = nullptr;
    uint8_t* memory = nullptr; // owned pixel memory
    void* bits = nullptr;      // what the caller sees: the first row in memory
    int32_t width = 0;
    int32_t height = 0;
};

struct FontObject {
    LogFont logFont;
    PangoFontDescription* desc = nullptr;
    bool stock = false;
    std::mutex metricsMutex;
    bool haveMetrics = false;
    TextMetrics metrics;
};

struct DcObject {
    cairo_surface_t* surface = nullptr; // not owned
    cairo_t* cr = nullptr;
    bool memory = false;               // a memory context (its surface is the selected bitmap's)
    Hbitmap bitmap = nullptr;          // memory contexts: the selected bitmap
    Point origin;                      // where logical (0, 0) lies, in surface pixels
    cairo_region_t* visible = nullptr; // the area the context may ever touch
    cairo_region_t* clip = nullptr;    // visible, narrowed by the clip calls
    bool clipApplied = false;          // the cairo clip matches `clip`
    ColorRef textColor = 0;
    ColorRef bkColor = 0xFFFFFF;
    int32_t bkMode = OPAQUE;
    Hfont font = nullptr;
    Rect drawn; // surface pixels
};

// Sets the cairo clip of the context from its clip region.
void applyClip(Hdc dc);
// Adds a rectangle in surface pixels to what the context drew (clipped to the clip).
void noteDrawn(Hdc dc, const Rect& surfaceRect);
// The region kind of a cairo region.
int32_t regionKind(const cairo_region_t* region);
cairo_surface_t* emptySurface();

} // namespace plat::gdi
