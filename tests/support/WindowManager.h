#pragma once
// openbox started for one test, awaited until it manages windows. Include it last: it brings
// Xlib, whose macros would clash with names included after it.
#include <unistd.h>

#include <string>

#include "tests/support/XClients.h"

#include <X11/Xlib.h>

namespace kn::test {

// Starts openbox on `display` and waits (ten seconds at most) until it manages a window;
// its process id, with `managed` false when it never did.
inline pid_t startWindowManager(const std::string& display, bool* managed) {
    *managed = false;
    pid_t wm = spawn({"openbox", "--sm-disable"});
    // Ready once it manages a window: a probe of a client of our own gets its WM_STATE.
    ::Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return wm;
    ::Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    for (int tries = 0; tries < 100 && !*managed; ++tries) {
        if (tries % 10 == 0) XMapWindow(dpy, probe); // a request sent too early is asked again
        XSync(dpy, False);
        Atom type = 0;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, probe, wmState, 0, 2, False, wmState, &type, &format, &n, &after, &data);
        if (data) XFree(data);
        *managed = type == wmState;
        if (!*managed) usleep(100000);
    }
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
    return wm;
}

} // namespace kn::test
