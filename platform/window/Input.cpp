// Input: routing of display input, capture, focus, keys, cursors and hot keys.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/loader/Loader.h"
#include "platform/thread/Thread.h"
#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickSlop = 2;

bool containsClient(WindowData* w, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w->rect.width() || y >= w->rect.height()) return false;
    return !w->windowRgn || cairo_region_contains_point(w->windowRgn, x, y);
}

// The windows under a point, in the order they are asked the hit test: the deepest,
// topmost one first, then the windows beneath it, each parent after its children.
void collectHits(WindowData* w, int32_t x, int32_t y, std::vector<Hwnd>& out) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowData* c = get(*it);
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        if (!containsClient(c, x - c->rect.left, y - c->rect.top)) continue;
        collectHits(c, x - c->rect.left, y - c->rect.top, out);
    }
    out.push_back(w->self);
}

// Clears the modifiers a key event says are not held, when the display tells: a release
// that never reached the program (the keyboard was grabbed by a hot key or by another
// program then) leaves no modifier stuck down. The event's own key is set afterwards.
void dropReleasedModifiers(uint8_t* keys, const display::InputEvent& ev) {
    if (!ev.modifiersKnown) return;
    struct Modifier {
        uint32_t bit;
        uint32_t keys[3];
    };
    static constexpr Modifier kModifiers[] = {{1, {VK_MENU, VK_LMENU, VK_RMENU}},
                                              {2, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}},
                                              {4, {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}},
                                              {8, {VK_LWIN, VK_LWIN + 1, VK_LWIN + 1}}};
    for (const Modifier& m : kModifiers)
        if (!(ev.modifiers & m.bit))
            for (uint32_t vk : m.keys)
                keys[vk] = 0;
}

uint32_t mouseKeys() {
    auto& k = state().syncKeys;
    uint32_t mk = 0;
    if (k[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
    return mk;
}

uint32_t buttonVk(int32_t button) {
    return button == 1 ? VK_RBUTTON : (button == 2 ? VK_MBUTTON : VK_LBUTTON);
}

uint32_t buttonMessage(int32_t button, bool down, bool client) {
    uint32_t base = client ? (button == 1   ? WM_RBUTTONDOWN
                              : button == 2 ? WM_MBUTTONDOWN
                                            : WM_LBUTTONDOWN)
                           : (button == 1   ? WM_NCRBUTTONDOWN
                              : button == 2 ? WM_NCMBUTTONDOWN
                                            : WM_NCLBUTTONDOWN);
    return down ? base : base + 1;
}

Hwnd keyTarget() {
    auto& s = state();
    Hwnd target = get(s.focus) ? s.focus : get(s.active) ? s.active : nullptr;
    // A disabled window takes no keys, nor does anything inside a disabled top-level window
    // (one whose input is blocked, as by a modal dialog over it).
    if (!target) return nullptr;
    WindowData* w = get(target);
    WindowData* top = get(topOf(target));
    if ((w->style & WS_DISABLED) || (top && (top->style & WS_DISABLED))) return nullptr;
    return target;
}

// How long the program may take to end after its display went away before it is ended.
constexpr uint32_t kEndSessionBoundMs = 1000;

// The display went away: every top-level window hears the end of the session, then every
// thread with a queue is asked to quit so the program leaves through its usual path (and
// ends with status 1, as a program whose display broke does). A program that still runs
// after the bound is ended with that status, so a lost display never hangs it, even when a
// window's thread never answers.
void endSession() {
    std::thread([] {
        thread::sleepMs(kEndSessionBoundMs);
        std::fflush(nullptr);
        std::_Exit(1);
    }).detach();
    std::vector<Hwnd> tops;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        tops = state().topLevels;
    }
    for (Hwnd h : tops)
        sendMessage(h, WM_ENDSESSION, 1, ENDSESSION_CLOSEAPP);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        uint32_t me = thread::currentThreadId();
        for (Queue* q : state().queues) {
            if (q->threadId == me || q->dead) continue;
            q->quit = true;
            q->quitCode = 0;
            wake(q);
        }
    }
}

// Posts WM_HOTKEY for a registered key (lock held); false when none is registered. A key
// held down repeats only for registrations without MOD_NOREPEAT.
bool postHotKey(uint32_t vk, uint32_t mods, bool repeat) {
    for (auto& h : state().hotKeys) {
        if (h.vk != vk || (h.modifiers & 0xF) != mods) continue;
        if (repeat && (h.modifiers & MOD_NOREPEAT)) return true;
        WindowData* w = get(h.hwnd);
        Queue* q = w ? queueOf(w->threadId) : nullptr;
        if (!q) return false;
        Posted p;
        p.msg.hwnd = h.hwnd;
        p.msg.message = WM_HOTKEY;
        p.msg.wParam = WParam(h.id);
        p.msg.lParam = makeLParam(int32_t(mods), int32_t(vk));
        p.msg.time = thread::tickMs();
        q->posted.push_back(p);
        wake(q);
        return true;
    }
    return false;
}

class Sink : public display::IInputSink {
  public:
    void onInput(const display::InputEvent& ev) override {
        using K = display::InputEvent::Kind;
        if (ev.kind == K::HotKey) {
            std::lock_guard<std::mutex> lock(state().mutex);
            postHotKey(ev.virtualKey, ev.modifiers, ev.repeat);
            return;
        }
        if (ev.kind == K::ScaleChanged) {
            // Each top-level window follows on its own thread, which alone draws into its
            // back buffer.
            std::vector<display::SurfaceId> surfaces;
            {
                std::lock_guard<std::mutex> lock(state().mutex);
                for (Hwnd h : state().topLevels)
                    if (WindowData* w = get(h); w && w->surface) surfaces.push_back(w->surface);
            }
            for (display::SurfaceId id : surfaces) {
                display::InputEvent one = ev;
                one.surface = id;
                post(one, 0);
            }
            return;
        }
        if (ev.kind == K::SessionEnded) {
            // Ending the session waits for the windows' threads: never on the reader's.
            std::thread(endSession).detach();
            return;
        }
        if (ev.kind == K::Text) {
            // One message per character, each routed on its own.
            for (char16_t c : ev.text) {
                display::InputEvent one = ev;
                one.text = std::u16string(1, c);
                post(one, 0);
            }
            return;
        }
        LParam keyBits = 0;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            auto& s = state();
            switch (ev.kind) {
            case K::MouseMove:
                s.cursorPos = Point{ev.x, ev.y};
                break;
            case K::ButtonDown:
            case K::ButtonUp:
                s.cursorPos = Point{ev.x, ev.y};
                s.keys[buttonVk(ev.button)] = ev.kind == K::ButtonDown ? 0x80 : 0;
                break;
            case K::KeyDown:
            case K::KeyUp: {
                dropReleasedModifiers(s.keys, ev);
                uint8_t& k = s.keys[ev.virtualKey & 0xFF];
                bool wasDown = k & 0x80;
                bool down = ev.kind == K::KeyDown;
                keyBits = 1 | (wasDown ? (LParam(1) << 30) : 0) | (down ? 0 : (LParam(3) << 30));
                k = down ? 0x80 : 0;
                if (ev.sideKey) s.keys[ev.sideKey & 0xFF] = k;
                if (down) {
                    // A registered hot key goes to its window instead of the focus.
                    uint32_t mods = 0;
                    if (s.keys[VK_MENU] & 0x80) mods |= MOD_ALT;
                    if (s.keys[VK_CONTROL] & 0x80) mods |= MOD_CONTROL;
                    if (s.keys[VK_SHIFT] & 0x80) mods |= MOD_SHIFT;
                    if ((s.keys[VK_LWIN] & 0x80) || (s.keys[VK_LWIN + 1] & 0x80)) mods |= MOD_WIN;
                    if (postHotKey(ev.virtualKey, mods, wasDown)) return;
                }
                break;
            }
            default:
                break;
            }
        }
        post(ev, keyBits);
    }

  private:
    // Queues the event for the thread that owns the window it goes to.
    void post(const display::InputEvent& ev, LParam keyBits) {
        using K = display::InputEvent::Kind;
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        Hwnd target = nullptr;
        if (ev.kind >= K::Expose) {
            WindowData* t = bySurface(ev.surface);
            target = t ? t->self : nullptr;
        } else if (ev.kind == K::KeyDown || ev.kind == K::KeyUp || ev.kind == K::Text) {
            target = keyTarget();
        } else if (get(s.capture)) {
            target = s.capture;
        } else if (ev.kind == K::Wheel) {
            target = keyTarget();
            if (!target) target = topLevelAt(Point{ev.x, ev.y});
        } else {
            target = topLevelAt(Point{ev.x, ev.y});
            // Over none of our windows, a tracked window still learns that it was left.
            if (!target && ev.kind == K::MouseMove) target = s.leaveTracked;
        }
        WindowData* w = get(target);
        Queue* q = w ? queueOf(w->threadId) : nullptr;
        if (!q) return;
        Posted p;
        p.raw = true;
        p.input = ev;
        p.msg.lParam = keyBits;
        p.msg.time = thread::tickMs();
        q->posted.push_back(std::move(p));
        wake(q);
    }
};

Sink& sink() {
    static Sink* s = new Sink;
    return *s;
}

// Delivers a routed message: returned to the caller when the target is its own window,
// otherwise posted to the target's thread.
bool deliver(const Msg& m, Msg* out) {
    uint32_t owner = getWindowThreadId(m.hwnd);
    if (owner == thread::currentThreadId()) {
        *out = m;
        return true;
    }
    // A window that went since the route was chosen takes its input with it.
    (void)postMessage(m.hwnd, m.message, m.wParam, m.lParam);
    return false;
}

// Ends the hover tracking of a window the pointer is no longer over (`now`: the window
// whose client area it is over, or null).
void leaveIfElsewhere(Hwnd now) {
    Hwnd tracked;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        tracked = state().leaveTracked;
        if (!tracked || tracked == now) return;
        state().leaveTracked = nullptr;
    }
    (void)postMessage(tracked, WM_MOUSELEAVE, 0, 0); // a window gone needs no leave
}

bool routeMouse(const Posted& p, Msg* out) {
    using K = display::InputEvent::Kind;
    const display::InputEvent& ev = p.input;
    Point pt{ev.x, ev.y};
    Hwnd target = nullptr;
    std::vector<Hwnd> candidates;
    bool captured;
    uint32_t mk;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        if (ev.kind != K::MouseMove) s.syncKeys[buttonVk(ev.button)] = ev.kind == K::ButtonDown ? 0x80 : 0;
        mk = mouseKeys();
        captured = get(s.capture) != nullptr;
        if (captured) {
            target = s.capture;
        } else {
            WindowData* top = get(topLevelAt(pt));
            if (top && !(top->style & WS_DISABLED))
                collectHits(top, pt.x - top->rect.left, pt.y - top->rect.top, candidates);
        }
    }
    if (!captured && candidates.empty()) {
        leaveIfElsewhere(nullptr); // over none of our windows
        return false;
    }
    int32_t hit = HTCLIENT;
    if (!captured) {
        for (Hwnd c : candidates) {
            hit = int32_t(sendMessage(c, WM_NCHITTEST, 0, makeLParam(pt.x, pt.y)));
            if (hit != HTTRANSPARENT) {
                target = c;
                break;
            }
        }
        if (!target) {
            // Over a part of the window that lets the mouse through to nothing of ours: what
            // was under the pointer before has been left.
            leaveIfElsewhere(nullptr);
            return false;
        }
    }
    bool client = hit == HTCLIENT;
    leaveIfElsewhere(client ? target : nullptr);
    Msg m;
    m.hwnd = target;
    m.time = p.msg.time;
    m.pt = pt;
    if (ev.kind == K::MouseMove) {
        m.message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    } else {
        bool down = ev.kind == K::ButtonDown;
        m.message = buttonMessage(ev.button, down, client);
        if (down) {
            // Two presses close in time and place make a double click.
            std::lock_guard<std::mutex> lock(state().mutex);
            auto& s = state();
            WindowData* w = get(target);
            bool wants = !client || (w && (w->cls->style & CS_DBLCLKS));
            bool near = std::abs(pt.x - s.lastClickPos.x) <= kDoubleClickSlop &&
                        std::abs(pt.y - s.lastClickPos.y) <= kDoubleClickSlop;
            if (wants && s.lastClickWindow == target && s.lastClickMessage == m.message && near &&
                m.time - s.lastClickTime <= kDoubleClickMs) {
                m.message += 2;
                s.lastClickWindow = nullptr;
            } else {
                s.lastClickWindow = target;
                s.lastClickMessage = m.message;
                s.lastClickTime = m.time;
                s.lastClickPos = pt;
            }
        }
    }
    if (client) {
        Point c = pt;
        screenToClient(target, &c);
        m.wParam = mk;
        m.lParam = makeLParam(c.x, c.y);
    } else {
        m.wParam = WParam(intptr_t(hit));
        m.lParam = makeLParam(pt.x, pt.y);
    }
    if (!captured)
        sendMessage(target, WM_SETCURSOR, reinterpret_cast<WParam>(target),
                    makeLParam(hit, int32_t(m.message)));
    if (ev.kind == K::ButtonDown) {
        Hwnd top = getTopLevel(target);
        if (top && top != getActiveWindow()) {
            LResult r = sendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WParam>(top),
                                    makeLParam(hit, int32_t(m.message)));
            if (r != MA_NOACTIVATE && r != 4) setActiveWindow(top);
        }
    }
    if (!isWindow(target)) return false;
    return deliver(m, out);
}

// Lets the window limit a size change as the user drags its edges: WM_SIZING with the
// edge code (1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left,
// 8 bottom-right) and the proposed rectangle, which the window may change.
Rect sizing(Hwnd h, const Rect& from, Rect to) {
    bool left = to.left != from.left, right = to.right != from.right;
    bool top = to.top != from.top, bottom = to.bottom != from.bottom;
    if (to.width() == from.width() && to.height() == from.height()) return to; // a move
    int32_t edge = top ? (left ? 4 : right ? 5 : 3) : bottom ? (left ? 7 : right ? 8 : 6) : (left ? 1 : 2);
    sendMessage(h, WM_SIZING, WParam(edge), reinterpret_cast<LParam>(&to));
    return to;
}

// What the window manager reported about a top-level window, on its own thread.
bool routeSurfaceEvent(const Posted& p, Msg* out) {
    using K = display::InputEvent::Kind;
    const display::InputEvent& ev = p.input;
    Hwnd h;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = bySurface(ev.surface);
        if (!w) return false;
        h = w->self;
        if (ev.kind == K::Expose) {
            // The back buffer holds the picture: showing it again needs no painting.
            cairo_rectangle_int_t r{ev.rect.left, ev.rect.top, ev.rect.width(), ev.rect.height()};
            cairo_region_union_rectangle(w->dirty, &r);
        }
    }
    switch (ev.kind) {
    case K::Expose:
        present(h);
        return false;
    case K::Configured: {
        Rect was;
        getWindowRect(h, &was);
        // A size the window does not accept goes back to the display; the rest is applied.
        Rect r = sizing(h, was, ev.rect);
        applyingDisplayChange = r == ev.rect;
        setWindowPos(h, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        applyingDisplayChange = false;
        return false;
    }
    case K::Activated:
        applyingDisplayChange = true;
        setActiveWindow(h);
        applyingDisplayChange = false;
        return false;
    case K::Left: {
        // The pointer left the whole window: whatever part of it was tracked is left too
        // (a window with the capture still follows the pointer).
        Hwnd tracked;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            tracked = state().leaveTracked;
        }
        if (tracked && getTopLevel(tracked) == h && !getCapture()) leaveIfElsewhere(nullptr);
        return false;
    }
    case K::StateChanged: {
        // The window manager minimised, maximised or restored the window: follow it.
        bool minimized = isIconic(h), maximized = isZoomed(h);
        int32_t command = -1;
        if (ev.state == display::SurfaceState::Minimized && !minimized) command = SW_SHOWMINNOACTIVE;
        if (ev.state == display::SurfaceState::Maximized && (minimized || !maximized)) command = SW_MAXIMIZE;
        if (ev.state == display::SurfaceState::Normal && (minimized || maximized)) command = SW_RESTORE;
        if (command >= 0) {
            applyingDisplayChange = true;
            showWindow(h, command);
            applyingDisplayChange = false;
        }
        return false;
    }
    case K::ScaleChanged:
        rescaleTopLevel(h);
        return false;
    case K::Deactivated: {
        // The keyboard went to another program's window.
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            if (state().active != h) return false;
            state().active = nullptr;
        }
        sendMessage(h, WM_ACTIVATE, WA_INACTIVE, 0);
        return false;
    }
    default:
        break;
    }
    // A disabled window (the owner of a modal one, say) does not close.
    if (!isWindowEnabled(h)) return false;
    Msg m;
    m.hwnd = h;
    m.message = WM_SYSCOMMAND;
    m.wParam = SC_CLOSE;
    m.time = p.msg.time;
    return deliver(m, out);
}

} // namespace

namespace detail {

bool routeInput(const Posted& p, Msg* out) {
    using K = display::InputEvent::Kind;
    const display::InputEvent& ev = p.input;
    switch (ev.kind) {
    case K::MouseMove:
    case K::ButtonDown:
    case K::ButtonUp:
        return routeMouse(p, out);
    case K::Expose:
    case K::CloseRequest:
    case K::Configured:
    case K::Activated:
    case K::Deactivated:
    case K::StateChanged:
    case K::Left:
    case K::ScaleChanged:
        return routeSurfaceEvent(p, out);
    default:
        break;
    }
    Msg m;
    m.time = p.msg.time;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        m.pt = s.cursorPos;
        if (ev.kind == K::Wheel) {
            m.hwnd = get(s.capture) ? s.capture : keyTarget();
            if (!m.hwnd) m.hwnd = topLevelAt(Point{ev.x, ev.y});
            m.message = ev.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
            m.wParam = makeWParam(mouseKeys(), uint32_t(uint16_t(int16_t(ev.wheelDelta))));
            m.lParam = makeLParam(ev.x, ev.y);
        } else if (ev.kind == K::Text) {
            m.hwnd = keyTarget();
            m.message = WM_CHAR;
            m.wParam = ev.text.empty() ? 0 : ev.text[0];
            m.lParam = 1;
        } else {
            m.hwnd = keyTarget();
            bool down = ev.kind == K::KeyDown;
            dropReleasedModifiers(s.syncKeys, ev);
            s.syncKeys[ev.virtualKey & 0xFF] = down ? 0x80 : 0;
            bool alt = (s.syncKeys[VK_MENU] & 0x80) || ev.virtualKey == VK_MENU;
            m.message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
            m.wParam = ev.virtualKey;
            m.lParam = p.msg.lParam;
        }
    }
    if (!m.hwnd) return false;
    return deliver(m, out);
}

void installSink(display::Display* d) {
    d->setInputSink(&sink());
}

namespace {

// The next message of a loop nested in the thread's own; false once the thread was told to
// quit, which is posted again for the outer loop to see.
bool nextNestedMessage(Msg* m) {
    if (getMessage(m, nullptr, 0, 0)) return true;
    postQuitMessage(int32_t(m->wParam));
    return false;
}

// Waits, with the pointer captured, until the pointer held down at `start` has gone past
// the drag distance (true) or the button came up first (false: the press stays a click).
// Messages for other windows go on being handled meanwhile.
bool waitForDrag(Hwnd hwnd, Point start) {
    const int32_t slopX = getSystemMetrics(SM_CXDRAG), slopY = getSystemMetrics(SM_CYDRAG);
    setCapture(hwnd);
    bool dragged = false;
    Msg m;
    for (;;) {
        if (!nextNestedMessage(&m)) break;
        if (m.hwnd == hwnd && m.message == WM_MOUSEMOVE) {
            if (std::abs(m.pt.x - start.x) > slopX || std::abs(m.pt.y - start.y) > slopY) {
                dragged = true;
                break;
            }
            continue;
        }
        if (m.hwnd == hwnd && m.message == WM_LBUTTONUP) break;
        translateMessage(&m);
        dispatchMessage(&m);
        if (getCapture() != hwnd || !isWindow(hwnd)) return false;
    }
    if (getCapture() == hwnd) releaseCapture();
    return dragged && isWindow(hwnd) && (getKeyState(VK_LBUTTON) & 0x8000);
}

} // namespace

void runMoveLoop(Hwnd hwnd, Point start, int32_t hit) {
    if (!(getKeyState(VK_LBUTTON) & 0x8000)) return;
    // A press on the caption moves the window only once the pointer has moved past the
    // drag distance with the button held: a window manager handed a move on a plain click
    // may keep moving the window after the button is already up.
    if (hit == HTCAPTION && !waitForDrag(hwnd, start)) return;
    Rect r0;
    getWindowRect(hwnd, &r0);
    display::SurfaceId surface = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (WindowData* w = get(hwnd)) surface = w->surface;
    }
    if (display::Display* d = displayOf()) {
        bool handed = hit == HTCAPTION ? d->beginSystemMove(surface, start.x, start.y)
                                       : d->beginSystemResize(surface, hit, start.x, start.y);
        if (handed) return;
    }
    // Without a window manager the window follows the pointer in a nested loop until
    // the button comes up or the capture goes elsewhere: the whole window for the
    // caption, the dragged edges otherwise.
    setCapture(hwnd);
    sendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    Msg m;
    for (;;) {
        if (!nextNestedMessage(&m)) break;
        if (m.hwnd == hwnd && m.message == WM_MOUSEMOVE) {
            int32_t dx = m.pt.x - start.x, dy = m.pt.y - start.y;
            if (hit == HTCAPTION) {
                setWindowPos(hwnd, nullptr, r0.left + dx, r0.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                continue;
            }
            Rect r = r0, now;
            if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                r.left = std::min(r0.left + dx, r.right - 1);
            if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                r.right = std::max(r0.right + dx, r.left + 1);
            if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                r.top = std::min(r0.top + dy, r.bottom - 1);
            if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                r.bottom = std::max(r0.bottom + dy, r.top + 1);
            getWindowRect(hwnd, &now);
            r = sizing(hwnd, now, r);
            setWindowPos(hwnd, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        if (m.hwnd == hwnd && m.message == WM_LBUTTONUP) break;
        translateMessage(&m);
        dispatchMessage(&m);
        if (getCapture() != hwnd || !isWindow(hwnd)) break;
    }
    if (getCapture() == hwnd) releaseCapture();
    sendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace detail

// ---- Capture and focus --------------------------------------------------------------

namespace {
display::CursorShape shapeOf(Hcursor c);
} // namespace

Hwnd setCapture(Hwnd hwnd) {
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        if (!get(hwnd)) return nullptr;
        old = get(s.capture) ? s.capture : nullptr;
        s.capture = hwnd;
    }
    if (old != hwnd) detail::endScreenGrab();
    if (old && old != hwnd) sendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LParam>(hwnd));
    return old;
}

bool releaseCapture() {
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        old = std::exchange(state().capture, nullptr);
        if (!get(old)) old = nullptr;
    }
    detail::endScreenGrab();
    if (old) sendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

bool captureScreenPointer(Hwnd hwnd, Hcursor cursor) {
    uint32_t surface = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        WindowData* w = get(hwnd);
        WindowData* top = w ? get(topOf(hwnd)) : nullptr;
        if (!top || !top->surface) return false;
        surface = top->surface;
    }
    setCapture(hwnd);
    display::Display* d = displayOf();
    if (!d || !d->grabPointer(surface, shapeOf(cursor))) {
        // Another program holds the pointer: the window keeps the capture of its own input.
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        if (s.capture != hwnd) {
            // The capture went elsewhere meanwhile: the grab goes with it.
            s.screenGrab = nullptr;
        } else {
            s.screenGrab = hwnd;
            s.screenGrabSurface = surface;
            return true;
        }
    }
    d->ungrabPointer(surface);
    return false;
}

namespace detail {

void endScreenGrab() {
    uint32_t surface = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        if (!s.screenGrab || (s.capture == s.screenGrab && get(s.capture))) return;
        surface = s.screenGrabSurface;
        s.screenGrab = nullptr;
        s.screenGrabSurface = 0;
    }
    if (display::Display* d = displayOf()) d->ungrabPointer(surface);
    // The cursor of the window under the pointer comes back with its next move.
}

} // namespace detail

Hwnd getCapture() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return get(state().capture) ? state().capture : nullptr;
}

Hwnd setFocus(Hwnd hwnd) {
    if (hwnd) {
        Hwnd top = getTopLevel(hwnd);
        if (!top || !isWindowEnabled(hwnd)) return nullptr;
        if (top != getActiveWindow()) setActiveWindow(top);
    }
    Hwnd old;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        if (hwnd && !get(hwnd)) return nullptr;
        old = get(s.focus) ? s.focus : nullptr;
        if (old == hwnd) return old;
        s.focus = hwnd;
    }
    if (old) sendMessage(old, WM_KILLFOCUS, reinterpret_cast<WParam>(hwnd), 0);
    if (hwnd) sendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WParam>(old), 0);
    return old;
}

Hwnd getFocus() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return get(state().focus) ? state().focus : nullptr;
}

int16_t getAsyncKeyState(int32_t virtualKey) {
    // Keys held outside our windows count too, when the display can tell.
    uint8_t keys[256];
    if (display::Display* d = display::current(); d && d->queryKeys(keys))
        return (keys[virtualKey & 0xFF] & 0x80) ? int16_t(0x8000) : int16_t(0);
    std::lock_guard<std::mutex> lock(state().mutex);
    return (state().keys[virtualKey & 0xFF] & 0x80) ? int16_t(0x8000) : int16_t(0);
}

int16_t getKeyState(int32_t virtualKey) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return (state().syncKeys[virtualKey & 0xFF] & 0x80) ? int16_t(0x8000) : int16_t(0);
}

bool getCursorPos(Point* out) {
    if (!out) return false;
    if (display::Display* d = display::current(); d && d->queryPointer(&out->x, &out->y, nullptr))
        return true;
    std::lock_guard<std::mutex> lock(state().mutex);
    *out = state().cursorPos;
    return true;
}

bool setCursorPos(int32_t x, int32_t y) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cursorPos = Point{x, y};
    return true;
}

// ---- Cursors ------------------------------------------------------------------------

namespace {
display::CursorShape shapeOf(Hcursor c) {
    using S = display::CursorShape;
    switch (uint32_t(reinterpret_cast<uintptr_t>(c))) {
    case IDC_IBEAM:
        return S::IBeam;
    case IDC_WAIT:
        return S::Wait;
    case IDC_CROSS:
        return S::Cross;
    case IDC_SIZENWSE:
        return S::SizeNWSE;
    case IDC_SIZENESW:
        return S::SizeNESW;
    case IDC_SIZEWE:
        return S::SizeWE;
    case IDC_SIZENS:
        return S::SizeNS;
    case IDC_SIZEALL:
        return S::SizeAll;
    case IDC_NO:
        return S::No;
    case IDC_HAND:
        return S::Hand;
    case IDC_APPSTARTING:
        return S::AppStarting;
    default:
        return S::Arrow;
    }
}
} // namespace

Hcursor loadCursor(uint32_t id) {
    switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_SIZENWSE:
    case IDC_SIZENESW:
    case IDC_SIZEWE:
    case IDC_SIZENS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
    case IDC_APPSTARTING:
        return reinterpret_cast<Hcursor>(uintptr_t(id));
    default:
        return nullptr;
    }
}

Hcursor setCursor(Hcursor cursor) {
    Hcursor old;
    display::CursorShape shape;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        old = std::exchange(s.cursor, cursor);
        if (old == cursor) return old;
        shape = (!cursor || s.cursorShown < 0) ? display::CursorShape::Hidden : shapeOf(cursor);
    }
    if (display::Display* d = displayOf()) d->setCursor(shape);
    return old;
}

Hcursor getCursor() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().cursor;
}

int32_t showCursor(bool show) {
    int32_t count;
    display::CursorShape shape;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        count = s.cursorShown += show ? 1 : -1;
        shape = (count < 0 || !s.cursor) ? display::CursorShape::Hidden : shapeOf(s.cursor);
    }
    if (display::Display* d = displayOf()) d->setCursor(shape);
    return count;
}

uint32_t getDoubleClickTime() {
    return kDoubleClickMs;
}

bool trackMouseEvent(Hwnd hwnd, uint32_t flags) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& s = state();
    if (!get(hwnd) || !(flags & TME_LEAVE)) return false;
    if (flags & TME_CANCEL) {
        if (s.leaveTracked == hwnd) s.leaveTracked = nullptr;
        return true;
    }
    s.leaveTracked = hwnd;
    return true;
}

bool registerHotKey(Hwnd hwnd, int32_t id, uint32_t modifiers, uint32_t virtualKey) {
    uint32_t chord = modifiers & 0xF;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& s = state();
        if (!get(hwnd)) return false;
        for (auto& h : s.hotKeys) {
            if ((h.modifiers & 0xF) == chord && h.vk == virtualKey) {
                loader::setLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
                return false;
            }
            if (h.hwnd == hwnd && h.id == id) return false;
        }
        // Held while the display is asked, so no second registration of the chord slips in.
        s.hotKeys.push_back(HotKey{hwnd, id, modifiers, virtualKey});
    }
    // Another program may hold the chord on the display.
    display::Display* d = displayOf();
    if (!d || d->grabHotKey(chord, virtualKey)) return true;
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& k = state().hotKeys;
    k.erase(std::remove_if(k.begin(), k.end(), [&](const HotKey& h) { return h.hwnd == hwnd && h.id == id; }),
            k.end());
    loader::setLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return false;
}

bool unregisterHotKey(Hwnd hwnd, int32_t id) {
    HotKey gone;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& k = state().hotKeys;
        auto it =
            std::find_if(k.begin(), k.end(), [&](const HotKey& h) { return h.hwnd == hwnd && h.id == id; });
        if (it == k.end()) return false;
        gone = *it;
        k.erase(it);
    }
    if (display::Display* d = displayOf()) d->ungrabHotKey(gone.modifiers & 0xF, gone.vk);
    return true;
}

// ---- System metrics -----------------------------------------------------------------

int32_t getSystemMetrics(int32_t index) {
    display::Display* d = display::current();
    Rect screen = d ? d->screenRect() : Rect{0, 0, 1280, 1024};
    Rect work = d ? d->workArea() : screen;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return screen.width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return screen.height();
    case SM_XVIRTUALSCREEN:
        return screen.left;
    case SM_YVIRTUALSCREEN:
        return screen.top;
    case SM_CXFULLSCREEN:
        return work.width();
    case SM_CYFULLSCREEN:
        return work.height();
    case SM_CMONITORS:
        return d ? int32_t(d->monitors().size()) : 1;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 36;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 8;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 2 * kDoubleClickSlop;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 15;
    case SM_SWAPBUTTON:
        return 0;
    default:
        return 0;
    }
}

bool systemParametersInfo(uint32_t action, uint32_t, void* out, uint32_t) {
    if (!out) return false;
    switch (action) {
    case SPI_GETWORKAREA: {
        display::Display* d = display::current();
        *static_cast<Rect*>(out) = d ? d->workArea() : Rect{0, 0, 1280, 1024};
        return true;
    }
    case SPI_GETWHEELSCROLLLINES:
        *static_cast<uint32_t*>(out) = 3;
        return true;
    default:
        return false;
    }
}

} // namespace plat::window
