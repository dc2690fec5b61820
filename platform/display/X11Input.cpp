// Input translation: the events of a connection become the display's input and the
// surfaces' news (exposure, place, state, activation); the window manager's protocols are
// answered, and drags from other programs go to the drop handler.
#include "platform/display/X11Internal.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/display/Scale.h"
#include "platform/display/X11Dnd.h"
#include "platform/display/X11Keymap.h"
#include "platform/text/Text.h"

namespace plat::display {

using namespace x11;

namespace {

// The buttons the wheels press: a step away from the user, towards, left and right.
constexpr unsigned int kWheelAway = Button4, kWheelTowards = Button5, kWheelLeft = 6, kWheelRight = 7;
// One step of a wheel, as the window system counts it (WHEEL_DELTA).
constexpr int32_t kWheelStep = 120;

} // namespace

void X11Display::handleEvent(Connection* c, void* xevent) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    using K = InputEvent::Kind;
    if (ev.type == MappingNotify) {
        // Keys or modifiers were remapped (a new layout, xmodmap): Xlib's copy of the map is
        // stale until it is told.
        XRefreshKeyboardMapping(&ev.xmapping);
        return;
    }
    InputEvent e;
    if (!routeEvent(c, xevent, &e.surface)) return;
    if (isScreenChange(ev.type)) {
        // Monitors came, went or changed.
        screenChanged(xevent);
        return;
    }
    switch (ev.type) {
    case KeyPress:
    case KeyRelease:
        c->lastTime = ev.xkey.time;
        break;
    case ButtonPress:
    case ButtonRelease:
        c->lastTime = ev.xbutton.time;
        break;
    case PropertyNotify:
        c->lastTime = ev.xproperty.time;
        break;
    default:
        break;
    }
    if (c == service_ && (ev.type == KeyPress || ev.type == KeyRelease) && ev.xkey.window == c->root) {
        handleHotKey(c, xevent);
        return;
    }
    if (e.surface && dnd_->handle(c->dpy, xevent)) return;
    switch (ev.type) {
    case PropertyNotify:
        if (!e.surface && ev.xproperty.atom == XA_RESOURCE_MANAGER) {
            if (readScale()) {
                e.kind = InputEvent::Kind::ScaleChanged;
                deliver(e);
            }
        } else if (!e.surface) {
            readWindowManager();
            readWorkArea();
            readMonitors();
        } else if (ev.xproperty.atom == atoms[A_WM_STATE] || ev.xproperty.atom == atoms[A_NET_WM_STATE] ||
                   ev.xproperty.atom == atoms[A_NET_FRAME_EXTENTS]) {
            readSurfaceState(c, e.surface);
        }
        return;
    case KeyPress:
    case KeyRelease:
        handleKey(c, xevent);
        return;
    case ButtonPress:
    case ButtonRelease:
        handleButton(c, xevent, e.surface);
        return;
    case LeaveNotify:
        // Into a window of our own the next motion tells; otherwise the pointer is gone.
        if (ev.xcrossing.mode != NotifyNormal || ev.xcrossing.detail == NotifyInferior) return;
        e.kind = K::Left;
        deliver(e);
        return;
    case MotionNotify:
    case EnterNotify:
        e.kind = K::MouseMove;
        if (ev.type == MotionNotify)
            pointerAt(&e, ev.xmotion.x_root, ev.xmotion.y_root, ev.xmotion.x, ev.xmotion.y);
        else
            pointerAt(&e, ev.xcrossing.x_root, ev.xcrossing.y_root, ev.xcrossing.x, ev.xcrossing.y);
        e.surface = 0;
        deliverAsIs(e);
        return;
    case Expose:
        handleExpose(xevent, e.surface);
        return;
    case ConfigureNotify:
        handleConfigure(c, xevent, e.surface);
        return;
    case ReparentNotify: {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Surface* s = find(e.surface)) s->framed = ev.xreparent.parent != c->root;
        return;
    }
    case FocusIn:
    case FocusOut:
        // Focus moving between a window and its own parts is no change of activation.
        if (ev.xfocus.detail == NotifyInferior || ev.xfocus.detail == NotifyPointer ||
            ev.xfocus.mode == NotifyGrab || ev.xfocus.mode == NotifyUngrab)
            return;
        if (ev.type == FocusIn && c->ic) {
            XSetICValues(c->ic, XNFocusWindow, ev.xfocus.window, nullptr);
            XSetICFocus(c->ic);
        } else if (c->ic) {
            XUnsetICFocus(c->ic);
        }
        e.kind = ev.type == FocusIn ? K::Activated : K::Deactivated;
        deliver(e);
        return;
    case ClientMessage:
        // Only the window manager's protocols are read from other clients.
        if (ev.xclient.message_type != atoms[A_WM_PROTOCOLS] || ev.xclient.format != 32) return;
        if (Atom(ev.xclient.data.l[0]) == atoms[A_WM_DELETE_WINDOW]) {
            e.kind = K::CloseRequest;
            deliver(e);
        } else if (Atom(ev.xclient.data.l[0]) == atoms[A_NET_WM_PING]) {
            XEvent reply = ev;
            reply.xclient.window = c->root;
            XSendEvent(c->dpy, c->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
            XFlush(c->dpy);
        }
        return;
    default:
        return;
    }
}

bool X11Display::routeEvent(Connection* c, void* xevent, SurfaceId* surface) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    std::lock_guard<std::mutex> lock(mutex_);
    *surface = 0;
    if (c == service_ && isScreenChange(ev.type)) return true;
    if (c == service_ && (ev.type == KeyPress || ev.type == KeyRelease) && ev.xkey.window == c->root)
        return true; // a grabbed hot key
    if (c == service_ && ev.type == DestroyNotify && !findWindow(ev.xdestroywindow.window)) {
        // The window manager's check window went: it has left.
        ev.type = PropertyNotify;
        ev.xproperty.window = c->root;
        ev.xproperty.atom = atoms[A_NET_SUPPORTING_WM_CHECK];
        return true;
    }
    if (c == service_ && ev.type == PropertyNotify && ev.xproperty.window == c->root)
        return ev.xproperty.atom == atoms[A_NET_WORKAREA] ||
               ev.xproperty.atom == atoms[A_NET_SUPPORTING_WM_CHECK] || ev.xproperty.atom == XA_RESOURCE_MANAGER;
    Surface* s = findWindow(ev.xany.window);
    if (!s) return false; // not one of our windows
    *surface = s->id;
    return true;
}

void X11Display::handleHotKey(Connection* c, void* xevent) {
    XKeyEvent& key = static_cast<XEvent*>(xevent)->xkey;
    // Held keys repeat as presses, which the registration may refuse.
    auto& down = hotKeysDown_;
    auto it = std::find(down.begin(), down.end(), key.keycode);
    if (key.type == KeyRelease) {
        if (it != down.end()) down.erase(it);
        return;
    }
    InputEvent e;
    e.repeat = it != down.end();
    if (!e.repeat) down.push_back(key.keycode);
    e.kind = InputEvent::Kind::HotKey;
    e.virtualKey = X11Keymap::virtualKey(XkbKeycodeToKeysym(c->dpy, KeyCode(key.keycode), 0, 0));
    e.modifiers = modifiersOf(key.state);
    deliver(e);
}

void X11Display::handleButton(Connection* c, void* xevent, SurfaceId surface) {
    using K = InputEvent::Kind;
    XButtonEvent& ev = static_cast<XEvent*>(xevent)->xbutton;
    bool down = ev.type == ButtonPress;
    InputEvent e;
    pointerAt(&e, ev.x_root, ev.y_root, ev.x, ev.y);
    unsigned b = ev.button;
    if (b >= kWheelAway && b <= kWheelRight) {
        // Wheel steps arrive as presses of the wheel's buttons.
        if (!down) return;
        e.kind = K::Wheel;
        e.horizontal = b >= kWheelLeft;
        e.wheelDelta = (b == kWheelAway || b == kWheelRight) ? kWheelStep : -kWheelStep;
    } else if (b >= Button1 && b <= Button3) {
        e.kind = down ? K::ButtonDown : K::ButtonUp;
        e.button = b == Button1 ? 0 : (b == Button3 ? 1 : 2);
        if (b == Button1) {
            bool cancel = false;
            unsigned long window = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (Surface* s = find(surface)) {
                    cancel = !down && s->moveResizeSent;
                    s->moveResizeSent = false;
                    window = s->window;
                }
            }
            if (cancel) cancelMoveResize(c, window);
        }
    } else {
        return;
    }
    deliverAsIs(e);
}

void X11Display::pointerAt(InputEvent* e, int rootX, int rootY, int windowX, int windowY) const {
    // Converted from the corner of the window the event came to, as its place is: a point
    // inside a window stays inside it in the toolkit's pixels too.
    double s = scale();
    e->x = pointFromScreen(rootX, rootX - windowX, s);
    e->y = pointFromScreen(rootY, rootY - windowY, s);
}

void X11Display::handleExpose(void* xevent, SurfaceId surface) {
    XExposeEvent& ev = static_cast<XEvent*>(xevent)->xexpose;
    InputEvent e;
    Rect r{ev.x, ev.y, ev.x + ev.width, ev.y + ev.height};
    {
        // Gather the rectangles of one exposure and show them again together.
        std::lock_guard<std::mutex> lock(mutex_);
        Surface* s = find(surface);
        if (!s) return;
        s->exposed = s->exposed.isEmpty()
                         ? r
                         : Rect{std::min(s->exposed.left, r.left), std::min(s->exposed.top, r.top),
                                std::max(s->exposed.right, r.right), std::max(s->exposed.bottom, r.bottom)};
        if (ev.count > 0) return;
        e.rect = s->exposed;
        s->exposed = Rect{};
    }
    e.kind = kExposeKind;
    e.surface = surface;
    deliver(e);
}

void X11Display::handleConfigure(Connection* c, void* xevent, SurfaceId surface) {
    XConfigureEvent& ev = static_cast<XEvent*>(xevent)->xconfigure;
    int x = ev.x, y = ev.y;
    int width = ev.width, height = ev.height;
    bool framed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Surface* s = find(surface);
        // A move or size of ours that a later one replaces is old news.
        if (!s || long(ev.serial - s->configureSerial) < 0) return;
        framed = s->framed;
        // A sent event may come from any client, not only the window manager that frames
        // the window: its size is never taken (the server reports every real resize
        // itself), nor its place, which is asked of the server below. A window on the
        // root hears every move from the server too.
        if (ev.send_event) {
            if (!framed) return;
            width = s->rect.width();
            height = s->rect.height();
        }
    }
    if (framed) {
        // A framed window reports its place in the frame: ask where that is on the screen.
        // A window still on the root reports its place on the screen. Asking then would
        // give where it is now, and a window manager taking it in at that moment has it
        // in a frame not yet moved into place (at 0,0), with no event to follow.
        ::Window child;
        XTranslateCoordinates(c->dpy, ev.window, c->root, 0, 0, &x, &y, &child);
    }
    Rect r{x, y, x + width, y + height};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Surface* s = find(surface);
        if (!s || s->rect == r) return;
        s->rect = r;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::Configured;
    e.surface = surface;
    e.rect = r;
    deliver(e);
}

void X11Display::readSurfaceState(Connection* c, SurfaceId id) {
    ::Window window = windowOf(id);
    if (!window) return;
    std::vector<long> wmState = readLongs(c->dpy, window, atoms[A_WM_STATE], atoms[A_WM_STATE], 2);
    std::vector<long> net = readLongs(c->dpy, window, atoms[A_NET_WM_STATE], XA_ATOM, 32);
    std::vector<long> frame = readLongs(c->dpy, window, atoms[A_NET_FRAME_EXTENTS], XA_CARDINAL, 4);
    auto has = [&](int atom) { return std::find(net.begin(), net.end(), long(atoms[atom])) != net.end(); };
    bool iconic = (!wmState.empty() && wmState[0] == IconicState) || has(A_NET_WM_STATE_HIDDEN);
    bool maximized = has(A_NET_WM_STATE_MAXIMIZED_VERT) && has(A_NET_WM_STATE_MAXIMIZED_HORZ);
    SurfaceState now =
        iconic ? SurfaceState::Minimized : (maximized ? SurfaceState::Maximized : SurfaceState::Normal);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Surface* s = find(id);
        if (!s) return;
        if (frame.size() == 4)
            s->frame = Rect{int32_t(frame[0]), int32_t(frame[2]), int32_t(frame[1]), int32_t(frame[3])};
        if (s->withdrawing) {
            // Until the manager has let go of a hidden window, what it says is about the
            // window it is withdrawing (an icon, say), not about one shown since. Once it has,
            // a window shown meanwhile is mapped.
            if (wmState.empty() || wmState[0] == WithdrawnState) endWithdrawal(s);
            return;
        }
        // Only a window the manager has taken (it has a WM_STATE) reports a state of its own.
        if (wmState.empty() || now == s->state) return;
        s->state = now;
        s->minimizing = false;
    }
    InputEvent e;
    e.kind = InputEvent::Kind::StateChanged;
    e.surface = id;
    e.state = now;
    deliver(e);
}

void X11Display::handleKey(Connection* c, void* xevent) {
    XEvent& ev = *static_cast<XEvent*>(xevent);
    bool down = ev.type == KeyPress;
    if (!down && !c->detectableRepeat && XEventsQueued(c->dpy, QueuedAfterReading)) {
        // A release followed at once by a press of the same key is the server's repeat.
        XEvent next;
        XPeekEvent(c->dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode && next.xkey.time == ev.xkey.time)
            return;
    }
    // Letters and digits by the key's unshifted symbol in the active layout, then in the
    // first layout, so shortcuts work whatever the layout.
    unsigned group = XkbGroupForCoreState(ev.xkey.state);
    KeySym sym = XkbKeycodeToKeysym(c->dpy, KeyCode(ev.xkey.keycode), int(group), 0);
    uint32_t vk = X11Keymap::virtualKey(sym);
    if (!vk && group) {
        sym = XkbKeycodeToKeysym(c->dpy, KeyCode(ev.xkey.keycode), 0, 0);
        vk = X11Keymap::virtualKey(sym);
    }
    if (vk) {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        e.virtualKey = vk;
        e.sideKey = X11Keymap::sideKey(sym);
        e.modifiers = modifiersOf(ev.xkey.state);
        e.modifiersKnown = true;
        deliver(e);
    }
    if (!down) return;
    std::u16string typed;
    if (c->ic) {
        char buf[64];
        KeySym ks = 0;
        Status status = 0;
        int n = Xutf8LookupString(c->ic, &ev.xkey, buf, sizeof buf, &ks, &status);
        std::string big;
        if (status == XBufferOverflow) {
            big.resize(size_t(n));
            n = Xutf8LookupString(c->ic, &ev.xkey, big.data(), n, &ks, &status);
        }
        if ((status == XLookupChars || status == XLookupBoth) && n > 0)
            typed = text::fromUtf8(big.empty() ? buf : big.data(), size_t(n));
    } else {
        KeySym ks = 0;
        char buf[16];
        XLookupString(&ev.xkey, buf, sizeof buf, &ks, nullptr);
        char32_t ch = X11Keymap::character(ks);
        if (ch >= 0x10000) {
            ch -= 0x10000;
            typed = {char16_t(0xD800 + (ch >> 10)), char16_t(0xDC00 + (ch & 0x3FF))};
        } else if (ch) {
            typed = std::u16string(1, char16_t(ch));
        }
    }
    // Control characters come from the keys themselves (Enter, Tab, Ctrl+letter).
    typed.erase(
        std::remove_if(typed.begin(), typed.end(), [](char16_t ch) { return ch < 0x20 || ch == 0x7F; }),
        typed.end());
    if (typed.empty()) return;
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = typed;
    deliver(e);
}

} // namespace plat::display
