#pragma once
// Plain value types shared by the drawing and window modules: rectangles, points,
// colours, the message parameter types and the handle of a window (which modules below the
// window system, such as the loader's theme module, pass along without looking inside).
#include <cstdint>

namespace plat {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// A colour with red in the low byte, then green, then blue.
using ColorRef = uint32_t;
constexpr ColorRef rgb(uint8_t r, uint8_t g, uint8_t b) {
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr uint8_t redOf(ColorRef c) {
    return uint8_t(c & 0xFF);
}
constexpr uint8_t greenOf(ColorRef c) {
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t blueOf(ColorRef c) {
    return uint8_t((c >> 16) & 0xFF);
}

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Right and bottom are exclusive, as on the original platform.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    void offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

// Rectangle intersection; empty results are normalised to all zero.
inline Rect intersect(const Rect& a, const Rect& b) {
    Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.isEmpty()) return Rect{};
    return r;
}

// Packing of two signed 16-bit coordinates into a message parameter.
constexpr LParam makeLParam(int32_t lo, int32_t hi) {
    return LParam(uint32_t(uint16_t(int16_t(lo))) | (uint32_t(uint16_t(int16_t(hi))) << 16));
}
constexpr WParam makeWParam(uint32_t lo, uint32_t hi) {
    return WParam((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
constexpr int32_t xOfLParam(LParam l) {
    return int16_t(uint16_t(uintptr_t(l) & 0xFFFF));
}
constexpr int32_t yOfLParam(LParam l) {
    return int16_t(uint16_t((uintptr_t(l) >> 16) & 0xFFFF));
}
constexpr uint32_t loWord(uintptr_t v) {
    return uint32_t(v & 0xFFFF);
}
constexpr uint32_t hiWord(uintptr_t v) {
    return uint32_t((v >> 16) & 0xFFFF);
}

} // namespace plat

namespace plat::window {

struct HwndTag;
using Hwnd = HwndTag*; // null: no window

} // namespace plat::window
