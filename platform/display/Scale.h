#pragma once
// How many screen pixels one pixel of the toolkit takes, and the conversions between the two.
//
// The toolkit lays out and draws in its own pixels, the pixels of a 96 DPI screen; the
// display multiplies them by the desktop's scale on the way to the screen (windows, back
// buffers, shapes) and divides what comes back (pointer, window manager's places, the
// screen's size). At scale 1 the two are the same numbers.
//
// The scale comes from the desktop: GDK_SCALE or QT_SCALE_FACTOR when set (GDK_SCALE
// first), otherwise the X resource Xft.dpi over 96. It is kept at 1 or above and rounded to
// a quarter, so that lines one pixel wide stay crisp at the common settings (100, 125,
// 150, 200 per cent) and a DPI a little off 96 changes nothing.
#include <cstdint>
#include <string>

#include "platform/gdi/Types.h"

namespace plat::display {

constexpr double kMaxScale = 4.0;

// The scale the variables give (their raw values, null when unset); 0 when neither holds a
// number greater than zero.
double scaleFromEnvironment(const char* gdkScale, const char* qtScaleFactor);
// The scale of the Xft.dpi line of an X resource database's text; 0 when it has none.
double scaleFromResources(const std::string& resources);
// A scale as the display uses it: at least 1, at most kMaxScale, a multiple of a quarter.
double tidyScale(double scale);

// One length or coordinate on the screen.
int32_t toScreen(int32_t v, double scale);
// A rectangle on the screen: its edges rounded, so that neighbours stay neighbours.
Rect toScreen(const Rect& r, double scale);
// The screen pixels a rectangle of the toolkit touches (edges outwards).
Rect coverOnScreen(const Rect& r, double scale);
// A screen rectangle in the toolkit's pixels: edges rounded.
Rect fromScreen(const Rect& r, double scale);
// A window's place and size on the screen: the place rounded, the size rounded down, so that
// the window's back buffer (its size times the scale, rounded up) always covers it and the
// size the window manager reports back gives the same size in the toolkit's pixels.
Rect placeOnScreen(const Rect& r, double scale);
// What the window manager reports: the place rounded, the size rounded up (the toolkit's
// window then covers every screen pixel of the window).
Rect placeFromScreen(const Rect& r, double scale);
// A length of the toolkit as the screen pixels that cover it (a back buffer's size).
int32_t coverOnScreen(int32_t length, double scale);
// A pointer position over a window whose top left corner is at `origin` on the screen:
// the window's place as placeFromScreen gives it, plus the toolkit pixel that holds the
// pointer inside the window, so a position inside the window never lands outside it.
int32_t pointFromScreen(int32_t v, int32_t origin, double scale);
// The toolkit's pixels that a screen rectangle touches (edges outwards).
Rect coverFromScreen(const Rect& r, double scale);
// The toolkit pixel that holds a screen pixel.
int32_t pointFromScreen(int32_t v, double scale);

} // namespace plat::display
