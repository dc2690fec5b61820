// The top-level window's events and operations on a real X server under openbox, each driven
// the way a user or another program drives it: the real pointer and keyboard (xdotool without
// --window), moves and sizes asked of the window manager, a pager's close request, a tray
// host's icon. What the window did is read back from its listeners and, where the X server
// holds it, with xprop and xwininfo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

#include "gui/events/IEventListener.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "platform/display/X11Display.h"
#include "platform/window/Window.h"
#include "tests/support/Painted.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using TkWindow = s::gui::win::Window;
using s::gui::IWindow;

namespace {

using kn::test::eventually;
using kn::test::hexId;
using kn::test::run;

kn::test::XServerEnvironment* const server = kn::test::XServerEnvironment::add("1280x1024x24", true);

// How often each window event was raised.
struct EventLog : s::gui::events::IEventListener {
    std::atomic<int> count[IWindow::kEventCount + 1] = {};
    void handleEvent(s::base::IObject*, int32_t code) override {
        if (code >= 1 && code <= IWindow::kEventCount) ++count[code];
    }
};

void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    run(all);
}

class X11WindowEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = s::thread::take<TkWindow>();
        ASSERT_NE(window_->handle(), nullptr);
        window_->setTitle(u"Kinoptic events");
        window_->setBackgroundColor(255, 255, 255, false);
        window_->setBounds(200, 200, 400, 300);
        for (int32_t e = 1; e <= IWindow::kEventCount; ++e)
            window_->addListener(e, &log_);
        window_->show(true, true);
        ASSERT_TRUE(eventually([&] { return viewable(xid()) && active() == xid(); }, 10000));
        dpy_ = XOpenDisplay(server->name().c_str());
        ASSERT_NE(dpy_, nullptr);
    }
    void TearDown() override {
        if (window_) window_->release();
        if (other_) XDestroyWindow(dpy_, other_);
        if (dpy_) XCloseDisplay(dpy_);
        kn::test::stopChild(tray_);
    }

    std::string xid() const {
        auto* x11 = dynamic_cast<plat::display::X11Display*>(plat::display::current());
        return hexId(x11 ? x11->windowOf(plat::window::surfaceOf(window_->handle())) : 0);
    }
    static bool viewable(const std::string& id) {
        return run({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos;
    }
    static std::string active() {
        return hexId(std::strtoul(run({"xdotool", "getactivewindow"}).c_str(), nullptr, 10));
    }
    std::string prop(const char* name) const { return run({"xprop", "-id", xid(), name}); }
    // Everything the window's thread had to do with what has arrived so far is done.
    void settle() {
        s::gui::win::Toolkit::runOnThreadOf(window_->handle(), [] {});
    }
    int count(int32_t event) const { return log_.count[event].load(); }
    // A point inside the window, in screen coordinates.
    plat::Point inside(int dx = 100, int dy = 100) const {
        return plat::Point{window_->getX() + dx, window_->getY() + dy};
    }
    void clickAt(plat::Point p, const char* button = "1") {
        xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", button});
    }

    // A plain window of another client, managed by openbox, to give the keyboard to.
    void showOtherWindow() {
        other_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 800, 100, 200, 150, 0, 0, 0x808080);
        XStoreName(dpy_, other_, "another program");
        XMapWindow(dpy_, other_);
        XSync(dpy_, False);
        ASSERT_TRUE(eventually([&] { return viewable(hexId(other_)); }));
    }

    // A tray host; true once it owns the notification area.
    bool startTrayHost() {
        tray_ = kn::test::spawnTrayHost();
        Atom selection = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_S0", False);
        return eventually([&] { return XGetSelectionOwner(dpy_, selection) != None; }, 10000);
    }
    // The window a tray host embedded for the icon (named as the window), 0 when none.
    ::Window trayIcon() const {
        for (unsigned long id : kn::test::findWindows("^Kinoptic events$")) {
            XWindowAttributes wa{};
            if (hexId(id) != xid() && XGetWindowAttributes(dpy_, ::Window(id), &wa) &&
                wa.map_state == IsViewable)
                return ::Window(id);
        }
        return 0;
    }
    plat::Point onIcon(::Window icon) const {
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(dpy_, icon, DefaultRootWindow(dpy_), 4, 4, &x, &y, &child);
        return plat::Point{x, y};
    }
    // What a pager or a task bar sends to close a window: the window manager passes it on.
    void pagerClose() {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = ::Window(std::strtoul(xid().c_str(), nullptr, 16));
        ev.xclient.message_type = XInternAtom(dpy_, "_NET_CLOSE_WINDOW", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = CurrentTime;
        ev.xclient.data.l[1] = 2; // from a pager
        XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &ev);
        XFlush(dpy_);
    }

    TkWindow* window_ = nullptr;
    EventLog log_;
    ::Display* dpy_ = nullptr;
    ::Window other_ = 0;
    pid_t tray_ = 0;
};

// Each event the user or the window manager causes, one case at a time: the events it must
// raise, and what else must hold then.
TEST_F(X11WindowEvents, EachEventComesFromItsRealCause) {
    showOtherWindow();
    // Back to the window: the keyboard and the pointer are on it.
    clickAt(inside(300, 250));
    ASSERT_TRUE(eventually([&] { return active() == xid(); }));
    struct Case {
        const char* name;
        std::function<void()> cause;
        std::vector<int32_t> events;
        std::function<bool()> also;
    };
    const std::vector<Case> cases = {
        {"the window manager moves it",
         [&] {
             xdotool({"windowmove", xid(), "260", "240"});
         },
         {IWindow::kPositionChanging, IWindow::kMoved},
         [&] { return window_->getX() == 260 && window_->getY() == 240; }},
        {"the window manager sizes it",
         [&] {
             xdotool({"windowsize", xid(), "420", "330"});
         },
         {IWindow::kPositionChanging, IWindow::kSized, IWindow::kRestoredSize},
         [&] { return window_->getWidth() == 420 && window_->getHeight() == 330; }},
        {"the pointer moves over it",
         [&] {
             xdotool({"mousemove", std::to_string(inside(50, 60).x), std::to_string(inside(50, 60).y)});
         },
         {IWindow::kMouseMoved},
         nullptr},
        {"a left click", [&] { clickAt(inside(120, 80)); }, {IWindow::kLeftDown, IWindow::kLeftUp}, nullptr},
        {"a right click",
         [&] { clickAt(inside(200, 150), "3"); },
         {IWindow::kRightDown, IWindow::kRightUp},
         nullptr},
        {"a key",
         [&] {
             xdotool({"key", "x"});
         },
         {IWindow::kKeyDown},
         [&] { return window_->getLastKey() == 'X'; }},
        // The client area of the toolkit's windows takes no double clicks (its class does not
        // ask for them); the frame does, and with easy drag every free point is frame.
        {"a double click on the frame",
         [&] {
             window_->setEasyDrag(true);
             window_->setPassDoubleClicks(false); // it stays as it is for the cases after it
             xdotool({"mousemove", std::to_string(inside(60, 200).x), std::to_string(inside(60, 200).y),
                      "click", "--repeat", "2", "--delay", "60", "1"});
         },
         {IWindow::kDoubleClick},
         [&] {
             settle();
             window_->setEasyDrag(false);
             return !window_->isMaximized();
         }},
        {"the user clicks another program's window",
         [&] {
             clickAt(plat::Point{900, 170});
         },
         {IWindow::kDeactivated},
         [&] { return !window_->isActive(); }},
        {"the user clicks the window again",
         [&] { clickAt(inside(150, 150)); },
         {IWindow::kActivated},
         [&] { return window_->isActive(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> before;
        for (int32_t e : c.events)
            before.push_back(count(e));
        c.cause();
        for (size_t i = 0; i < c.events.size(); ++i)
            EXPECT_TRUE(eventually([&] { return count(c.events[i]) > before[i]; }, 5000))
                << "event " << c.events[i] << " was not raised";
        if (c.also) {
            EXPECT_TRUE(eventually(c.also, 5000));
        }
    }
}

// A double click on a free point of an easy-drag window is one on its caption: it maximises
// the window, unless double clicks are not passed on. Event 16 comes either way.
TEST_F(X11WindowEvents, PassDoubleClicksDecidesWhetherADoubleClickMaximises) {
    window_->setEasyDrag(true);
    for (bool pass : {false, true}) {
        SCOPED_TRACE(pass ? "passed on" : "kept");
        window_->setPassDoubleClicks(pass);
        const int before = count(IWindow::kDoubleClick);
        const plat::Point p = inside(200, 150);
        xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "--repeat", "2", "--delay",
                 "60", "1"});
        ASSERT_TRUE(eventually([&] { return count(IWindow::kDoubleClick) > before; }));
        settle();
        if (pass) {
            EXPECT_TRUE(eventually([&] { return window_->isMaximized(); }));
            EXPECT_TRUE(eventually(
                [&] { return prop("_NET_WM_STATE").find("MAXIMIZED_VERT") != std::string::npos; }));
        } else {
            EXPECT_FALSE(window_->isMaximized());
        }
    }
}

// The close command of the window manager (a pager asked it) sends a window set to close to
// the tray there instead; a real close later takes the icon away.
TEST_F(X11WindowEvents, ThePagersCloseSendsTheWindowToTheTrayWhenSoSet) {
    ASSERT_TRUE(startTrayHost());
    window_->setCloseToTray(true);
    pagerClose();
    EXPECT_TRUE(eventually([&] { return window_->isInTray(); }));
    EXPECT_TRUE(eventually([&] { return !viewable(xid()); }));
    EXPECT_FALSE(window_->isClosed());
    EXPECT_EQ(count(IWindow::kClosing), 0) << "not a close";
    EXPECT_TRUE(eventually([&] { return trayIcon() != 0; }, 10000));
    window_->restore();
    ASSERT_TRUE(eventually([&] { return viewable(xid()); }));
    window_->setCloseToTray(false);
    pagerClose();
    EXPECT_TRUE(eventually([&] { return window_->isClosed(); }));
    EXPECT_EQ(count(IWindow::kClosing), 1);
    EXPECT_TRUE(eventually([&] { return trayIcon() == 0; }));
}

// A pinned icon is there while the window is shown and stays when the window comes back from
// the tray; closing the window takes it away.
TEST_F(X11WindowEvents, APinnedTrayIconStaysUntilTheWindowCloses) {
    ASSERT_TRUE(startTrayHost());
    window_->setPinTrayIcon(true);
    EXPECT_TRUE(eventually([&] { return trayIcon() != 0; }, 10000)) << "docked while the window is shown";
    window_->iconizeToTray();
    ASSERT_TRUE(window_->isInTray());
    ::Window icon = 0;
    ASSERT_TRUE(eventually([&] { return (icon = trayIcon()) != 0; }));
    clickAt(onIcon(icon));
    ASSERT_TRUE(eventually([&] { return !window_->isInTray() && viewable(xid()); }));
    EXPECT_EQ(count(IWindow::kTrayLeftClick), 1);
    settle();
    EXPECT_NE(trayIcon(), 0u) << "a pinned icon stays";
    window_->close();
    EXPECT_TRUE(eventually([&] { return window_->isClosed(); }));
    EXPECT_TRUE(eventually([&] { return trayIcon() == 0; }));
}

// A click on the tray icon while the window is active sends it to the tray; the next one
// brings it back.
TEST_F(X11WindowEvents, ATrayClickWhileTheWindowIsActiveSendsItToTheTray) {
    ASSERT_TRUE(startTrayHost());
    window_->setTrayIcon(true);
    ::Window icon = 0;
    ASSERT_TRUE(eventually([&] { return (icon = trayIcon()) != 0; }, 10000));
    clickAt(inside());
    ASSERT_TRUE(eventually([&] { return window_->isActive() && active() == xid(); }));
    clickAt(onIcon(icon));
    EXPECT_TRUE(eventually([&] { return window_->isInTray(); }));
    EXPECT_TRUE(eventually([&] { return !viewable(xid()); }));
    ASSERT_TRUE(eventually([&] { return (icon = trayIcon()) != 0; }));
    // Two left clicks this close in time would be a double click on the icon: a right click
    // (no tray menu is set) between them keeps the next one a click of its own.
    clickAt(onIcon(icon), "3");
    ASSERT_TRUE(eventually([&] { return count(IWindow::kTrayRightClick) == 1; }));
    clickAt(onIcon(icon));
    EXPECT_TRUE(eventually([&] { return !window_->isInTray() && viewable(xid()); }));
    EXPECT_EQ(count(IWindow::kTrayLeftClick), 2);
}

// The frame's parts as the window manager has them.
TEST_F(X11WindowEvents, FramePartsReachTheWindowManager) {
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        const char* property;
        const char* present; // in the property while the part is on (or, with `inverted`, off)
        bool inverted;
    };
    // Without the system menu the frame's hints offer neither close (0x20) nor the menu
    // (decoration 0x10). (openbox keeps its close button whatever the hints say.)
    auto motif = [&](int field) {
        std::string out = prop("_MOTIF_WM_HINTS");
        size_t at = out.find(" = ");
        if (at == std::string::npos) return -1L;
        const char* p = out.c_str() + at + 3;
        char* end = nullptr;
        long value = -1;
        for (int i = 0; i <= field; ++i, p = end + 1)
            value = std::strtol(p, &end, 0);
        return value;
    };
    for (bool on : {false, true}) {
        window_->setSystemMenu(on);
        EXPECT_TRUE(eventually([&] {
            return ((motif(1) & 0x20) != 0) == on && ((motif(2) & 0x10) != 0) == on;
        })) << (on ? "on: " : "off: ")
            << prop("_MOTIF_WM_HINTS");
    }
    const Case cases[] = {
        {"tool window: the utility kind", [&](bool on) { window_->setToolWindow(on); }, "_NET_WM_WINDOW_TYPE",
         "_NET_WM_WINDOW_TYPE_UTILITY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool on : {false, true}) {
            c.set(on);
            const bool want = on != c.inverted;
            EXPECT_TRUE(eventually([&] {
                return (prop(c.property).find(c.present) != std::string::npos) == want;
            })) << (on ? "on: " : "off: ")
                << prop(c.property);
        }
    }
    // Without the caption the window manager draws no frame around it.
    auto extents = [&] { return prop("_NET_FRAME_EXTENTS"); };
    ASSERT_TRUE(eventually([&] { return extents().find("= 0, 0, 0, 0") == std::string::npos; })) << extents();
    window_->setCaption(false);
    EXPECT_TRUE(eventually([&] { return extents().find("= 0, 0, 0, 0") != std::string::npos; })) << extents();
    window_->setCaption(true);
    EXPECT_TRUE(eventually([&] { return extents().find("= 0, 0, 0, 0") == std::string::npos; })) << extents();
    // A tool window without the application-window style has no task-bar button.
    window_->setToolWindow(true);
    window_->setAppWindowStyle(false);
    EXPECT_TRUE(eventually([&] { return prop("_NET_WM_STATE").find("SKIP_TASKBAR") != std::string::npos; }))
        << prop("_NET_WM_STATE");
    EXPECT_TRUE(eventually([&] { return viewable(xid()); })) << "shown again";
    window_->setAppWindowStyle(true);
    EXPECT_TRUE(eventually([&] { return prop("_NET_WM_STATE").find("SKIP_TASKBAR") == std::string::npos; }))
        << prop("_NET_WM_STATE");
}

// Point capture: the pointer, a cross, belongs to the window wherever it is; a click over
// another program's window picks that point (and does not reach that program).
TEST_F(X11WindowEvents, PointCapturePicksAPointOverAnotherProgramsWindow) {
    showOtherWindow();
    clickAt(inside());
    ASSERT_TRUE(eventually([&] { return active() == xid(); }));
    settle();
    const int clicksBefore = count(IWindow::kLeftDown);
    window_->startPointCapture();
    ASSERT_TRUE(window_->isPointCapture());
    clickAt(plat::Point{950, 200});
    ASSERT_TRUE(eventually([&] { return count(IWindow::kCaptureEnded) == 1; }));
    EXPECT_FALSE(window_->isPointCapture());
    EXPECT_EQ(window_->getCapturedX(), 950);
    EXPECT_EQ(window_->getCapturedY(), 200);
    EXPECT_EQ(count(IWindow::kLeftDown), clicksBefore);
    // The window manager never saw the click, so the other window was not activated by it.
    settle();
    EXPECT_EQ(active(), xid());
    // The pointer is free again: the next click reaches the window manager, which takes the
    // keyboard from the window.
    clickAt(plat::Point{960, 210});
    EXPECT_TRUE(eventually([&] { return active() != xid(); })) << active();
    EXPECT_EQ(count(IWindow::kCaptureEnded), 1);
}

// The picture of the window at the corner is the window with its frame, as the screen shows it.
TEST_F(X11WindowEvents, PictureOfWindowBelowShowsTheFramedWindow) {
    window_->setBackgroundColor(0, 160, 0, true);
    ASSERT_TRUE(eventually([&] { return kn::test::painted(window_->handle()); }));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kn_below_" + std::to_string(getpid()) + ".png")).string();
    const std::u16string wide(path.begin(), path.end());
    // What the picture shows: green in the middle, once the server shows what was painted.
    auto greenInTheMiddle = [&] {
        if (!window_->pictureOfWindowBelow(wide.c_str())) return false;
        cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
        bool ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
        if (ok) {
            const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
            const int stride = cairo_image_surface_get_stride(img);
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(img) +
                                                                size_t(h / 2) * size_t(stride));
            // The frame is around the window: the picture is larger than the window.
            ok = w > window_->getWidth() && h > window_->getHeight() && (row[w / 2] & 0xFFFFFF) == 0x00A000;
        }
        cairo_surface_destroy(img);
        return ok;
    };
    EXPECT_TRUE(eventually(greenInTheMiddle));
    std::filesystem::remove(path);
}

} // namespace
