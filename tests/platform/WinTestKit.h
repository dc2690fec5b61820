/*
 * Shared state sits in one Kit singleton behind a mutex. testProc reads it for every message,
 * while the free functions let a test change it: setup registers the class once and resets the
 * state, handle installs a per-window handler, and watch chooses which messages are recorded. top
 * and child create windows of that class, and pumpUntil runs the calling thread's messages until a
 * condition holds.
 */
#pragma once
// A small harness for window tests: one test window class whose procedure records the
// messages it sees and lets a test answer them per window.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/display/HeadlessDisplay.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"

namespace wintest {

using plat::LParam;
using plat::LResult;
using plat::WParam;
using plat::window::Hwnd;

// Returns true when it answered the message with `result`.
using Handler = std::function<bool(Hwnd, uint32_t, WParam, LParam, LResult& result)>;

// One recorded message, with its arguments copied as they arrived.
struct Seen {
    Hwnd hwnd;
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

// A function-local static, so every test in the process shares one instance; every access goes
// through the mutex.
struct Kit {
    std::mutex mutex;
    std::map<Hwnd, Handler> handlers;
    std::vector<Seen> seen;
    std::vector<uint32_t> watched; // messages to record (empty: none)

    static Kit& get() {
        static Kit k;
        return k;
    }
};

// The handler is copied under the lock and called after it is released; since std::mutex is not
// recursive, a handler that calls handle, watch or seen would otherwise deadlock.
inline LResult testProc(Hwnd h, uint32_t msg, WParam w, LParam l) {
    Kit& k = Kit::get();
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(k.mutex);
        for (uint32_t m : k.watched)
            if (m == msg) k.seen.push_back(Seen{h, msg, w, l});
        auto it = k.handlers.find(h);
        if (it != k.handlers.end()) handler = it->second;
    }
    LResult r = 0;
    // A handler returning false, or no handler at all, leaves the message to the default
    // procedure.
    if (handler && handler(h, msg, w, l, r)) return r;
    return plat::window::defWindowProc(h, msg, w, l);
}

// Must run before top or child, because the class is registered here; the static initializer makes
// the registration happen once, while the handlers, records and watch list are cleared on every
// call so tests do not see each other's state.
inline void setup() {
    plat::display::useHeadless();
    static bool registered = [] {
        plat::window::WindowClass c;
        c.name = u"KitWindow";
        c.proc = &testProc;
        c.style = plat::CS_DBLCLKS;
        c.hasBackground = true;
        c.background = plat::rgb(240, 240, 240);
        return plat::window::registerClass(c);
    }();
    (void)registered;
    Kit& k = Kit::get();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.handlers.clear();
    k.seen.clear();
    k.watched.clear();
}

inline plat::display::HeadlessDisplay* screen() {
    return plat::display::useHeadless();
}

inline void watch(std::vector<uint32_t> messages) {
    std::lock_guard<std::mutex> lock(Kit::get().mutex);
    Kit::get().watched = std::move(messages);
}

// Returns a copy, so the caller can inspect it without holding the lock.
inline std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(Kit::get().mutex);
    return Kit::get().seen;
}

inline void clearSeen() {
    std::lock_guard<std::mutex> lock(Kit::get().mutex);
    Kit::get().seen.clear();
}

inline void handle(Hwnd h, Handler handler) {
    std::lock_guard<std::mutex> lock(Kit::get().mutex);
    Kit::get().handlers[h] = std::move(handler);
}

inline Hwnd top(int x, int y, int w, int h, bool visible = true) {
    return plat::window::createWindowEx(0, u"KitWindow", u"Kit",
                                        plat::WS_POPUP | (visible ? plat::WS_VISIBLE : 0), x, y, w, h,
                                        nullptr, 0, nullptr);
}

// The id is passed in the parameter that takes the child's identifier; 0 leaves it unset.
inline Hwnd child(Hwnd parent, int x, int y, int w, int h, intptr_t id = 0) {
    return plat::window::createWindowEx(0, u"KitWindow", u"", plat::WS_CHILD | plat::WS_VISIBLE, x, y, w, h,
                                        parent, id, nullptr);
}

// A handler that paints the client area in one colour.
inline Handler painter(plat::ColorRef color) {
    // Only WM_PAINT is answered; every other message goes to the default procedure.
    return [color](Hwnd h, uint32_t msg, WParam, LParam, LResult& r) {
        if (msg != plat::WM_PAINT) return false;
        plat::window::PaintStruct ps;
        plat::gdi::Hdc dc = plat::window::beginPaint(h, &ps);
        plat::Rect rc;
        plat::window::getClientRect(h, &rc);
        plat::gdi::fillSolidRect(dc, rc, color);
        plat::window::endPaint(h, &ps);
        r = 0;
        return true;
    };
}

// Runs the calling thread's messages until `done` holds (10 s at most).
inline bool pumpUntil(const std::function<bool()>& done) {
    // Deadline is 10000 ms from now; on timeout this returns false instead of failing the test
    // itself.
    uint64_t end = plat::thread::tickMs64() + 10000;
    while (!done()) {
        if (plat::thread::tickMs64() > end) return false;
        plat::window::pumpPending();
        // Checking again after pumping skips the 1 ms sleep once the condition is met.
        if (done()) break;
        plat::thread::sleepMs(1);
    }
    return true;
}

} // namespace wintest
