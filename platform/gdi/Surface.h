#pragma once
// The cairo side of the drawing module, for the window module only: device contexts on
// a window's back buffer, and the regions and bitmaps behind their handles.
#include <cairo.h>
#include <string>

#include "platform/gdi/Gdi.h"

namespace plat::gdi {

// A context drawing into `surface` with logical (0, 0) at `origin` and everything cut to
// `visible` (copied). Both are in the drawing's pixels: a surface with a device scale (a
// back buffer on a scaled screen) has that many of its own pixels to each of them. The
// surface is not owned.
Hdc createSurfaceDc(cairo_surface_t* surface, Point origin, const cairo_region_t* visible);
// The union of everything the context drew, in the drawing's pixels (empty when nothing).
Rect drawnBounds(Hdc dc);
// Frees a context made by createSurfaceDc.
void deleteSurfaceDc(Hdc dc);

// The rectangles of a region handle (owned by the handle).
cairo_region_t* regionOf(Hrgn rgn);
// A handle that takes over `region`.
Hrgn wrapRegion(cairo_region_t* region);

// The UTF-8 form of UTF-16 text (unpaired surrogates become U+FFFD).
void toUtf8(const char16_t* text, int32_t length, std::string& out);

} // namespace plat::gdi
