/*
 * Shared helpers for the X11 display. They cover the atom names, and a store of protocol errors
 * kept per connection that callers read back by request serial. They read window properties as
 * longs or text, find the desktop scale, send client messages to the window manager, and convert
 * modifier bits. recordError fills the error store; takeErrorSince and refusedSince drain it from
 * a given serial on, and forgetErrors drops a connection's entry.
 */
#include "platform/display/X11Internal.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>

#include "platform/display/Scale.h"

namespace plat::display::x11 {

// Indexed by the same A_ constants as atoms, so each name's position must match its constant.
const char* const kAtomNames[A_COUNT] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_WM_PING",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_OPACITY",
    "_MOTIF_WM_HINTS",
    "_NET_WORKAREA",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_MOVERESIZE",
    "_NET_SUPPORTING_WM_CHECK",
    "WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_ICON",
};

Atom atoms[A_COUNT] = {};

// Milliseconds on the steady clock: good for intervals, unrelated to wall time or server
// timestamps.
uint64_t nowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

namespace {

struct RecordedError {
    unsigned long serial;
    unsigned char code;
};
constexpr size_t kRecordedErrors = 64; // per connection; older ones are of no use to anyone
// Guards recordedErrors, which the error handler and the readers share.
std::mutex errorMutex;                 // a leaf: nothing else is locked under it
std::map<::Display*, std::deque<RecordedError>> recordedErrors;

// Forgets the errors of requests numbered `first` or later, calling `seen` with each code.
template <class Seen> void takeSince(::Display* dpy, unsigned long first, Seen seen) {
    std::lock_guard<std::mutex> lock(errorMutex);
    auto it = recordedErrors.find(dpy);
    if (it == recordedErrors.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end();) {
        // Subtracting serials wraps, so a serial just past the counter's rollover still counts as
        // later: first = ULONG_MAX - 1 and serial 2 differ by 4.
        if (long(e->serial - first) >= 0) {
            seen(e->code);
            e = list.erase(e);
        } else {
            ++e;
        }
    }
}

} // namespace

// Keeps at most kRecordedErrors per display, dropping the oldest first; the return value of 0 is
// what Xlib expects of an error handler.
int recordError(::Display* dpy, XErrorEvent* e) {
    std::lock_guard<std::mutex> lock(errorMutex);
    auto& list = recordedErrors[dpy];
    list.push_back(RecordedError{e->serial, e->error_code});
    if (list.size() > kRecordedErrors) list.pop_front();
    return 0;
}

// Gives the earliest recorded code from `first` on, or 0 if none, yet drains every error in that
// range.
unsigned char takeErrorSince(::Display* dpy, unsigned long first) {
    unsigned char code = 0;
    takeSince(dpy, first, [&](unsigned char c) {
        if (!code) code = c;
    });
    return code;
}

// Drains the range as well, so a second call over the same serials finds nothing.
bool refusedSince(::Display* dpy, unsigned long first, unsigned char code) {
    bool found = false;
    takeSince(dpy, first, [&](unsigned char c) { found |= c == code; });
    return found;
}

void forgetErrors(::Display* dpy) {
    std::lock_guard<std::mutex> lock(errorMutex);
    recordedErrors.erase(dpy);
}

// `max` is counted in 32-bit units. Xlib hands format-32 data back as C longs. A missing property,
// another type or another format gives an empty vector.
std::vector<long> readLongs(::Display* dpy, ::Window window, Atom property, Atom type, long max) {
    std::vector<long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, property, 0, max, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actual == type && format == 32)
            out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return out;
}

// maxBytes is rounded up to whole units, so 5 asks for 2 units and up to 8 bytes may come back.
std::string readText(::Display* dpy, ::Window window, Atom property, Atom type, long maxBytes) {
    std::string out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units.
    if (XGetWindowProperty(dpy, window, property, 0, (maxBytes + 3) / 4, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (actual == type && format == 8) out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return out;
}

double desktopScale(::Display* dpy, ::Window root) {
    double s = scaleFromEnvironment(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"));
    // A value of 0 or below from the environment means neither variable gave a scale.
    if (s <= 0) {
        // The resources as they are now, not as the connection found them when it opened.
        constexpr long kMaxResourceBytes = 1 << 20;
        s = scaleFromResources(readText(dpy, root, XA_RESOURCE_MANAGER, XA_STRING, kMaxResourceBytes));
    }
    return tidyScale(s);
}

void sendToWindowManager(::Display* dpy, ::Window root, ::Window window, Atom type, const long (&l)[5]) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        ev.xclient.data.l[i] = l[i];
    // Sent to the root with the substructure masks so the window manager receives it; the window
    // field names the window the message is about.
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Bits 1 for Mod1, 2 for Control, 4 for Shift and 8 for Mod4, so Control+Shift gives 6; maskOf
// maps them back.
uint32_t modifiersOf(unsigned int state) {
    return ((state & Mod1Mask) ? 1u : 0u) | ((state & ControlMask) ? 2u : 0u) |
           ((state & ShiftMask) ? 4u : 0u) | ((state & Mod4Mask) ? 8u : 0u);
}

unsigned int maskOf(uint32_t modifiers) {
    return ((modifiers & 1) ? Mod1Mask : 0u) | ((modifiers & 2) ? ControlMask : 0u) |
           ((modifiers & 4) ? ShiftMask : 0u) | ((modifiers & 8) ? Mod4Mask : 0u);
}

} // namespace plat::display::x11
