// The toolkit's top-level window on a real X server, driven the way a user does: the test
// program starts its own Xvfb, and each case runs there alone and under openbox, icewm and
// fluxbox; it drags and clicks with xdotool and reads positions and hints back with xwininfo
// and xprop. What a window manager does not do is told in the case's output ("left out").
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/drawer/Skinner.h"
#include "gui/events/IEventListener.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "platform/controls/Controls.h"
#include "platform/display/X11Display.h"
#include "platform/window/Find.h"
#include "platform/window/Window.h"
#include "tests/support/FakeWindowSettings.h"
#include "tests/support/Painted.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/support/WindowManager.h"

using TkWindow = s::gui::win::Window;

namespace {

using kn::test::eventually;
using kn::test::hexId;
using kn::test::run;
using kn::test::spawn;
using kn::test::stopChild;

kn::test::XServerEnvironment* const server = kn::test::XServerEnvironment::add("1280x1024x24");

// Tells whether another client has taken the pointer away from a window: the server then
// reports to every client that watches the window that the pointer left it for the grab (a
// window manager taking a drag over does that).
class GrabWatch {
  public:
    explicit GrabWatch(const std::string& window) : dpy_(XOpenDisplay(server->name().c_str())) {
        if (!dpy_) return;
        XSelectInput(dpy_, ::Window(std::strtoul(window.c_str(), nullptr, 16)), LeaveWindowMask);
        XSync(dpy_, False);
    }
    ~GrabWatch() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    GrabWatch(const GrabWatch&) = delete;
    GrabWatch& operator=(const GrabWatch&) = delete;

    bool grabbedAway() {
        if (!dpy_) return false;
        XSync(dpy_, False);
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == LeaveNotify && ev.xcrossing.mode == NotifyGrab) grabbed_ = true;
        }
        return grabbed_;
    }

  private:
    ::Display* dpy_;
    bool grabbed_ = false;
};

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool viewable = false;
};

int field(const std::string& text, const char* name) {
    size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::string(name).size());
}

// The window's cases run on the bare server ("none") and under each window manager, which
// the fixture starts and stops.
std::vector<std::string> managersAndNone() {
    std::vector<std::string> names{"none"};
    names.insert(names.end(), kn::test::windowManagers().begin(), kn::test::windowManagers().end());
    return names;
}

class X11Window : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // Under the sanitizers the window answers many times slower and the window managers
        // handle it in between in ways these timed drags race with (now and then the window
        // was not viewable for seconds after a child was added); there the cases run without a
        // manager, and the plain build runs them under every manager.
        if (GetParam() != "none")
            GTEST_SKIP() << "timing-driven window-manager case: run in the build without sanitizers";
#endif
        if (withWindowManager()) startWindowManager();
        // The program has seen this case's manager come, or the last case's go.
        ASSERT_TRUE(eventually([&] { return managed() == withWindowManager(); }, 10000))
            << GetParam() << (managed() ? ": the program sees a window manager" : ": the program sees none");
        skinner_ = s::gui::drawer::Skinner::newThinWindowSkinner();
        skinner_->selectSkin(u"Khaki");
        window_ = s::thread::take<TkWindow>();
        ASSERT_NE(window_->handle(), nullptr);
        window_->setTitle(u"Window under test");
        window_->setBounds(200, 200, 400, 300);
        window_->setSkinner(skinner_);
        window_->show(true, true);
        ASSERT_TRUE(eventually([&] { return geometry().viewable; }));
    }
    void TearDown() override {
        if (window_) window_->release();
        if (skinner_) skinner_->release();
        kn::test::stopWindowManager(wm_, GetParam());
    }
    bool withWindowManager() const {
        return GetParam() != "none";
    }

    void startWindowManager() {
        bool managed = false;
        wm_ = kn::test::startWindowManager(server->name(), &managed, GetParam());
        ASSERT_TRUE(managed) << GetParam() << " did not start";
    }

    // Tells, in the case's output and its XML record, which part of the case was left out
    // under this window manager (or without one), and why.
    void leftOut(const std::string& what) {
        std::printf("[ %-8s ] left out: %s\n", GetParam().c_str(), what.c_str());
        std::fflush(stdout);
        RecordProperty("left_out", what);
    }

    // Hides the window to the tray of the host that runs (ready on `dpy`) and waits until the
    // host has taken its icon, named by `pattern`: the icon's window, 0 when none came.
    ::Window iconizeAndDock(::Display* dpy, const char* pattern) {
        window_->iconizeToTray();
        if (!window_->isInTray()) return 0;
        ::Window icon = 0;
        eventually([&] { return (icon = trayIcon(dpy, pattern)) != 0; }, 10000);
        return icon;
    }

    std::string xid() const {
        auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
        return hexId(x11 ? x11->windowOf(plat::window::surfaceOf(window_->handle())) : 0);
    }
    Geometry geometry() const {
        std::string out = run({"xwininfo", "-id", xid()});
        Geometry g;
        g.x = field(out, "Absolute upper-left X:");
        g.y = field(out, "Absolute upper-left Y:");
        g.width = field(out, "Width:");
        g.height = field(out, "Height:");
        g.viewable = out.find("IsViewable") != std::string::npos;
        return g;
    }
    // The window with the keyboard: the manager's active window, else the input focus.
    std::string active() const {
        std::string out = run({"xdotool", withWindowManager() ? "getactivewindow" : "getwindowfocus"});
        return hexId(std::strtoul(out.c_str(), nullptr, 10));
    }
    std::string netWmState() const {
        return run({"xprop", "-id", xid(), "_NET_WM_STATE"});
    }
    bool hasState(const char* atom) const {
        return netWmState().find(atom) != std::string::npos;
    }
    // The window's WM_STATE ("Normal", "Iconic"), empty when it has none.
    std::string windowState() const {
        std::string out = run({"xprop", "-id", xid(), "WM_STATE"});
        size_t at = out.find("window state: ");
        if (at == std::string::npos) return {};
        at += 14;
        return out.substr(at, out.find_first_of("\n ", at) - at);
    }
    // Asks the window manager, as another client, to add `atom` to the window's state, and
    // waits until it has.
    bool requestAndAwaitState(const char* atom) const {
        ::Display* dpy = XOpenDisplay(server->name().c_str());
        if (!dpy) return false;
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = ::Window(std::strtoul(xid().c_str(), nullptr, 16));
        ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // add
        ev.xclient.data.l[1] = long(XInternAtom(dpy, atom, False));
        ev.xclient.data.l[3] = 2; // from a pager
        XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &ev);
        XFlush(dpy);
        bool added = eventually([&] { return hasState(atom); });
        XCloseDisplay(dpy);
        return added;
    }
    // Whether the window manager hosts a notification area of its own: icewm and fluxbox own
    // it from their panels once started; openbox has no panel.
    bool managerHostsTray() const {
        return GetParam() == "icewm" || GetParam() == "fluxbox";
    }
    // Starts a tray host where the window manager has none; 0 when the manager's own serves.
    pid_t spawnTrayHost() const {
        return managerHostsTray() ? 0 : kn::test::spawnTrayHost();
    }
    // Whether a tray host owns the notification area (awaited 10 seconds at most).
    static bool trayHostReady(::Display* dpy) {
        Atom selection = XInternAtom(dpy, "_NET_SYSTEM_TRAY_S0", False);
        return eventually([&] { return XGetSelectionOwner(dpy, selection) != None; }, 10000);
    }
    // The shown window named by `pattern` that is not the window's frame (which has the same
    // name): the icon a tray host embedded; 0 when there is none.
    ::Window trayIcon(::Display* dpy, const char* pattern) const {
        for (unsigned long id : kn::test::findWindows(pattern)) {
            XWindowAttributes wa{};
            if (hexId(id) != xid() && XGetWindowAttributes(dpy, ::Window(id), &wa) &&
                wa.map_state == IsViewable)
                return ::Window(id);
        }
        return 0;
    }
    // Presses the left button at (x, y), moves it by (dx, dy) in two steps and lets go. With
    // `followed` (the window has followed the pointer), the button comes up only once that
    // holds or a window manager has taken the drag over and seen the pointer move since: on a
    // loaded machine the window, or the manager it hands the drag to, may take the press after
    // the pointer has already moved, and a manager that takes the drag over then follows only
    // the next motion, which a small wiggle of the pointer gives. (A manager that resizes an
    // outline, as fluxbox does, changes the window only when the button comes up.)
    void drag(int x, int y, int dx, int dy, const std::function<bool()>& followed = nullptr) {
        GrabWatch watch(xid());
        run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1", "mousemove",
             std::to_string(x + dx / 2), std::to_string(y + dy / 2), "mousemove", std::to_string(x + dx),
             std::to_string(y + dy)});
        if (followed) {
            EXPECT_TRUE(eventually(
                [&] {
                    if (followed()) return true;
                    const bool taken = withWindowManager() && watch.grabbedAway();
                    run({"xdotool", "mousemove_relative", "--", "1", "0", "mousemove_relative", "--", "-1",
                         "0"});
                    return taken || followed();
                },
                10000, 100))
                << GetParam() << ": neither the window nor its manager followed the drag";
        }
        run({"xdotool", "mouseup", "1"});
    }

  public:
    TkWindow* window() const {
        return window_;
    }
    // Whether the program sees a window manager.
    static bool managed() {
        auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
        return x11 && x11->hasWindowManager();
    }

  protected:
    s::gui::drawer::Skinner* skinner_ = nullptr;
    TkWindow* window_ = nullptr;
    pid_t wm_ = 0;
};

// Each edge of the skinned frame, dragged 40 pixels outwards, grows the window on that side.
void resizeByEachEdge(X11Window* t, const std::function<Geometry()>& geometry,
                      const std::function<void(int, int, int, int, const std::function<bool()>&)>& drag) {
    struct Case {
        const char* edge;
        int px, py; // press point relative to the window's top-left
        int dx, dy;
        int gx, gy, gw, gh; // expected change of x, y, width, height
    };
    const Case cases[] = {
        {"right", -2, 150, 40, 0, 0, 0, 40, 0},         {"bottom", 200, -2, 0, 40, 0, 0, 0, 40},
        {"left", 1, 150, -40, 0, -40, 0, 40, 0},        {"top", 200, 1, 0, -40, 0, -40, 0, 40},
        {"bottom-right", -2, -2, 30, 30, 0, 0, 30, 30},
    };
    // What the program believes, for a failure's message.
    auto believed = [t] {
        TkWindow* w = t->window();
        return " (the window thinks " + std::to_string(w->getX()) + "," + std::to_string(w->getY()) + " " +
               std::to_string(w->getWidth()) + "x" + std::to_string(w->getHeight()) +
               (X11Window::managed() ? ", managed)" : ", unmanaged)");
    };
    for (const Case& c : cases) {
        Geometry before = geometry();
        int px = before.x + (c.px < 0 ? before.width + c.px : c.px);
        int py = before.y + (c.py < 0 ? before.height + c.py : c.py);
        Geometry after;
        auto grown = [&] {
            after = geometry();
            return after.width == before.width + c.gw && after.height == before.height + c.gh;
        };
        drag(px, py, c.dx, c.dy, grown);
        EXPECT_TRUE(eventually(grown)) << c.edge << ": " << after.width << "x" << after.height << " from "
                                       << before.width << "x" << before.height << believed();
        EXPECT_EQ(after.x, before.x + c.gx) << c.edge;
        EXPECT_EQ(after.y, before.y + c.gy) << c.edge;
    }
}

TEST_P(X11Window, ASkinnedFrameIsResizedByEachEdgeAndMovedByEasyDrag) {
    // The window manager's decorations are off: the window is where it says it is.
    EXPECT_EQ(geometry().x, 200);
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    kn::test::screenshot(xid(), std::string(KN_SCREENSHOT_DIR) + "/window_skinned_x11.png");
    resizeByEachEdge(
        this, [&] { return geometry(); },
        [&](int x, int y, int dx, int dy, const std::function<bool()>& followed) {
            drag(x, y, dx, dy, followed);
        });
    window_->setEasyDrag(true);
    Geometry before = geometry();
    Geometry after;
    auto moved = [&] {
        after = geometry();
        return after.x == before.x + 60 && after.y == before.y + 50;
    };
    drag(before.x + 150, before.y + 120, 60, 50, moved);
    EXPECT_TRUE(eventually(moved)) << after.x << "," << after.y;
    EXPECT_EQ(after.width, before.width);
    // The window knows where it went.
    EXPECT_TRUE(eventually([&] { return window_->getX() == after.x && window_->getY() == after.y; }));
}

struct Clicks : s::gui::events::IEventListener {
    std::atomic<int> count{0};
    void handleEvent(s::base::IObject*, int32_t) override { ++count; }
};

TEST_P(X11Window, EasyDragMovesFromAFreePointButNotFromAButton) {
    auto* button = s::thread::take<s::gui::win::Box>();
    button->setFixedWidth(100, false);
    button->setFixedHeight(60, false);
    button->setBackgroundWhite(false);
    Clicks clicks;
    button->addClickListener(&clicks); // takes its clicks: a button
    window_->setMargins(20);
    window_->add(button);
    window_->setEasyDrag(true);
    // Where the window stands once the server and the manager have it settled (under load a
    // query may come while the manager still handles the window).
    Geometry before;
    ASSERT_TRUE(eventually([&] {
        before = geometry();
        return before.viewable && before.x >= 0;
    })) << GetParam();
    drag(before.x + 50, before.y + 40, 80, 0);
    EXPECT_TRUE(eventually([&] { return clicks.count.load() >= 1; }));
    EXPECT_EQ(geometry().x, before.x) << "a drag on a button is the button's";
    auto moved = [&] { return geometry().x == before.x + 80; };
    drag(before.x + 300, before.y + 200, 80, 0, moved);
    EXPECT_TRUE(eventually(moved)) << geometry().x;
}

TEST_P(X11Window, AMiddleClickClosesTheWindowWhenSoSet) {
    Geometry g = geometry();
    Clicks middle;
    window_->addListener(s::gui::IWindow::kMiddleDown, &middle);
    auto middleClick = [](int x, int y) {
        run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "2"});
    };
    middleClick(g.x + 150, g.y + 150);
    // The window has taken the click once it told its listeners, and is done with it once its
    // thread answers a message sent after that.
    ASSERT_TRUE(eventually([&] { return middle.count.load() == 1; }));
    s::gui::win::Toolkit::runOnThreadOf(window_->handle(), [] {});
    EXPECT_FALSE(window_->isClosed()) << "nothing by default";
    window_->setMiddleClickAction(u"Close");
    // Elsewhere: a second press at the same spot this soon would be a double click.
    middleClick(g.x + 250, g.y + 150);
    EXPECT_TRUE(eventually([&] { return window_->isClosed(); }));
    EXPECT_TRUE(eventually([&] { return !geometry().viewable; }));
}

// Keep on top turned on and off while the window is shown, and turned on while it is hidden
// (a window in the tray, or one shown first with the setting on) and off once it is shown.
TEST_P(X11Window, KeepOnTopTogglesTheAboveState) {
    for (bool whileHidden : {false, true}) {
        SCOPED_TRACE(whileHidden ? "turned on while hidden" : "turned on while shown");
        EXPECT_FALSE(hasState("_NET_WM_STATE_ABOVE"));
        if (whileHidden) {
            window_->show(false, false);
            ASSERT_TRUE(eventually([&] { return !geometry().viewable; }));
        }
        window_->setKeepOnTop(true);
        if (whileHidden) window_->show(true, false);
        EXPECT_TRUE(eventually([&] { return geometry().viewable && hasState("_NET_WM_STATE_ABOVE"); }))
            << netWmState();
        window_->setKeepOnTop(false);
        if (whileHidden && GetParam() == "icewm") {
            // icewm keeps the state a window was mapped with: it ignores a request to remove
            // it (a client of plain Xlib gets the same). Once it has answered a later request
            // of ours, it has read that one.
            ASSERT_TRUE(requestAndAwaitState("_NET_WM_STATE_SKIP_PAGER"));
            if (hasState("_NET_WM_STATE_ABOVE")) {
                leftOut("keep on top turned off: icewm keeps _NET_WM_STATE_ABOVE of a window mapped with it");
                continue;
            }
        }
        EXPECT_TRUE(eventually([&] { return !hasState("_NET_WM_STATE_ABOVE"); })) << netWmState();
    }
}

// A second start brings a minimised window back and gives it the keyboard. The window
// manager minimises it, as its button or its taskbar does; without one the program does.
TEST_P(X11Window, ASecondStartBringsTheMinimisedWindowBackAndActivatesIt) {
    ASSERT_TRUE(eventually([&] { return active() == xid(); })) << active();
    if (withWindowManager()) {
        run({"xdotool", "windowminimize", xid()});
    } else {
        leftOut("minimised from outside: without a window manager nobody takes the request");
        window_->minimize();
    }
    ASSERT_TRUE(eventually([&] { return window_->isMinimized() && !geometry().viewable; }));
    EXPECT_TRUE(eventually([&] { return active() != xid(); })) << "the keyboard left it";
    window_->onSecondInstance({});
    EXPECT_TRUE(eventually([&] { return !window_->isMinimized() && geometry().viewable; }));
    EXPECT_TRUE(eventually([&] { return active() == xid(); })) << active();
}

// A window hidden and shown again at once, before the window manager has let go of it,
// comes back with the state it was shown with: sent to the tray and brought back, and hidden
// and shown with keep on top changed meanwhile. (icewm took the map that reached it while it
// was still withdrawing the window as one for that window and dropped it: the window stayed
// hidden for good while the program had it shown. Every manager removed the state written
// for the new map with the old window's.)
TEST_P(X11Window, AWindowHiddenAndShownAgainAtOnceComesBackWithItsState) {
    window_->setTitle(u"Kinoptic hidden and shown");
    struct Tray {
        pid_t pid;
        ~Tray() { stopChild(pid); }
    } tray{spawnTrayHost()};
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(trayHostReady(dpy));
    XCloseDisplay(dpy);
    // Settled: shown as the program has it, taken by the window manager, and with the
    // keyboard when it came back from the tray.
    auto settled = [&](bool above, bool fromTray) {
        return !window_->isMinimized() && geometry().viewable && hasState("_NET_WM_STATE_ABOVE") == above &&
               (!withWindowManager() || windowState() == "Normal") && (!fromTray || active() == xid());
    };
    bool above = false;
    for (int round = 0; round < 12; ++round) {
        if (round % 2 == 0) {
            window_->iconizeToTray();
            ASSERT_TRUE(window_->isInTray());
            window_->restore();
        } else {
            above = round % 4 == 3;
            window_->show(false, false);
            window_->setKeepOnTop(above);
            window_->show(true, false);
        }
        ASSERT_TRUE(eventually([&] { return settled(above, round % 2 == 0); }))
            << "round " << round << (round % 2 == 0 ? " (tray)" : " (hidden)") << ": minimised "
            << window_->isMinimized() << ", viewable " << geometry().viewable << ", WM_STATE "
            << windowState() << ", " << netWmState() << ", active " << active() << " (the window is " << xid()
            << ")";
    }
}

TEST_P(X11Window, TrayModeHidesTheWindowToTheTrayHostAndAClickBringsItBack) {
    window_->setTitle(u"Kinoptic tray window");
    if (managerHostsTray()) {
        leftOut("the window without a tray host: " + GetParam() + " hosts one in its panel");
    } else {
        // Without a tray host the window only minimises: it must stay reachable.
        window_->iconizeToTray();
        EXPECT_FALSE(window_->isInTray());
        EXPECT_TRUE(eventually([&] { return window_->isMinimized(); }))
            << (managed() ? "managed, " : "unmanaged, ")
            << run({"xprop", "-id", xid(), "WM_STATE", "_NET_WM_STATE"}) << "viewable "
            << geometry().viewable;
        window_->restore();
        ASSERT_TRUE(eventually([&] { return !window_->isMinimized() && geometry().viewable; }));
    }

    pid_t tray = spawnTrayHost();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(trayHostReady(dpy));

    window_->iconizeToTray();
    EXPECT_TRUE(window_->isInTray());
    EXPECT_TRUE(eventually([&] { return !geometry().viewable; })) << "hidden to the tray";
    // The host embeds the icon window, named after the window's title.
    ::Window icon = 0;
    auto docked = [&] { return (icon = trayIcon(dpy, "^Kinoptic tray window$")) != 0; };
    ASSERT_TRUE(eventually(docked, 10000));
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(dpy, icon, DefaultRootWindow(dpy), 4, 4, &x, &y, &child);
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(eventually([&] { return !window_->isInTray(); }));
    EXPECT_TRUE(eventually([&] { return geometry().viewable; })) << "back from the tray";
    EXPECT_TRUE(eventually([&] { return !docked(); })) << "the icon was only for the tray";
    XCloseDisplay(dpy);
    stopChild(tray);
}

// With the program's settings attached the window takes the program's icon, and its tray icon
// shows the small one: a picture, not a square of one colour.
TEST_P(X11Window, TheTrayIconShowsTheProgramsSmallIcon) {
    kn::test::FakeWindowSettings settings;
    settings.iconFolder = KN_ICON_DIR;
    window_->setTitle(u"Kinoptic tray picture");
    window_->attachSettings(&settings, false);
    pid_t tray = spawnTrayHost();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(trayHostReady(dpy));
    const ::Window icon = iconizeAndDock(dpy, "^Kinoptic tray picture$");
    ASSERT_NE(icon, 0u);
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    const std::string shot = std::string(KN_SCREENSHOT_DIR) + "/tray_icon_picture_x11.png";
    // How many colours the middle of the icon shows once it is painted: a square of one
    // colour gives one, however the tray scales it and whatever margin it leaves around it.
    auto colours = [&] {
        ::Window root, child;
        int x = 0, y = 0, rx = 0, ry = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(dpy, icon, &root, &x, &y, &w, &h, &border, &depth)) return 0;
        XTranslateCoordinates(dpy, icon, root, 0, 0, &rx, &ry, &child);
        if (w < 12 || h < 12 ||
            !kn::test::screenshot("root", shot,
                                  "12x12+" + std::to_string(rx + int(w) / 2 - 6) + "+" +
                                      std::to_string(ry + int(h) / 2 - 6)))
            return 0;
        return std::atoi(run({"convert", shot, "-format", "%k", "info:"}).c_str());
    };
    EXPECT_TRUE(eventually([&] { return colours() > 4; }, 5000)) << colours() << " colours";
    XCloseDisplay(dpy);
    window_->release(); // before the settings it reads go
    window_ = nullptr;
    stopChild(tray);
}

// A right click on the tray icon opens the tray menu above the pointer, also while the
// window is hidden in the tray; the item clicked arrives as the menu's command.
TEST_P(X11Window, ARightClickOnTheTrayIconOpensTheTrayMenu) {
    window_->setTitle(u"Kinoptic tray menu");
    auto* menu = s::thread::take<s::gui::win::PopupMenu>();
    menu->addItem(s::gui::menuitem::MenuItem::newTextItem(u"Restore", 51));
    menu->addItem(s::gui::menuitem::MenuItem::newTextItem(u"Exit", 52));
    struct Chosen : s::gui::events::IEventListener {
        std::atomic<int32_t> id{0};
        s::gui::win::PopupMenu* menu = nullptr;
        void handleEvent(s::base::IObject*, int32_t) override { id = menu->getSelectedId(); }
    } chosen;
    chosen.menu = menu;
    menu->addListener(&chosen);
    window_->setTrayMenu(menu);
    std::atomic<int> rightClicks{0};
    struct Counter : s::gui::events::IEventListener {
        std::atomic<int>* n = nullptr;
        void handleEvent(s::base::IObject*, int32_t) override { ++*n; }
    } counter;
    counter.n = &rightClicks;
    window_->addListener(s::gui::IWindow::kTrayRightClick, &counter);

    pid_t tray = spawnTrayHost();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(trayHostReady(dpy));
    const ::Window icon = iconizeAndDock(dpy, "^Kinoptic tray menu$");
    ASSERT_NE(icon, 0u);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(dpy, icon, DefaultRootWindow(dpy), 4, 4, &x, &y, &child);
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
    auto popup = [] {
        plat::window::Hwnd p = plat::window::findWindow(plat::WC_POPUPMENU, nullptr);
        return p && plat::window::isWindowVisible(p) ? p : nullptr;
    };
    ASSERT_TRUE(eventually([&] { return popup() != nullptr; })) << "the tray menu opened";
    plat::Rect r{};
    plat::window::getWindowRect(popup(), &r);
    EXPECT_LE(r.bottom, y + 1) << "above the pointer";
    EXPECT_EQ(rightClicks.load(), 1);
    EXPECT_TRUE(window_->isInTray()) << "the window stays in the tray while its menu is open";
    // Clicked once it is on the screen, and pictured once it is painted there.
    auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
    ASSERT_NE(x11, nullptr);
    const std::string menuWindow = hexId(x11->windowOf(plat::window::surfaceOf(popup())));
    ASSERT_TRUE(eventually([&] {
        return run({"xwininfo", "-id", menuWindow}).find("IsViewable") != std::string::npos;
    }));
    ASSERT_TRUE(eventually([&] { return kn::test::painted(popup()); }));
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    kn::test::screenshot(
        "root", std::string(KN_SCREENSHOT_DIR) + "/tray_menu_x11.png",
        std::to_string(std::max(r.width(), 200) + 20) + "x" + std::to_string(r.height() + 60) + "+" +
            std::to_string(std::max(r.left - 10, 0)) + "+" + std::to_string(std::max(r.top - 10, 0)));
    run({"xdotool", "mousemove", std::to_string(r.left + 12), std::to_string(r.top + 8), "click", "1"});
    EXPECT_TRUE(eventually([&] { return chosen.id == 51; })) << chosen.id.load();
    EXPECT_TRUE(eventually([&] { return popup() == nullptr; }));
    XCloseDisplay(dpy);
    window_->release();
    window_ = nullptr;
    menu->release();
    stopChild(tray);
}

// A window manager of the test's own that takes windows in (it maps them and gives them a
// WM_STATE) and activates them when asked, but never lets one go: a window it holds keeps its
// WM_STATE when hidden.
class ManagerThatNeverLetsGo {
  public:
    bool start(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_) return false;
        ::Window root = DefaultRootWindow(dpy_);
        check_ = XCreateSimpleWindow(dpy_, root, -10, -10, 1, 1, 0, 0, 0);
        Atom checkAtom = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
        XChangeProperty(dpy_, check_, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check_), 1);
        XChangeProperty(dpy_, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check_), 1);
        XSelectInput(dpy_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(dpy_, False);
        loop_ = std::thread([this] { run(); });
        return true;
    }
    ~ManagerThatNeverLetsGo() {
        stop_ = true;
        if (loop_.joinable()) loop_.join();
        if (!dpy_) return;
        XDeleteProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False));
        XDestroyWindow(dpy_, check_);
        XCloseDisplay(dpy_);
    }

  private:
    void run() {
        Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
        Atom activate = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        pollfd connection{ConnectionNumber(dpy_), POLLIN, 0};
        while (!stop_) {
            while (XPending(dpy_) > 0) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == MapRequest) {
                    long state[2] = {NormalState, None};
                    XChangeProperty(dpy_, ev.xmaprequest.window, wmState, wmState, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(state), 2);
                    XMapWindow(dpy_, ev.xmaprequest.window);
                } else if (ev.type == ClientMessage && ev.xclient.message_type == activate) {
                    XSetInputFocus(dpy_, ev.xclient.window, RevertToParent, CurrentTime);
                } else if (ev.type == ConfigureRequest) {
                    XWindowChanges wc{};
                    wc.x = ev.xconfigurerequest.x;
                    wc.y = ev.xconfigurerequest.y;
                    wc.width = ev.xconfigurerequest.width;
                    wc.height = ev.xconfigurerequest.height;
                    XConfigureWindow(
                        dpy_, ev.xconfigurerequest.window,
                        unsigned(ev.xconfigurerequest.value_mask) & (CWX | CWY | CWWidth | CWHeight), &wc);
                }
            }
            XFlush(dpy_);
            // Until the server has more for it (and now and then, to see whether to stop).
            poll(&connection, 1, 50);
        }
    }

    ::Display* dpy_ = nullptr;
    ::Window check_ = 0;
    std::atomic<bool> stop_{false};
    std::thread loop_;
};

// A window shown again under a window manager that never says it let go of the hidden
// window is still shown once the program has waited long enough for the manager, and gets
// the keyboard when it was shown so.
TEST(X11WindowUnderAStrangeManager, AWindowHiddenAndShownAgainIsShownEvenIfTheManagerNeverLetsGo) {
    ManagerThatNeverLetsGo manager;
    ASSERT_TRUE(manager.start(server->name()));
    ASSERT_TRUE(eventually([] { return X11Window::managed(); }));
    auto* window = s::thread::take<TkWindow>();
    ASSERT_NE(window->handle(), nullptr);
    auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
    ASSERT_NE(x11, nullptr);
    const std::string id = hexId(x11->windowOf(plat::window::surfaceOf(window->handle())));
    auto shownAndHeld = [&] {
        std::string info = run({"xwininfo", "-id", id});
        return info.find("IsViewable") != std::string::npos &&
               run({"xprop", "-id", id, "WM_STATE"}).find("Normal") != std::string::npos;
    };
    window->setBounds(200, 200, 300, 200);
    window->show(true, true);
    ASSERT_TRUE(eventually(shownAndHeld));
    window->show(false, false);
    ASSERT_TRUE(eventually([&] { return !shownAndHeld(); }));
    auto focus = [] { return hexId(std::strtoul(run({"xdotool", "getwindowfocus"}).c_str(), nullptr, 10)); };
    ASSERT_TRUE(eventually([&] { return focus() != id; })) << "the keyboard left it";
    window->show(true, true);
    EXPECT_TRUE(eventually(shownAndHeld, 10000));
    EXPECT_TRUE(eventually([&] { return focus() == id; })) << focus();
    window->release();
}

INSTANTIATE_TEST_SUITE_P(Managers, X11Window, ::testing::ValuesIn(managersAndNone()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
