// Scroll-bar state, kept beside the window table and dropped with the window.
#include "platform/window/Scroll.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace plat::window {

namespace {

// One entry per bar index, so SB_HORZ, SB_VERT and SB_CTL each have their own slot; barOf rejects
// SB_BOTH before it could index here.
struct Bars {
    ScrollInfo bar[3];
};

struct Store {
    std::mutex mutex;
    std::map<Hwnd, Bars> bars;
    // Map size at which the next sweep of stale handles runs.
    size_t pruneAt = 64;
};

Store& store() {
    // Allocated once and never deleted, so it stays usable during static destruction; every
    // function below that reaches the map holds its mutex first.
    static Store* s = new Store;
    return *s;
}

// The bars of a live window; forgets those of handles that went stale.
ScrollInfo* barOf(Hwnd hwnd, int32_t bar) {
    if (bar < SB_HORZ || bar > SB_CTL) return nullptr;
    auto& m = store().bars;
    // A stale handle drops its entry at once and yields null.
    if (!isWindow(hwnd)) {
        m.erase(hwnd);
        return nullptr;
    }
    // Destroyed windows leave their entry behind; sweep them out now and then.
    if (m.size() >= store().pruneAt) {
        std::erase_if(m, [](const auto& e) { return !isWindow(e.first); });
        // The next sweep waits until the map doubles from what survived, but never below 64: 100
        // entries with 30 live set it to 64, with 50 live to 100.
        store().pruneAt = std::max<size_t>(64, m.size() * 2);
    }
    // operator[] creates a default entry on first use, so a new window's bars start at range 0..0,
    // page 0, position 0.
    return &m[hwnd].bar[bar];
}

int32_t maxPos(const ScrollInfo& s) {
    int32_t page = int32_t(std::min<uint32_t>(s.page, uint32_t(INT32_MAX)));
    // Highest allowed position: min 0, max 99, page 10 gives 90; a page of 0 counts as 1 and gives
    // 99; the result never drops below min. The page is capped at INT32_MAX before the cast so it
    // cannot turn negative.
    return std::max(s.min, s.max - std::max(page, 1) + 1);
}

void clamp(ScrollInfo& s) {
    s.pos = std::clamp(s.pos, s.min, maxPos(s));
}

} // namespace

int32_t setScrollInfo(Hwnd hwnd, int32_t bar, const ScrollInfo& info, bool) {
    std::lock_guard<std::mutex> lock(store().mutex);
    ScrollInfo* s = barOf(hwnd, bar);
    if (!s) return 0;
    if (info.mask & SIF_RANGE) {
        s->min = info.min;
        // A max below min is raised to min, so min 10 with max 5 stores 10..10.
        s->max = std::max(info.min, info.max);
    }
    if (info.mask & SIF_PAGE) s->page = info.page;
    if (info.mask & SIF_POS) s->pos = info.pos;
    if (info.mask & SIF_TRACKPOS) s->trackPos = info.trackPos;
    // Clamping follows every stored field, so a new range or page also pulls an old position back
    // inside.
    clamp(*s);
    return s->pos;
}

bool getScrollInfo(Hwnd hwnd, int32_t bar, ScrollInfo* info) {
    if (!info) return false;
    std::lock_guard<std::mutex> lock(store().mutex);
    ScrollInfo* s = barOf(hwnd, bar);
    if (!s) return false;
    uint32_t mask = info->mask;
    if (mask & SIF_RANGE) {
        info->min = s->min;
        info->max = s->max;
    }
    if (mask & SIF_PAGE) info->page = s->page;
    if (mask & SIF_POS) info->pos = s->pos;
    if (mask & SIF_TRACKPOS) info->trackPos = s->trackPos;
    return true;
}

int32_t setScrollPos(Hwnd hwnd, int32_t bar, int32_t pos, bool) {
    std::lock_guard<std::mutex> lock(store().mutex);
    ScrollInfo* s = barOf(hwnd, bar);
    if (!s) return 0;
    int32_t old = s->pos;
    s->pos = pos;
    clamp(*s);
    return old;
}

int32_t getScrollPos(Hwnd hwnd, int32_t bar) {
    std::lock_guard<std::mutex> lock(store().mutex);
    ScrollInfo* s = barOf(hwnd, bar);
    return s ? s->pos : 0;
}

bool setScrollRange(Hwnd hwnd, int32_t bar, int32_t min, int32_t max, bool) {
    std::lock_guard<std::mutex> lock(store().mutex);
    ScrollInfo* s = barOf(hwnd, bar);
    if (!s) return false;
    s->min = min;
    s->max = std::max(min, max);
    clamp(*s);
    return true;
}

int32_t scrollTarget(const ScrollInfo& info, uint32_t request, int32_t trackPos, int32_t line) {
    int32_t page = std::max<int32_t>(1, int32_t(std::min<uint32_t>(info.page, uint32_t(INT32_MAX))));
    int32_t pos = info.pos;
    switch (request) {
    case SB_LINEUP:
        pos -= line;
        break;
    case SB_LINEDOWN:
        pos += line;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = trackPos;
        break;
    case SB_TOP:
        pos = info.min;
        break;
    case SB_BOTTOM:
        // Aims at max; the clamp below lowers it to maxPos, e.g. 90 for max 99 and page 10.
        pos = info.max;
        break;
    default:
        break;
    }
    return std::clamp(pos, info.min, maxPos(info));
}

void sendScroll(Hwnd hwnd, int32_t bar, uint32_t request, int32_t thumb) {
    // Every bar other than SB_HORZ, SB_CTL included, is reported as vertical.
    sendMessage(hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, makeWParam(request, uint32_t(thumb)), 0);
}

} // namespace plat::window
