#pragma once
// Scroll-bar state of windows: the range, page and position of a window's horizontal and
// vertical bars (or of a scroll-bar control itself), kept by the window system so that a
// window procedure and its callers read the same values. The window draws its bars itself.
#include <cstdint>

#include "platform/window/Window.h"

namespace plat {

// Which bar.
constexpr int32_t SB_HORZ = 0;
constexpr int32_t SB_VERT = 1;
constexpr int32_t SB_CTL = 2;
constexpr int32_t SB_BOTH = 3;

// Requests of WM_HSCROLL / WM_VSCROLL (low word of wParam).
constexpr uint32_t SB_LINEUP = 0;
constexpr uint32_t SB_LINELEFT = 0;
constexpr uint32_t SB_LINEDOWN = 1;
constexpr uint32_t SB_LINERIGHT = 1;
constexpr uint32_t SB_PAGEUP = 2;
constexpr uint32_t SB_PAGELEFT = 2;
constexpr uint32_t SB_PAGEDOWN = 3;
constexpr uint32_t SB_PAGERIGHT = 3;
constexpr uint32_t SB_THUMBPOSITION = 4;
constexpr uint32_t SB_THUMBTRACK = 5;
constexpr uint32_t SB_TOP = 6;
constexpr uint32_t SB_LEFT = 6;
constexpr uint32_t SB_BOTTOM = 7;
constexpr uint32_t SB_RIGHT = 7;
constexpr uint32_t SB_ENDSCROLL = 8;

// Fields of ScrollInfo that a call reads or writes.
constexpr uint32_t SIF_RANGE = 0x01;
constexpr uint32_t SIF_PAGE = 0x02;
constexpr uint32_t SIF_POS = 0x04;
constexpr uint32_t SIF_DISABLENOSCROLL = 0x08;
constexpr uint32_t SIF_TRACKPOS = 0x10;
constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

} // namespace plat

namespace plat::window {

struct ScrollInfo {
    uint32_t mask = 0; // SIF_*
    int32_t min = 0;
    int32_t max = 0;
    uint32_t page = 0;
    int32_t pos = 0;
    int32_t trackPos = 0;
};

// Sets the fields the mask names; the position is kept within min..max - page + 1.
// Returns the new position (0 for a stale handle or an unknown bar).
int32_t setScrollInfo(Hwnd hwnd, int32_t bar, const ScrollInfo& info, bool redraw);
// Fills the fields the mask names; false for a stale handle or an unknown bar.
bool getScrollInfo(Hwnd hwnd, int32_t bar, ScrollInfo* info);
int32_t setScrollPos(Hwnd hwnd, int32_t bar, int32_t pos, bool redraw); // the previous position
int32_t getScrollPos(Hwnd hwnd, int32_t bar);
bool setScrollRange(Hwnd hwnd, int32_t bar, int32_t min, int32_t max, bool redraw);
// The position a WM_HSCROLL / WM_VSCROLL request leads to from `info` (`line` per line).
int32_t scrollTarget(const ScrollInfo& info, uint32_t request, int32_t trackPos, int32_t line);
// Sends WM_VSCROLL (or WM_HSCROLL) with a request to the window, as its bar would.
void sendScroll(Hwnd hwnd, int32_t bar, uint32_t request, int32_t thumb = 0);

} // namespace plat::window
