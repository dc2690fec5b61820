#pragma once
// A window manager started for one test, awaited until it manages windows: openbox, icewm
// or fluxbox. Include it last: it brings Xlib, whose macros would clash with names included
// after it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/XClients.h"

#include <X11/Xlib.h>

namespace kn::test {

// The window managers the window tests run under, in the order they are tried.
inline const std::vector<std::string>& windowManagers() {
    static const std::vector<std::string> names{"openbox", "icewm", "fluxbox"};
    return names;
}

// A home folder for the window managers of this test program (fluxbox writes its settings
// there on its first start), never the user's; removed when the program ends.
inline const std::string& windowManagerHome() {
    struct Home {
        std::string path;
        Home() {
            char tmpl[] = "/tmp/kn_wm_home_XXXXXX";
            if (::mkdtemp(tmpl)) path = tmpl;
        }
        ~Home() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static Home home;
    return home.path;
}

// fluxbox's settings for the tests, written before its first start: the system's own (as its
// first start would copy them) with no snapping of a moved window to the edges of others or of
// the screen (its default pulls a window dragged near one by up to ten pixels, so the window
// would not end where the pointer took it), and no wallpaper (its wallpaper helper shows a
// message window of its own when it fails, which takes the keyboard from the test's window).
inline void writeFluxboxSettings() {
    std::filesystem::path folder = std::filesystem::path(windowManagerHome()) / ".fluxbox";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string settings;
    if (FILE* in = std::fopen("/etc/X11/fluxbox/init", "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            settings.append(buffer, n);
        std::fclose(in);
    }
    settings += "\nsession.screen0.edgeSnapThreshold: 0\n";
    auto write = [&](const char* name, const std::string& text) {
        if (FILE* out = std::fopen((folder / name).c_str(), "w")) {
            std::fputs(text.c_str(), out);
            std::fclose(out);
        }
    };
    write("init", settings);
    write("overlay", "background: none\n");
}

// How `name` is started on `display`: without a session manager and with a home of its own.
inline std::vector<std::string> windowManagerCommand(const std::string& name, const std::string& display) {
    std::vector<std::string> args{"env", "HOME=" + windowManagerHome(), "DISPLAY=" + display, name};
    if (name == "openbox") args.push_back("--sm-disable");
    if (name == "fluxbox") writeFluxboxSettings();
    return args;
}

// Starts `name` on `display` and waits (ten seconds at most) until it manages a window;
// its process id, with `managed` false when it never did.
inline pid_t startWindowManager(const std::string& display, bool* managed,
                                const std::string& name = "openbox") {
    *managed = false;
    pid_t wm = spawn(windowManagerCommand(name, display), -1, Errors::Dropped);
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
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return wm;
}

// Ends a window manager started by startWindowManager. fluxbox (1.3.5) is ended at once: its
// handler of SIGTERM makes Xlib calls, which hang for good when the signal comes while it is
// inside Xlib itself (it waits for a lock it holds). The server hands the windows it framed
// back to the root window either way.
inline void stopWindowManager(pid_t wm, const std::string& name) {
    if (name == "fluxbox")
        killChild(wm);
    else
        stopChild(wm);
}

} // namespace kn::test
