// The surfaces of the X server's display: each one an X window on the connection of the
// thread that created it, placed, shown, stacked, titled and activated on the program's
// word. A window the window manager is still letting go of is shown again only once it has.
#include "platform/display/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/display/Scale.h"
#include "platform/display/X11Dnd.h"

namespace plat::display {

using namespace x11;

// ---- Lookups --------------------------------------------------------------------------

X11Display::Surface* X11Display::find(SurfaceId id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

const X11Display::Surface* X11Display::find(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

bool X11Display::isSurfaceWindow(unsigned long window) const {
    std::lock_guard<std::mutex> lock(windowsMutex_);
    return surfaceWindows_.count(window) > 0;
}

X11Display::Surface* X11Display::findWindow(unsigned long window) {
    for (auto& [id, s] : surfaces_)
        if (s->window == window) return s.get();
    return nullptr;
}

unsigned long X11Display::windowOf(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? s->window : 0;
}

int32_t X11Display::surfaceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int32_t(surfaces_.size());
}

uint64_t X11Display::nativeId(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? uint64_t(s->window) : 0;
}

Rect X11Display::frameExtents(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Surface* s = find(id);
    return s ? fromScreen(s->frame, scale()) : Rect{};
}

// ---- Life -----------------------------------------------------------------------------

SurfaceId X11Display::createSurface(const Rect& place) {
    if (lost_) return 0;
    const Rect rect = placeOnScreen(place, scale());
    Connection* c = myConnection();
    if (!c) return 0;
    ::Display* dpy = c->dpy;
    Shape shape;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shape = cursor_;
    }
    XSetWindowAttributes attr{};
    // No background: the server never clears what the back buffer is about to cover.
    attr.background_pixmap = None;
    attr.bit_gravity = NorthWestGravity;
    attr.event_mask = kEventMask;
    attr.cursor = cursorOf(c, shape);
    ::Window win = XCreateWindow(dpy, c->root, rect.left, rect.top, unsigned(std::max(1, rect.width())),
                                 unsigned(std::max(1, rect.height())), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask | CWCursor, &attr);
    Atom protocols[] = {atoms[A_WM_DELETE_WINDOW], atoms[A_NET_WM_PING]};
    XSetWMProtocols(dpy, win, protocols, 2);
    XClassHint cls{const_cast<char*>("kinoptic"), const_cast<char*>("Kinoptic")};
    XSetClassHint(dpy, win, &cls);
    long pid = long(getpid());
    XChangeProperty(dpy, win, atoms[A_NET_WM_PID], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XChangeProperty(dpy, win, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host_.data()), int(host_.size()));
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    XSetWMHints(dpy, win, &wm);
    X11Dnd::markAware(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, nullptr);
    XFlush(dpy);

    auto s = std::make_unique<Surface>();
    s->conn = c;
    s->window = win;
    s->gc = gc;
    s->thread = std::this_thread::get_id();
    s->rect = rect;
    {
        std::lock_guard<std::mutex> windows(windowsMutex_);
        surfaceWindows_.insert(win);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    s->id = nextId_++;
    ++c->surfaces;
    SurfaceId id = s->id;
    Surface* made = s.get();
    surfaces_[id] = std::move(s);
    writeHints(made);
    // A pointer shape chosen meanwhile missed the new window in setCursor.
    if (cursor_ != shape) {
        XDefineCursor(dpy, win, cursorOf(c, cursor_));
        XFlush(dpy);
    }
    return id;
}

void X11Display::destroySurface(SurfaceId id) {
    std::unique_ptr<Surface> s;
    bool closeConnection = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = surfaces_.find(id);
        if (it == surfaces_.end()) return;
        assertThread(it->second->thread);
        s = std::move(it->second);
        surfaces_.erase(it);
        closeConnection = --s->conn->surfaces == 0 && !s->conn->threadAlive;
    }
    {
        std::lock_guard<std::mutex> windows(windowsMutex_);
        surfaceWindows_.erase(s->window);
    }
    dnd_->forget(s->window);
    if (lost_) {
        // Freeing would talk to a server that is gone: the surface stays with the process,
        // as its connection does (a present still running on it finds it there).
        std::lock_guard<std::mutex> lock(mutex_);
        lostSurfaces_.push_back(std::move(s));
        return;
    }
    ::Display* dpy = s->conn->dpy;
    {
        // A present that found the surface before it left the map ends first.
        std::lock_guard<std::mutex> presenting(s->presentLock);
        if (s->shmImage) dropSharedImage(dpy, s.get());
    }
    XFreeGC(dpy, s->gc);
    XDestroyWindow(dpy, s->window);
    XFlush(dpy);
    if (closeConnection) releaseConnection(s->conn);
}

// ---- Place and visibility ---------------------------------------------------------------

void X11Display::placeSurface(SurfaceId id, const Rect& place) {
    if (lost_) return;
    const Rect rect = placeOnScreen(place, scale());
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    bool sized = rect.width() != s->rect.width() || rect.height() != s->rect.height();
    s->rect = rect;
    ::Display* dpy = s->conn->dpy;
    s->configureSerial = NextRequest(dpy);
    XMoveResizeWindow(dpy, s->window, rect.left, rect.top, unsigned(std::max(1, rect.width())),
                      unsigned(std::max(1, rect.height())));
    if (sized && !s->hints.resizable) writeHints(s); // the fixed size follows
    XFlush(dpy);
}

void X11Display::showSurface(SurfaceId id, bool show) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    ::Display* dpy = s->conn->dpy;
    if (!show && s->minimizing) {
        // The window system hides what it minimises: the icon stays.
        s->minimizing = false;
        return;
    }
    if (s->shown == show) return;
    s->shown = show;
    if (show) {
        if (s->withdrawing && nowMs() - s->withdrawnAtMs < kWithdrawWaitMs) {
            // Mapped once the manager has let go of the hidden window. The reader looks for
            // that, and maps it anyway when the wait is over: woken, it sets its timeout.
            s->mapDeferred = true;
            s->conn->wakeReader();
            return;
        }
        s->withdrawing = false;
        mapSurface(s);
    } else {
        if (s->grabbed) {
            XUngrabPointer(dpy, CurrentTime);
            XUngrabKeyboard(dpy, CurrentTime);
            s->grabbed = false;
        }
        s->stateSent = false;
        if (s->mapped && !s->hints.popup && hasWindowManager() && !s->withdrawing) {
            s->withdrawing = true;
            s->withdrawnAtMs = nowMs();
        }
        s->mapped = false;
        s->mapDeferred = false;
        s->activateDeferred = false;
        XWithdrawWindow(dpy, s->window, DefaultScreen(dpy));
    }
    XFlush(dpy);
}

void X11Display::mapSurface(Surface* s) {
    ::Display* dpy = s->conn->dpy;
    writeState(s);
    s->stateSent = true;
    bool iconic = s->state == SurfaceState::Minimized;
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = iconic ? IconicState : NormalState;
    XSetWMHints(dpy, s->window, &wm);
    if (!iconic || hasWindowManager()) {
        XMapWindow(dpy, s->window);
        s->mapped = true;
    }
    if (s->hints.popup && s->mapped) {
        // A pop-up holds the pointer and the keyboard while it is open: a click elsewhere
        // still reaches us and closes it.
        XGrabPointer(dpy, s->window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        XGrabKeyboard(dpy, s->window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
        s->grabbed = true;
    }
}

void X11Display::endWithdrawal(Surface* s) {
    s->withdrawing = false;
    if (!s->mapDeferred) return;
    s->mapDeferred = false;
    mapSurface(s);
    if (s->activateDeferred) requestActivation(s);
    s->activateDeferred = false;
    XFlush(s->conn->dpy);
}

int X11Display::mapOverdue(Connection* c) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lost_) return -1;
    int next = -1;
    uint64_t now = nowMs();
    for (auto& [id, s] : surfaces_) {
        if (s->conn != c || !s->mapDeferred) continue;
        uint64_t due = s->withdrawnAtMs + kWithdrawWaitMs;
        if (now >= due) {
            endWithdrawal(s.get());
        } else if (next < 0 || due - now < uint64_t(next)) {
            next = int(due - now);
        }
    }
    return next;
}

void X11Display::setStacking(const SurfaceId* bottomToTop, int32_t count) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Restack the shown windows of each connection, top first, as the server wants them.
    std::map<Connection*, std::vector<::Window>> order;
    for (int32_t i = count - 1; i >= 0; --i)
        if (Surface* s = find(bottomToTop[i]); s && s->shown) order[s->conn].push_back(s->window);
    for (auto& [c, windows] : order) {
        if (windows.size() < 2) continue;
        XRestackWindows(c->dpy, windows.data(), int(windows.size()));
        XFlush(c->dpy);
    }
}

void X11Display::setTitle(SurfaceId id, const std::string& utf8Title) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    ::Display* dpy = s->conn->dpy;
    auto* bytes = reinterpret_cast<const unsigned char*>(utf8Title.data());
    int n = int(utf8Title.size());
    XChangeProperty(dpy, s->window, atoms[A_NET_WM_NAME], atoms[A_UTF8_STRING], 8, PropModeReplace, bytes, n);
    XChangeProperty(dpy, s->window, atoms[A_NET_WM_ICON_NAME], atoms[A_UTF8_STRING], 8, PropModeReplace,
                    bytes, n);
    // The old name property, for window managers that read only that one.
    XTextProperty prop{};
    char* list[] = {const_cast<char*>(utf8Title.c_str())};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &prop) >= Success) {
        XSetWMName(dpy, s->window, &prop);
        XSetWMIconName(dpy, s->window, &prop);
        XFree(prop.value);
    }
    XFlush(dpy);
}

// ---- Activation and state ---------------------------------------------------------------

void X11Display::activateSurface(SurfaceId id) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s) return;
    if (s->mapDeferred) s->activateDeferred = true; // once it is mapped
    if (!s->mapped) return;
    requestActivation(s);
    XFlush(s->conn->dpy);
}

void X11Display::requestActivation(Surface* s) {
    ::Display* dpy = s->conn->dpy;
    if (hasWindowManager()) {
        // With the time of the program's last input, which the manager may weigh.
        sendToWindowManager(dpy, s->conn->root, s->window, atoms[A_NET_ACTIVE_WINDOW],
                            {kFromApplication, long(s->conn->lastTime.load()), 0, 0, 0});
    } else {
        XRaiseWindow(dpy, s->window);
        XSetInputFocus(dpy, s->window, RevertToParent, CurrentTime);
    }
}

void X11Display::setSurfaceState(SurfaceId id, SurfaceState state) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s || s->state == state) return;
    SurfaceState old = s->state;
    s->state = state;
    ::Display* dpy = s->conn->dpy;
    bool wm = hasWindowManager();
    if (state == SurfaceState::Minimized) {
        s->minimizing = true;
        if (s->mapped) {
            if (wm) {
                XIconifyWindow(dpy, s->window, DefaultScreen(dpy));
            } else {
                // Nobody keeps an icon without a window manager: the window just goes.
                XUnmapWindow(dpy, s->window);
                s->mapped = false;
            }
        }
    } else if (old == SurfaceState::Minimized && s->shown && !s->mapDeferred) {
        XMapWindow(dpy, s->window); // brings an icon back, or the window without a manager
        s->mapped = true;
    }
    bool maximized = state == SurfaceState::Maximized;
    if ((old == SurfaceState::Maximized) != maximized) {
        if (s->stateSent) {
            changeState(s, atoms[A_NET_WM_STATE_MAXIMIZED_VERT], maximized);
            changeState(s, atoms[A_NET_WM_STATE_MAXIMIZED_HORZ], maximized);
        } else {
            writeState(s);
        }
    }
    XFlush(dpy);
}

} // namespace plat::display
