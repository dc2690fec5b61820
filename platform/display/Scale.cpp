/*
 * Reads the desktop scale from environment variables or X resource text, tidies it, and converts
 * coordinates and rectangles between toolkit pixels and screen pixels. positiveNumber backs both
 * readers and returns 0 for anything but a finite positive number, so callers chain them with `if
 * (double v = ...)`. Every conversion returns its input unchanged at scale 1. Otherwise each picks
 * its rounding by purpose: rounding for places, floor and ceil outwards for coverage, and sizes
 * floored going out but ceiled coming back.
 */
#include "platform/display/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plat::display {

namespace {

double positiveNumber(const char* text) {
    if (!text || !*text) return 0;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // Only trailing blanks may follow the number: "1.5 " gives 1.5, while "2x" or "-1" give 0.
    if (!end || *end || !std::isfinite(v) || v <= 0) return 0;
    return v;
}

} // namespace

double scaleFromEnvironment(const char* gdkScale, const char* qtScaleFactor) {
    if (double v = positiveNumber(gdkScale)) return v;
    return positiveNumber(qtScaleFactor);
}

double scaleFromResources(const std::string& resources) {
    // One resource a line: "name:<blanks>value". The last Xft.dpi line wins, as in Xlib's
    // database.
    double found = 0;
    size_t at = 0;
    while (at < resources.size()) {
        size_t end = resources.find('\n', at);
        if (end == std::string::npos) end = resources.size();
        std::string line = resources.substr(at, end - at);
        at = end + 1;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        // A later matching line overwrites `found`, so the last valid one wins; a line whose value
        // is not a positive number keeps the earlier result.
        if (name != "Xft.dpi" && name != "*Xft.dpi" && name != "Xft*dpi") continue;
        std::string value = line.substr(colon + 1);
        size_t first = value.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // For example, Xft.dpi 144 gives 1.5.
        if (double dpi = positiveNumber(value.c_str() + first)) found = dpi / 96.0;
    }
    return found;
}

double tidyScale(double scale) {
    if (!std::isfinite(scale) || scale <= 1) return 1;
    if (scale >= kMaxScale) return kMaxScale;
    // Rounds to a quarter: 1.3 becomes round(5.2)/4 = 1.25, and 1.1 becomes 1.
    return std::max(1.0, std::round(scale * 4) / 4);
}

int32_t toScreen(int32_t v, double scale) {
    return scale == 1 ? v : int32_t(std::lround(v * scale));
}

Rect toScreen(const Rect& r, double scale) {
    return Rect{toScreen(r.left, scale), toScreen(r.top, scale), toScreen(r.right, scale), toScreen(r.bottom, scale)};
}

Rect coverOnScreen(const Rect& r, double scale) {
    if (scale == 1) return r;
    // Edges go outwards: left 3 at scale 1.5 gives floor(4.5) = 4, and right 5 gives ceil(7.5) =
    // 8.
    return Rect{int32_t(std::floor(r.left * scale)), int32_t(std::floor(r.top * scale)),
                int32_t(std::ceil(r.right * scale)), int32_t(std::ceil(r.bottom * scale))};
}

Rect fromScreen(const Rect& r, double scale) {
    if (scale == 1) return r;
    auto f = [scale](int32_t v) { return int32_t(std::lround(v / scale)); };
    return Rect{f(r.left), f(r.top), f(r.right), f(r.bottom)};
}

Rect coverFromScreen(const Rect& r, double scale) {
    if (scale == 1) return r;
    return Rect{int32_t(std::floor(r.left / scale)), int32_t(std::floor(r.top / scale)),
                int32_t(std::ceil(r.right / scale)), int32_t(std::ceil(r.bottom / scale))};
}

Rect placeOnScreen(const Rect& r, double scale) {
    if (scale == 1) return r;
    int32_t left = toScreen(r.left, scale), top = toScreen(r.top, scale);
    // A width of 101 at scale 1.25 gives 126 here, while coverOnScreen(101) gives 127, so the back
    // buffer covers it.
    return Rect{left, top, left + int32_t(std::floor(r.width() * scale)), top + int32_t(std::floor(r.height() * scale))};
}

Rect placeFromScreen(const Rect& r, double scale) {
    if (scale == 1) return r;
    int32_t left = int32_t(std::lround(r.left / scale)), top = int32_t(std::lround(r.top / scale));
    // A width of 126 at scale 1.25 gives ceil(100.8) = 101, the toolkit width that placeOnScreen
    // started from.
    return Rect{left, top, left + int32_t(std::ceil(r.width() / scale)), top + int32_t(std::ceil(r.height() / scale))};
}

int32_t coverOnScreen(int32_t length, double scale) {
    return scale == 1 ? length : int32_t(std::ceil(length * scale));
}

int32_t pointFromScreen(int32_t v, int32_t origin, double scale) {
    if (scale == 1) return v;
    // At scale 1.5 with origin 10 and v 12, this gives lround(6.67) + floor(1.33) = 7 + 1 = 8.
    return int32_t(std::lround(origin / scale)) + int32_t(std::floor((v - origin) / scale));
}

int32_t pointFromScreen(int32_t v, double scale) {
    return scale == 1 ? v : int32_t(std::floor(v / scale));
}

} // namespace plat::display
