// The toolkit's top-level window on a real X server, driven the way a user does: the test
// program starts its own Xvfb (and openbox where a window manager is wanted), drags and
// clicks with xdotool and reads positions and hints back with xwininfo and xprop.
#include <gtest/gtest.h>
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
#include "gui/win/Window.h"
#include "platform/controls/Controls.h"
#include "platform/display/X11Display.h"
#include "platform/window/Find.h"
#include "platform/window/Window.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xlib.h>

#include "tests/support/WindowManager.h"

using TkWindow = s::gui::win::Window;

namespace {

using kn::test::eventually;
using kn::test::hexId;
using kn::test::run;
using kn::test::spawn;
using kn::test::stopChild;

kn::test::XServerEnvironment* const server = kn::test::XServerEnvironment::add("1280x1024x24");

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool viewable = false;
};

int field(const std::string& text, const char* name) {
    size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::string(name).size());
}

class X11Window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (withWindowManager()) startWindowManager();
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
        stopChild(wm_);
    }
    virtual bool withWindowManager() const { return true; }

    void startWindowManager() {
        bool managed = false;
        wm_ = kn::test::startWindowManager(server->name(), &managed);
        ASSERT_TRUE(managed) << "openbox did not start";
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
    // Presses the left button at (x, y), moves it by (dx, dy) and lets go, with pauses a
    // user would make.
    void drag(int x, int y, int dx, int dy) {
        run({"xdotool",
             "mousemove",
             std::to_string(x),
             std::to_string(y),
             "sleep",
             "0.2",
             "mousedown",
             "1",
             "sleep",
             "0.2",
             "mousemove",
             std::to_string(x + dx / 2),
             std::to_string(y + dy / 2),
             "sleep",
             "0.2",
             "mousemove",
             std::to_string(x + dx),
             std::to_string(y + dy),
             "sleep",
             "0.3",
             "mouseup",
             "1",
             "sleep",
             "0.2"});
    }

  public:
    TkWindow* window() const { return window_; }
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

class X11WindowAlone : public X11Window {
  protected:
    bool withWindowManager() const override { return false; }
};

// Each edge of the skinned frame, dragged 40 pixels outwards, grows the window on that side.
void resizeByEachEdge(X11Window* t, const std::function<Geometry()>& geometry,
                      const std::function<void(int, int, int, int)>& drag) {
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
        drag(px, py, c.dx, c.dy);
        Geometry after;
        EXPECT_TRUE(eventually([&] {
            after = geometry();
            return after.width == before.width + c.gw && after.height == before.height + c.gh;
        })) << c.edge
            << ": " << after.width << "x" << after.height << " from " << before.width << "x" << before.height
            << believed();
        EXPECT_EQ(after.x, before.x + c.gx) << c.edge;
        EXPECT_EQ(after.y, before.y + c.gy) << c.edge;
    }
}

TEST_F(X11Window, ASkinnedFrameIsResizedByEachEdgeAndMovedByEasyDrag) {
    // The window manager's decorations are off: the window is where it says it is.
    EXPECT_EQ(geometry().x, 200);
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    kn::test::screenshot(xid(), std::string(KN_SCREENSHOT_DIR) + "/window_skinned_x11.png");
    resizeByEachEdge(
        this, [&] { return geometry(); }, [&](int x, int y, int dx, int dy) { drag(x, y, dx, dy); });
    window_->setEasyDrag(true);
    Geometry before = geometry();
    drag(before.x + 150, before.y + 120, 60, 50);
    Geometry after;
    EXPECT_TRUE(eventually([&] {
        after = geometry();
        return after.x == before.x + 60 && after.y == before.y + 50;
    })) << after.x
        << "," << after.y;
    EXPECT_EQ(after.width, before.width);
    // The window knows where it went.
    EXPECT_TRUE(eventually([&] { return window_->getX() == after.x && window_->getY() == after.y; }));
}

TEST_F(X11WindowAlone, ASkinnedFrameIsResizedWithoutAWindowManager) {
    resizeByEachEdge(
        this, [&] { return geometry(); }, [&](int x, int y, int dx, int dy) { drag(x, y, dx, dy); });
}

struct Clicks : s::gui::events::IEventListener {
    std::atomic<int> count{0};
    void handleEvent(s::base::IObject*, int32_t) override { ++count; }
};

TEST_F(X11Window, EasyDragMovesFromAFreePointButNotFromAButton) {
    auto* button = s::thread::take<s::gui::win::Box>();
    button->setFixedWidth(100, false);
    button->setFixedHeight(60, false);
    button->setBackgroundWhite(false);
    Clicks clicks;
    button->addClickListener(&clicks); // takes its clicks: a button
    window_->setMargins(20);
    window_->add(button);
    window_->setEasyDrag(true);
    Geometry before = geometry();
    drag(before.x + 50, before.y + 40, 80, 0);
    EXPECT_TRUE(eventually([&] { return clicks.count.load() >= 1; }));
    EXPECT_EQ(geometry().x, before.x) << "a drag on a button is the button's";
    drag(before.x + 300, before.y + 200, 80, 0);
    EXPECT_TRUE(eventually([&] { return geometry().x == before.x + 80; })) << geometry().x;
}

TEST_F(X11Window, AMiddleClickClosesTheWindowWhenSoSet) {
    Geometry g = geometry();
    std::string x = std::to_string(g.x + 150), y = std::to_string(g.y + 150);
    run({"xdotool", "mousemove", x, y, "sleep", "0.1", "click", "2"});
    EXPECT_FALSE(eventually([&] { return window_->isClosed(); }, 500)) << "nothing by default";
    window_->setMiddleClickAction(u"Close");
    run({"xdotool", "mousemove", x, y, "sleep", "0.1", "click", "2"});
    EXPECT_TRUE(eventually([&] { return window_->isClosed(); }));
    EXPECT_TRUE(eventually([&] { return !geometry().viewable; }));
}

TEST_F(X11Window, KeepOnTopTogglesTheAboveState) {
    auto state = [&] { return run({"xprop", "-id", xid(), "_NET_WM_STATE"}); };
    EXPECT_EQ(state().find("_NET_WM_STATE_ABOVE"), std::string::npos);
    window_->setKeepOnTop(true);
    EXPECT_TRUE(eventually([&] { return state().find("_NET_WM_STATE_ABOVE") != std::string::npos; }))
        << state();
    window_->setKeepOnTop(false);
    EXPECT_TRUE(eventually([&] { return state().find("_NET_WM_STATE_ABOVE") == std::string::npos; }))
        << state();
}

TEST_F(X11Window, ASecondStartBringsTheMinimisedWindowBackAndActivatesIt) {
    auto active = [] {
        unsigned long id = std::strtoul(run({"xdotool", "getactivewindow"}).c_str(), nullptr, 10);
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%lx", id);
        return std::string(buf);
    };
    run({"xdotool", "windowminimize", xid()});
    ASSERT_TRUE(eventually([&] { return window_->isMinimized(); }));
    window_->onSecondInstance({});
    EXPECT_TRUE(eventually([&] { return !window_->isMinimized() && geometry().viewable; }));
    EXPECT_TRUE(eventually([&] { return active() == xid(); })) << active();
}

TEST_F(X11Window, TrayModeHidesTheWindowToTheTrayHostAndAClickBringsItBack) {
    window_->setTitle(u"Kinoptic tray window");
    // Without a tray host the window only minimises: it must stay reachable.
    window_->iconizeToTray();
    EXPECT_FALSE(window_->isInTray());
    EXPECT_TRUE(eventually([&] { return window_->isMinimized(); }))
        << (managed() ? "managed, " : "unmanaged, ")
        << run({"xprop", "-id", xid(), "WM_STATE", "_NET_WM_STATE"}) << "viewable " << geometry().viewable;
    window_->restore();
    ASSERT_TRUE(eventually([&] { return !window_->isMinimized() && geometry().viewable; }));

    pid_t tray = kn::test::spawnTrayHost();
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
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "1"});
    EXPECT_TRUE(eventually([&] { return !window_->isInTray(); }));
    EXPECT_TRUE(eventually([&] { return geometry().viewable; })) << "back from the tray";
    EXPECT_TRUE(eventually([&] { return !docked(); })) << "the icon was only for the tray";
    XCloseDisplay(dpy);
    stopChild(tray);
}

// A right click on the tray icon opens the tray menu above the pointer, also while the
// window is hidden in the tray; the item clicked arrives as the menu's command.
TEST_F(X11Window, ARightClickOnTheTrayIconOpensTheTrayMenu) {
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

    pid_t tray = kn::test::spawnTrayHost();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(trayHostReady(dpy));
    window_->iconizeToTray();
    ASSERT_TRUE(window_->isInTray());
    ::Window icon = 0;
    auto docked = [&] { return (icon = trayIcon(dpy, "^Kinoptic tray menu$")) != 0; };
    ASSERT_TRUE(eventually(docked, 10000));
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(dpy, icon, DefaultRootWindow(dpy), 4, 4, &x, &y, &child);
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "3"});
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
    usleep(200000);
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    kn::test::screenshot(
        "root", std::string(KN_SCREENSHOT_DIR) + "/tray_menu_x11.png",
        std::to_string(std::max(r.width(), 200) + 20) + "x" + std::to_string(r.height() + 60) + "+" +
            std::to_string(std::max(r.left - 10, 0)) + "+" + std::to_string(std::max(r.top - 10, 0)));
    run({"xdotool", "mousemove", std::to_string(r.left + 12), std::to_string(r.top + 8), "sleep", "0.1",
         "click", "1"});
    EXPECT_TRUE(eventually([&] { return chosen.id == 51; })) << chosen.id.load();
    EXPECT_TRUE(eventually([&] { return popup() == nullptr; }));
    XCloseDisplay(dpy);
    window_->release();
    window_ = nullptr;
    menu->release();
    stopChild(tray);
}

} // namespace
