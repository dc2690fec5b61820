// The pointer's shape over the surfaces, the pointer held for a surface, and hot keys
// grabbed on the whole screen.
#include "platform/display/X11Internal.h"

#include <X11/cursorfont.h>

#include <algorithm>

#include "platform/display/X11Keymap.h"

namespace plat::display {

using namespace x11;

namespace {

unsigned int cursorGlyph(Shape shape) {
    switch (shape) {
    case Shape::IBeam:
        return XC_xterm;
    case Shape::Wait:
    case Shape::AppStarting:
        return XC_watch;
    case Shape::Cross:
        return XC_crosshair;
    case Shape::SizeNWSE:
        return XC_bottom_right_corner;
    case Shape::SizeNESW:
        return XC_bottom_left_corner;
    case Shape::SizeWE:
        return XC_sb_h_double_arrow;
    case Shape::SizeNS:
        return XC_sb_v_double_arrow;
    case Shape::SizeAll:
        return XC_fleur;
    case Shape::No:
        return XC_X_cursor;
    case Shape::Hand:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

// Caps Lock (Lock) and Num Lock (Mod2) change nothing for a hot key: grab every mix of them.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Holds a connection for the calling thread alone until the end of the scope.
struct HeldConnection {
    explicit HeldConnection(::Display* d) : dpy(d) { XLockDisplay(dpy); }
    ~HeldConnection() { XUnlockDisplay(dpy); }
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;
    ::Display* dpy;
};

} // namespace

Cursor cursorOf(X11Display::Connection* c, Shape shape) {
    std::lock_guard<std::mutex> hold(c->cursorLock);
    Cursor& cursor = c->cursors[int(shape)];
    if (cursor) return cursor;
    if (shape == Shape::Hidden) {
        // An empty picture hides the pointer.
        char none = 0;
        Pixmap p = XCreateBitmapFromData(c->dpy, c->root, &none, 1, 1);
        XColor black{};
        cursor = XCreatePixmapCursor(c->dpy, p, p, &black, &black, 0, 0);
        XFreePixmap(c->dpy, p);
    } else {
        cursor = XCreateFontCursor(c->dpy, cursorGlyph(shape));
    }
    return cursor;
}

void X11Display::setCursor(Shape shape) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (cursor_ == shape) return;
    cursor_ = shape;
    std::vector<::Display*> touched;
    for (auto& [id, s] : surfaces_) {
        XDefineCursor(s->conn->dpy, s->window, cursorOf(s->conn, shape));
        if (std::find(touched.begin(), touched.end(), s->conn->dpy) == touched.end())
            touched.push_back(s->conn->dpy);
    }
    for (::Display* dpy : touched)
        XFlush(dpy);
}

bool X11Display::grabPointer(SurfaceId id, Shape shape) {
    if (lost_) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    // Only a window on the screen can hold the pointer.
    if (!s || !s->mapped) return false;
    ::Display* dpy = s->conn->dpy;
    // Every event of the pointer is reported to the window, wherever the pointer is.
    int status = XGrabPointer(dpy, s->window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                              GrabModeAsync, GrabModeAsync, None, cursorOf(s->conn, shape), CurrentTime);
    XFlush(dpy);
    if (status != GrabSuccess) return false;
    s->grabbed = true;
    return true;
}

void X11Display::ungrabPointer(SurfaceId id) {
    if (lost_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Surface* s = find(id);
    if (!s || !s->grabbed) return;
    XUngrabPointer(s->conn->dpy, CurrentTime);
    s->grabbed = false;
    XFlush(s->conn->dpy);
}

bool X11Display::grabHotKey(uint32_t modifiers, uint32_t virtualKey) {
    if (lost_) return false;
    KeySym sym = X11Keymap::keysym(virtualKey);
    // No lock of the display is taken: the verdict needs round trips to the server. The
    // service connection, held below, keeps the grabs of two threads and their verdicts apart.
    ::Display* dpy = service_->dpy;
    KeyCode code = sym ? XKeysymToKeycode(dpy, sym) : 0;
    if (!code) return false;
    // A key another client grabbed answers BadAccess: wait for the server's verdict. Xlib
    // lets go of the connection while it calls the error handler, so a reader thread that
    // took the error off the wire could still be reporting it when XSync here returns: the
    // connection stays ours until the verdict has been read (the handler runs on this thread).
    HeldConnection held(dpy);
    unsigned long first = NextRequest(dpy);
    for (unsigned int lock : kLockVariants)
        XGrabKey(dpy, code, maskOf(modifiers) | lock, service_->root, False, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    if (refusedSince(dpy, first, BadAccess)) {
        for (unsigned int lock : kLockVariants)
            XUngrabKey(dpy, code, maskOf(modifiers) | lock, service_->root);
        XFlush(dpy);
        pokeIfQueued(service_);
        return false;
    }
    pokeIfQueued(service_);
    return true;
}

void X11Display::ungrabHotKey(uint32_t modifiers, uint32_t virtualKey) {
    if (lost_) return;
    KeySym sym = X11Keymap::keysym(virtualKey);
    ::Display* dpy = service_->dpy;
    KeyCode code = sym ? XKeysymToKeycode(dpy, sym) : 0;
    if (!code) return;
    // All of the key's variants go together: a grab of another thread never falls between.
    HeldConnection held(dpy);
    for (unsigned int lock : kLockVariants)
        XUngrabKey(dpy, code, maskOf(modifiers) | lock, service_->root);
    XFlush(dpy);
}

} // namespace plat::display
