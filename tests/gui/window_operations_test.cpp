// The top-level window's operations on the headless display: placement and the size rules,
// the frame's styles as the display is told them, the tray icon alone, blocked input, the
// keyboard focus and the Tab key, point capture over the whole screen, and the PNG picture of
// the window at its top-left corner.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "gui/events/IEventListener.h"
#include "gui/win/Box.h"
#include "gui/win/StatusBar.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/Painted.h"

using s::gui::IWindow;
using s::gui::win::Window;
namespace w = plat::window;

namespace {

struct Counter : s::gui::events::IEventListener {
    std::atomic<int> count{0};
    void handleEvent(s::base::IObject*, int32_t) override { ++count; }
};

bool eventually(const std::function<bool()>& done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class WindowOperations : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = plat::display::useHeadless();
        display_->setTrayAvailable(true);
        window_ = s::thread::take<Window>();
        ASSERT_NE(window_->handle(), nullptr);
        window_->setBounds(100, 120, 400, 300);
    }
    void TearDown() override {
        if (window_) window_->release();
    }
    // Everything the window's thread had to do before now is done.
    void roundTrip() { w::sendMessage(window_->handle(), plat::WM_NULL, 0, 0); }
    uint32_t style(int32_t index) const { return uint32_t(w::getWindowLong(window_->handle(), index)); }
    plat::display::SurfaceHints hints() const { return display_->hints(w::surfaceOf(window_->handle())); }

    plat::display::HeadlessDisplay* display_ = nullptr;
    Window* window_ = nullptr;
};

// A child that asks for a minimum size of its own.
s::gui::win::Box* childOfMinimum(int32_t width, int32_t height) {
    auto* box = s::thread::take<s::gui::win::Box>();
    box->setFixedWidth(width, false);
    box->setFixedHeight(height, false);
    return box;
}

TEST_F(WindowOperations, PlacementAndSizeFollowTheWindowsRules) {
    window_->add(childOfMinimum(150, 90));
    const plat::Rect work = display_->workArea();
    struct Case {
        const char* name;
        std::function<void(Window*)> run;
        int32_t x, y, width, height;
    };
    const Case cases[] = {
        {"setScreenX keeps y", [](Window* win) { win->setScreenX(40); }, 40, 120, 400, 300},
        {"setScreenY keeps x", [](Window* win) { win->setScreenY(60); }, 100, 60, 400, 300},
        {"shrinkHeightToMinimum keeps the width", [](Window* win) { win->shrinkHeightToMinimum(); }, 100, 120,
         400, 90},
        {"shrinkToMinimum", [](Window* win) { win->shrinkToMinimum(); }, 100, 120, 150, 90},
        {"shrinkToMinimum with explicit minimums",
         [](Window* win) {
             win->setMinWidth(210);
             win->setMinHeight(170);
             win->shrinkToMinimum();
         },
         100, 120, 210, 170},
        {"sizeToPreferred fills the work area", [](Window* win) { win->sizeToPreferred(); }, 100, 120,
         work.width(), work.height()},
        {"a fixed width is also the width", [](Window* win) { win->setFixedWidth(333); }, 100, 120, 333, 300},
        {"a fixed height is also the height", [](Window* win) { win->setFixedHeight(222); }, 100, 120, 400,
         222},
        {"a negative fixed size leaves the size", [](Window* win) { win->setFixedWidth(-1); }, 100, 120, 400,
         300},
        {"sizeToPreferred takes the fixed size",
         [](Window* win) {
             win->setFixedWidth(260);
             win->setFixedHeight(180);
             win->setSize(500, 500);
             win->sizeToPreferred();
         },
         100, 120, 260, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_->setFixedWidth(-1);
        window_->setFixedHeight(-1);
        window_->setMinWidth(-1);
        window_->setMinHeight(-1);
        window_->setBounds(100, 120, 400, 300);
        c.run(window_);
        roundTrip();
        plat::Rect r;
        ASSERT_TRUE(w::getWindowRect(window_->handle(), &r));
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.height(), c.height);
        EXPECT_EQ(window_->getWidth(), c.width);
        EXPECT_EQ(window_->getHeight(), c.height);
    }
}

// The frame is what the window takes beside its inner area: its margins, and below it the
// status bar; setting an inner size adds it.
TEST_F(WindowOperations, TheFrameIsTheOuterSizeLessTheInnerOne) {
    EXPECT_EQ(window_->getFrameWidth(), 0);
    EXPECT_EQ(window_->getFrameHeight(), 0);
    window_->setMargins(7);
    EXPECT_EQ(window_->getFrameWidth(), 14);
    EXPECT_EQ(window_->getFrameHeight(), 14);
    auto* bar = s::thread::take<s::gui::win::StatusBar>();
    window_->setStatusBar(bar);
    window_->show(true, false);
    ASSERT_TRUE(bar->isShown());
    const int32_t barHeight = bar->getPreferredHeight();
    ASSERT_GT(barHeight, 0);
    EXPECT_EQ(window_->getFrameHeight(), 14 + barHeight);
    window_->setInnerHeight(200);
    roundTrip();
    EXPECT_EQ(window_->getInnerHeight(), 200) << "the status bar is part of the frame";
    EXPECT_EQ(window_->getHeight(), 214 + barHeight);
    window_->setInnerWidth(300);
    roundTrip();
    EXPECT_EQ(window_->getInnerWidth(), 300);
    EXPECT_EQ(window_->getWidth(), 314);
}

// One flag for both sides: an edge dragged below the minimum stops there only while it is on.
TEST_F(WindowOperations, KeepMinSizeWithOneFlagRulesBothSides) {
    window_->setMinWidth(200);
    window_->setMinHeight(150);
    for (bool keep : {false, true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        window_->setKeepMinSize(keep);
        plat::Rect r{100, 120, 150, 140}; // 50 x 20, dragged by its bottom-right corner
        w::sendMessage(window_->handle(), plat::WM_SIZING, 8, reinterpret_cast<plat::LParam>(&r));
        EXPECT_EQ(r.width(), keep ? 200 : 50);
        EXPECT_EQ(r.height(), keep ? 150 : 20);
    }
}

TEST_F(WindowOperations, FrameStylesReachTheDisplay) {
    window_->show(true, false);
    struct Case {
        const char* name;
        std::function<void(Window*, bool)> set;
        int32_t index;
        uint32_t bit;
        std::function<bool(const plat::display::SurfaceHints&)> shown; // what the display is told
    };
    const Case cases[] = {
        {"system menu", [](Window* win, bool on) { win->setSystemMenu(on); }, plat::GWL_STYLE,
         plat::WS_SYSMENU, [](const plat::display::SurfaceHints& h) { return h.systemMenu; }},
        {"caption", [](Window* win, bool on) { win->setCaption(on); }, plat::GWL_STYLE, plat::WS_CAPTION,
         [](const plat::display::SurfaceHints& h) { return h.decorated; }},
        {"tool window", [](Window* win, bool on) { win->setToolWindow(on); }, plat::GWL_EXSTYLE,
         plat::WS_EX_TOOLWINDOW, [](const plat::display::SurfaceHints& h) { return h.utility; }},
        {"client edge", [](Window* win, bool on) { win->setClientEdge(on); }, plat::GWL_EXSTYLE,
         plat::WS_EX_CLIENTEDGE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool on : {false, true}) {
            c.set(window_, on);
            EXPECT_EQ((style(c.index) & c.bit) == c.bit, on) << (on ? "on" : "off");
            if (c.shown) {
                EXPECT_EQ(c.shown(hints()), on) << (on ? "on" : "off");
            }
        }
    }
    // A tool window has no task-bar button unless the application-window style asks for one;
    // the window stays shown across the change.
    window_->setToolWindow(true);
    EXPECT_TRUE(window_->isAppWindowStyle());
    EXPECT_TRUE(hints().taskbarButton);
    window_->setAppWindowStyle(false);
    EXPECT_FALSE(style(plat::GWL_EXSTYLE) & plat::WS_EX_APPWINDOW);
    EXPECT_FALSE(hints().taskbarButton);
    EXPECT_TRUE(w::isWindowVisible(window_->handle()));
    window_->setAppWindowStyle(true);
    EXPECT_TRUE(hints().taskbarButton);
    EXPECT_TRUE(w::isWindowVisible(window_->handle()));
}

TEST_F(WindowOperations, ShowNormalBringsTheWindowBackFromMinimisedAndMaximised) {
    window_->show(true, false);
    for (bool maximise : {false, true}) {
        if (maximise)
            window_->maximize();
        else
            window_->minimize();
        ASSERT_TRUE(maximise ? window_->isMaximized() : window_->isMinimized());
        window_->showNormal();
        EXPECT_FALSE(window_->isMinimized());
        EXPECT_FALSE(window_->isMaximized());
        EXPECT_TRUE(w::isWindowVisible(window_->handle()));
    }
}

// The tray icon on its own: shown and removed without tray mode, kept while pinned, and
// brought up to date with the window's title.
TEST_F(WindowOperations, TheTrayIconAloneIsShownRemovedAndUpdated) {
    window_->setTitle(u"First");
    window_->setTrayIcon(true);
    EXPECT_TRUE(window_->isTrayIconShown());
    ASSERT_EQ(display_->trayIcons().size(), 1u);
    EXPECT_EQ(display_->trayIcons()[0].icon.tip, u"First");
    // The caption changed behind the window's back (as another program may set it): the
    // update takes what the window has now.
    w::setWindowText(window_->handle(), u"Second");
    window_->getTitle();
    window_->updateTrayIcon();
    EXPECT_EQ(display_->trayIcons()[0].icon.tip, u"Second");
    window_->setPinTrayIcon(true);
    window_->setTrayIcon(false);
    EXPECT_TRUE(window_->isTrayIconShown()) << "a pinned icon stays";
    EXPECT_EQ(display_->trayIcons().size(), 1u);
    window_->setPinTrayIcon(false);
    window_->setTrayIcon(false);
    EXPECT_FALSE(window_->isTrayIconShown());
    EXPECT_TRUE(display_->trayIcons().empty());
    window_->updateTrayIcon(); // nothing to update
    EXPECT_TRUE(display_->trayIcons().empty());
}

// A click on the tray icon takes the keyboard from the window before the window hears of
// the click: a window deactivated at most 150 ms before still counts as active and goes to
// the tray; one deactivated longer ago is brought to the front instead.
TEST_F(WindowOperations, ATrayClickJustAfterTheWindowLostTheKeyboardSendsItToTheTray) {
    window_->show(true, true);
    window_->setTrayIcon(true);
    ASSERT_EQ(display_->trayIcons().size(), 1u);
    uint32_t key = display_->trayIcons()[0].key;
    window_->setActive(false);
    ASSERT_FALSE(window_->isActive());
    ASSERT_TRUE(display_->injectTrayInput(key, plat::WM_LBUTTONDOWN));
    EXPECT_TRUE(eventually([&] { return window_->isInTray(); })) << "deactivated just now";
    window_->restore();
    ASSERT_FALSE(window_->isInTray());
    window_->setTrayIcon(true); // the icon was only for the tray
    ASSERT_EQ(display_->trayIcons().size(), 1u);
    key = display_->trayIcons()[0].key;
    window_->setActive(true);
    window_->setActive(false);
    const uint64_t at = plat::thread::tickMs64();
    // Past the 150 ms the rule allows.
    ASSERT_TRUE(eventually([&] { return plat::thread::tickMs64() > at + 200; }));
    ASSERT_TRUE(display_->injectTrayInput(key, plat::WM_LBUTTONDOWN));
    EXPECT_TRUE(eventually([&] { return window_->isActive(); })) << "brought to the front";
    EXPECT_FALSE(window_->isInTray());
}

TEST_F(WindowOperations, BlockedInputKeepsTheUsersClicksAndKeysOut) {
    Counter leftDown, keys;
    window_->addListener(IWindow::kLeftDown, &leftDown);
    window_->addListener(IWindow::kKeyDown, &keys);
    window_->show(true, true);
    auto clickAndType = [&] {
        display_->injectClick(200, 200);
        display_->injectKey(plat::VK_SPACE, true);
        display_->injectKey(plat::VK_SPACE, false);
        roundTrip();
    };
    for (bool blocked : {false, true, false}) {
        SCOPED_TRACE(blocked ? "blocked" : "open");
        window_->setInputBlocked(blocked);
        EXPECT_EQ(window_->isInputBlocked(), blocked);
        int clicksBefore = leftDown.count, keysBefore = keys.count;
        clickAndType();
        if (blocked) {
            EXPECT_EQ(leftDown.count, clicksBefore);
            EXPECT_EQ(keys.count, keysBefore);
        } else {
            EXPECT_TRUE(eventually([&] { return leftDown.count > clicksBefore; }));
            EXPECT_TRUE(eventually([&] { return keys.count > keysBefore; }));
        }
    }
}

TEST_F(WindowOperations, SetFocusTakesTheKeyboardFromAChildAndSendTabIsAKeyDown) {
    auto* child = s::thread::take<s::gui::win::Box>();
    window_->add(child);
    window_->show(true, true);
    ASSERT_NE(child->handle(), nullptr);
    s::gui::win::Toolkit::runOnThreadOf(window_->handle(), [&] { w::setFocus(child->handle()); });
    ASSERT_EQ(w::getFocus(), child->handle());
    window_->setFocus();
    EXPECT_EQ(w::getFocus(), window_->handle());

    Counter keys;
    window_->addListener(IWindow::kKeyDown, &keys);
    window_->sendTab();
    EXPECT_EQ(keys.count, 1);
    EXPECT_EQ(window_->getLastKey(), int32_t(plat::VK_TAB));
}

// Point capture holds the pointer of the whole screen as a cross; a press anywhere, over no
// window of the program, ends it with the point stored (and is no click on the window).
TEST_F(WindowOperations, PointCaptureStoresThePointOfThePressAnywhereOnTheScreen) {
    Counter ended, leftDown;
    window_->addListener(IWindow::kCaptureEnded, &ended);
    window_->addListener(IWindow::kLeftDown, &leftDown);
    window_->show(true, false);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int32_t x = 900 + 50 * round, y = 700 - 30 * round;
        window_->startPointCapture();
        EXPECT_TRUE(window_->isPointCapture());
        EXPECT_EQ(display_->pointerGrab(), w::surfaceOf(window_->handle()));
        EXPECT_EQ(display_->cursor(), plat::display::CursorShape::Cross);
        EXPECT_EQ(w::getCapture(), window_->handle());
        display_->injectMouseMove(x, y);
        display_->injectButton(round == 0 ? 0 : 1, true);
        display_->injectButton(round == 0 ? 0 : 1, false);
        ASSERT_TRUE(eventually([&] { return ended.count == round + 1; }));
        EXPECT_FALSE(window_->isPointCapture());
        EXPECT_EQ(window_->getCapturedX(), x);
        EXPECT_EQ(window_->getCapturedY(), y);
        EXPECT_EQ(display_->pointerGrab(), 0u) << "the pointer is free again";
        EXPECT_EQ(w::getCapture(), nullptr);
    }
    EXPECT_EQ(leftDown.count, 0);
}

// Another window taking the capture ends the point capture where the pointer is then.
TEST_F(WindowOperations, PointCaptureEndsWhenAnotherWindowTakesTheCapture) {
    Counter ended;
    window_->addListener(IWindow::kCaptureEnded, &ended);
    window_->show(true, false);
    Window* other = s::thread::take<Window>();
    other->setBounds(600, 600, 200, 200);
    other->show(true, false);
    display_->injectMouseMove(321, 234);
    window_->startPointCapture();
    ASSERT_EQ(display_->pointerGrab(), w::surfaceOf(window_->handle()));
    s::gui::win::Toolkit::runOnThreadOf(other->handle(), [&] { w::setCapture(other->handle()); });
    EXPECT_TRUE(eventually([&] { return ended.count == 1; }));
    EXPECT_FALSE(window_->isPointCapture());
    EXPECT_EQ(window_->getCapturedX(), 321);
    EXPECT_EQ(window_->getCapturedY(), 234);
    EXPECT_EQ(display_->pointerGrab(), 0u);
    EXPECT_EQ(w::getCapture(), other->handle()) << "the new holder keeps it";
    s::gui::win::Toolkit::runOnThreadOf(other->handle(), [] { w::releaseCapture(); });
    other->release();
}

struct Png {
    int width = 0, height = 0;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; }
    std::vector<uint32_t> pixels;
};

Png readPng(const std::string& path) {
    Png png;
    cairo_surface_t* img = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
        png.width = cairo_image_surface_get_width(img);
        png.height = cairo_image_surface_get_height(img);
        int stride = cairo_image_surface_get_stride(img);
        const unsigned char* data = cairo_image_surface_get_data(img);
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                png.pixels.push_back(reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x]);
    }
    cairo_surface_destroy(img);
    return png;
}

// The picture shows the top-level window at this window's top-left corner as the screen has
// it: this window while it is on top, the one under it once it is hidden; clipped to the
// screen.
TEST_F(WindowOperations, PictureOfWindowBelowWritesThePngOfTheWindowAtTheCorner) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("kn_picture_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    Window* below = s::thread::take<Window>();
    below->setBounds(50, 60, 500, 400);
    below->setBackgroundColor(0, 0, 255, false);
    below->show(true, false);
    window_->setBackgroundColor(255, 0, 0, false);
    window_->show(true, true); // on top of the other
    ASSERT_TRUE(eventually([&] { return kn::test::painted(below->handle()); }));
    ASSERT_TRUE(eventually([&] { return kn::test::painted(window_->handle()); }));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int width, height;
        uint32_t colour; // 0x00RRGGBB
    };
    const Case cases[] = {
        {"the window itself on top", [] {}, 400, 300, 0xFF0000},
        {"clipped to the screen",
         [&] {
             window_->setLocation(1000, 900);
             eventually([&] { return kn::test::painted(window_->handle()); });
         },
         280, 124, 0xFF0000},
        {"the window below once this one is hidden",
         [&] {
             window_->setLocation(100, 120);
             window_->show(false, false);
         },
         500, 400, 0x0000FF},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        roundTrip();
        const std::string path = dir + "/picture" + std::to_string(n++) + ".png";
        std::u16string wide(path.begin(), path.end());
        ASSERT_TRUE(window_->pictureOfWindowBelow(wide.c_str()));
        Png png = readPng(path);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        if (png.width > 0) {
            EXPECT_EQ(png.at(png.width / 2, png.height / 2), c.colour);
        }
    }
    // Nothing at the corner but the desktop: no picture, no file.
    below->show(false, false);
    const std::string none = dir + "/none.png";
    std::u16string wide(none.begin(), none.end());
    EXPECT_FALSE(window_->pictureOfWindowBelow(wide.c_str()));
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_FALSE(window_->pictureOfWindowBelow(u"")) << "no path";
    below->release();
    std::filesystem::remove_all(dir);
}

} // namespace
