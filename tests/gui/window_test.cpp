// The top-level window on the headless display: its thread, requests and message boxes
// from other threads, closing, the skinned frame's hit test and sizing rules, tray mode,
// remembered bounds, a second instance's hand-over and stopping a stuck thread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "gui/IWindowSettings.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/events/IEventListener.h"
#include "gui/ILayoutManager.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/ResizeGrip.h"
#include "gui/win/StatusBar.h"
#include "gui/win/UIThread.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/shell/Shell.h"
#include "platform/shell/SingleInstance.h"
#include "platform/text/Text.h"
#include "platform/thread/Thread.h"
#include "xml/Node.h"
#include "tests/support/FakeWindowSettings.h"

using s::gui::IWindow;
using s::gui::win::Window;
namespace w = plat::window;

namespace {

// Forwards each event's code to onEvent; a listener whose callback is not yet set ignores events,
// so it can be added before the test fills it in.
struct Listener : s::gui::events::IEventListener {
    std::function<void(int32_t)> onEvent;
    void handleEvent(s::base::IObject*, int32_t code) override {
        if (onEvent) onEvent(code);
    }
};

// Waits at most `ms` for a condition another thread makes true.
bool eventually(const std::function<bool()>& done, int ms = 2000) {
    // The deadline is fixed once, before the first check, and the condition is polled every 5 ms;
    // a condition already true returns at once without sleeping, and false comes back only after
    // the deadline has passed with the condition still false.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

using FakeSettings = kn::test::FakeWindowSettings;

// Each test gets the headless display with a notification area and a new window on its own thread;
// TearDown releases the window only when the test has not already done so.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = plat::display::useHeadless();
        display_->setTrayAvailable(true);
        window_ = s::thread::take<Window>();
        ASSERT_NE(window_, nullptr);
        ASSERT_NE(window_->handle(), nullptr);
    }
    void TearDown() override {
        // The scripts set by the tests capture the test's locals by reference, so the script is
        // cleared before those locals are gone.
        plat::controls::setMessageBoxScript(nullptr);
        if (window_) window_->release();
    }
    // Stops the window's thread: nothing it did can overlap what the test does next.
    void closeWindow() {
        // Nulling the pointer keeps TearDown from releasing the same window a second time.
        window_->release();
        window_ = nullptr;
    }
    // A message sent from this (another) thread, handled on the window's thread.
    plat::LResult send(uint32_t message, plat::WParam wParam = 0, plat::LParam lParam = 0) {
        return w::sendMessage(window_->handle(), message, wParam, lParam);
    }

    plat::display::HeadlessDisplay* display_ = nullptr;
    Window* window_ = nullptr;
};

TEST_F(WindowTest, NativeWindowsLiveOnTheWindowsOwnThread) {
    // The native window's thread is compared both with the window's UI thread and with the test's
    // own thread, so a window made on the caller's thread fails.
    uint32_t windowThread = w::getWindowThreadId(window_->handle());
    EXPECT_EQ(windowThread, window_->uiThread()->threadId());
    EXPECT_NE(windowThread, plat::thread::currentThreadId());
    // The invisible helper: same thread, a tool window (no taskbar button), never shown.
    ASSERT_NE(window_->invisibleHandle(), nullptr);
    EXPECT_EQ(w::getWindowThreadId(window_->invisibleHandle()), windowThread);
    EXPECT_TRUE(w::getWindowLong(window_->invisibleHandle(), plat::GWL_EXSTYLE) & plat::WS_EX_TOOLWINDOW);
    EXPECT_FALSE(w::isWindowVisible(window_->invisibleHandle()));
    // The frame starts hidden and shows on request.
    EXPECT_FALSE(w::isWindowVisible(window_->handle()));
    window_->show(true, false);
    EXPECT_TRUE(w::isWindowVisible(window_->handle()));
    EXPECT_TRUE(window_->isShown());
}

TEST_F(WindowTest, ReleaseDestroysTheNativeWindowsAndEndsTheThread) {
    // Both handles are read before the release, since window_ must not be used afterwards.
    int32_t before = Window::liveCount();
    w::Hwnd frame = window_->handle(), helper = window_->invisibleHandle();
    window_->release();
    window_ = nullptr;
    EXPECT_FALSE(w::isWindow(frame));
    EXPECT_FALSE(w::isWindow(helper));
    EXPECT_EQ(Window::liveCount(), before - 1);
}

TEST_F(WindowTest, RequestsRunOnTheWindowThreadWithTheirValues) {
    Listener l;
    std::atomic<uint32_t> handledOn{0};
    std::atomic<int32_t> sum{0};
    // The four request values are folded into decimal digits: 1, 2, 3, 4 gives
    // ((1·10+2)·10+3)·10+4 = 1234, and the result set is 1235, which sendRequest must hand back.
    // An ASSERT inside the lambda leaves only the lambda.
    l.onEvent = [&](int32_t code) {
        ASSERT_EQ(code, IWindow::kRequest);
        handledOn = plat::thread::currentThreadId();
        int32_t s = 0;
        for (int32_t i = 0; i < 4; ++i)
            s = s * 10 + window_->getRequestValue(i);
        sum = s;
        window_->setRequestResult(s + 1);
    };
    window_->addListener(IWindow::kRequest, &l);
    EXPECT_EQ(window_->sendRequest(1, 2, 3, 4), 1235);
    EXPECT_EQ(handledOn.load(), window_->uiThread()->threadId());
    // A posted request keeps its values until the window's thread reads them.
    sum = 0;
    // postRequest returns once the request is queued; its values are checked only when the
    // window's thread has run the listener.
    ASSERT_TRUE(window_->postRequest(5, 6, 7, 8));
    EXPECT_TRUE(eventually([&] { return sum.load() == 5678; }));
    closeWindow(); // before the listener goes
}

TEST_F(WindowTest, ARequestAnsweredZeroIsToldFromNoWindow) {
    Listener l;
    std::atomic<int32_t> answer{0};
    l.onEvent = [&](int32_t) { window_->setRequestResult(answer.load()); };
    window_->addListener(IWindow::kRequest, &l);
    // Zero, a positive and a negative answer: each must come back from trySendRequest as a held
    // value, so an answer of 0 is told apart from an empty optional.
    for (int32_t given : {0, 7, -1}) {
        SCOPED_TRACE(given);
        answer = given;
        EXPECT_EQ(window_->sendRequest(1, 2, 3, 4), given);
        EXPECT_EQ(window_->trySendRequest(1, 2, 3, 4), std::optional<int32_t>(given));
    }
    closeWindow(); // before the listener goes
}

// A layout manager that notes the thread each pass runs on.
struct ThreadNotingLayout : s::gui::ILayoutManager {
    // Written on the window's thread and read on the test's thread, hence atomic.
    std::atomic<uint32_t> ranOn{0};
    std::atomic<int32_t> passes{0};
    void layoutContainer(s::gui::IContainer*) override {
        ranOn = plat::thread::currentThreadId();
        ++passes;
    }
    const char16_t* getClassName() const override { return u"ThreadNotingLayout"; }
    // The layout lives on the test's stack, so it makes no copies and its release does nothing.
    s::base::IObject* newInstance() override { return nullptr; }
    void release() override {}
    void reset() override {}
};

TEST_F(WindowTest, ALayoutAskedFromAnotherThreadRunsOnTheWindowsThread) {
    // The controls belong to the window's thread; a pass run there places them without a
    // round trip each. The caller still finds the pass done when the call returns.
    ThreadNotingLayout layout;
    window_->setLayoutManager(&layout);
    window_->add(s::thread::take<s::gui::win::Box>());
    // Any pass run while the manager was set and the child added is not counted; only the one
    // doLayout asks for is.
    layout.passes = 0;
    window_->doLayout();
    // Exactly one pass, and it has finished by the time doLayout returned to this thread.
    EXPECT_EQ(layout.passes.load(), 1);
    EXPECT_EQ(layout.ranOn.load(), window_->uiThread()->threadId());
    // Detached before the stack object goes out of scope.
    window_->setLayoutManager(nullptr);
}

TEST_F(WindowTest, MessageBoxesForOtherThreadsShowOnTheWindowThread) {
    struct Case {
        int32_t answer;
        bool expected;
    };
    // One run answers yes and one answers no; the yes/no call must turn the answer into true and
    // false.
    for (Case c : {Case{plat::IDYES, true}, Case{plat::IDNO, false}}) {
        std::vector<std::pair<std::u16string, uint32_t>> shown;
        // The script stands in for the dialog: it records the text and the thread each box is
        // shown on and answers every box with the case's answer.
        plat::controls::setMessageBoxScript([&](const plat::controls::MessageBoxShown& s) {
            shown.emplace_back(s.text, plat::thread::currentThreadId());
            return c.answer;
        });
        EXPECT_EQ(window_->askYesNoOnWindow(u"Replace the file?"), c.expected);
        window_->showInformationOnWindow(u"Done.");
        window_->showErrorOnWindow(u"No file.");
        // Three boxes, in the order they were asked for, so the error text is the third.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].first, u"Replace the file?");
        EXPECT_EQ(shown[2].first, u"No file.");
        for (auto& s : shown)
            EXPECT_EQ(s.second, window_->uiThread()->threadId());
    }
}

TEST_F(WindowTest, IconsGoToTheFrameAndTheInvisibleWindowAndOwnedOnesAreDestroyed) {
    // 256 pixels of one colour; three icons are made from the same pixels but are separate
    // handles.
    std::vector<uint32_t> pixels(16 * 16, 0xFF3366CCu);
    w::Hicon first = w::createIcon(16, 16, pixels.data());
    w::Hicon second = w::createIcon(16, 16, pixels.data());
    w::Hicon large = w::createIcon(16, 16, pixels.data());
    ASSERT_TRUE(first && second && large);
    // The small icon is given with true and the large one with false; the checks below show the
    // window destroys only the former kind.
    window_->setSmallIcon(first, true);
    window_->setLargeIcon(large, false);
    // The frame and the invisible helper must report the same small and big icons.
    for (w::Hwnd h : {window_->handle(), window_->invisibleHandle()}) {
        EXPECT_EQ(reinterpret_cast<w::Hicon>(w::sendMessage(h, plat::WM_GETICON, plat::ICON_SMALL, 0)),
                  first);
        EXPECT_EQ(reinterpret_cast<w::Hicon>(w::sendMessage(h, plat::WM_GETICON, plat::ICON_BIG, 0)), large);
    }
    // Replacing the owned small icon destroys the old one, so its size can no longer be read.
    window_->setSmallIcon(second, true);
    plat::Size size;
    EXPECT_FALSE(w::getIconSize(first, &size)) << "an owned icon goes when replaced";
    window_->release();
    window_ = nullptr;
    EXPECT_FALSE(w::getIconSize(second, &size)) << "and with the window";
    EXPECT_TRUE(w::getIconSize(large, &size)) << "an icon the window does not own stays";
    // The window never owned this one, so the test destroys it.
    w::destroyIcon(large);
}

TEST_F(WindowTest, TheStatusBarRunsAlongTheBottomAndItsGripResizesTheWindow) {
    // Outer size 400 × 300 at 50,50; the bar's height is taken from the bar itself, not assumed.
    window_->setBounds(50, 50, 400, 300);
    s::gui::win::Box* content = s::thread::take<s::gui::win::Box>();
    content->setFullSize();
    window_->add(content);
    s::gui::win::StatusBar* bar = s::gui::win::StatusBar::newStatusBar();
    ASSERT_NE(bar, nullptr);
    window_->setStatusBar(bar);
    window_->show(true, false);
    window_->doLayout();
    int32_t barHeight = bar->getPreferredHeight();
    ASSERT_GT(barHeight, 0);
    EXPECT_EQ(window_->getInnerHeight(), 300 - barHeight);
    EXPECT_EQ(bar->getY(), 300 - barHeight);
    EXPECT_EQ(bar->getWidth(), 400);
    EXPECT_EQ(content->getHeight(), 300 - barHeight) << "the children share what the bar leaves";

    // The grip in the bottom-right corner, dragged by 40 × 30.
    display_->injectMouseMove(50 + 400 - 5, 50 + 300 - 5);
    // The pointer starts 5 pixels inside the bottom-right corner, at 445,345 on the screen.
    display_->injectButton(0, true);
    ASSERT_TRUE(eventually([&] { return bar->getGrip()->isDragging(); }));
    // Moved to 485,375, i.e. 40 right and 30 down, so the window is expected to become 440 × 330.
    display_->injectMouseMove(50 + 440 - 5, 50 + 330 - 5);
    // The width already follows while the button is still held.
    EXPECT_TRUE(eventually([&] { return window_->getWidth() == 440; }));
    display_->injectButton(0, false);
    EXPECT_TRUE(eventually([&] { return window_->getWidth() == 440 && window_->getHeight() == 330; }))
        << window_->getWidth() << "x" << window_->getHeight();
    EXPECT_TRUE(eventually([&] { return bar->getY() == 330 - barHeight && bar->getWidth() == 440; }))
        << "the bar follows the new size";
    closeWindow();
}

TEST_F(WindowTest, KeepInScreenHoldsTheWindowInsideTheWorkArea) {
    w::MonitorInfo mi;
    // The work area of the monitor holding 0,0 (the primary one when none holds it) is the area
    // the window is kept inside.
    ASSERT_TRUE(w::getMonitorInfo(w::monitorFromPoint({0, 0}, plat::MONITOR_DEFAULTTOPRIMARY), &mi));
    window_->setBounds(100, 100, 400, 300);
    window_->show(true, false);
    window_->setKeepInScreen(true);
    struct Case {
        int32_t x, y, w, h, ex, ey;
    };
    // From x = -50 the window goes to the work area's left edge, from y = 2000 to its bottom less
    // 300; a window fully inside stays where it is put.
    const Case cases[] = {
        {-50, 2000, 400, 300, mi.work.left, mi.work.bottom - 300},
        {5000, -20, 400, 300, mi.work.right - 400, mi.work.top},
        {200, 150, 400, 300, 200, 150},
        // Growing past the right edge from where it is moves it left.
        {mi.work.right - 400, 150, 600, 300, mi.work.right - 600, 150},
    };
    for (const Case& c : cases) {
        window_->setBounds(c.x, c.y, c.w, c.h);
        plat::Rect r;
        w::getWindowRect(window_->handle(), &r);
        EXPECT_EQ(r.left, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.ey) << c.x << "," << c.y;
        EXPECT_EQ(r.width(), c.w);
        // The window's own idea of its position is the clamped one, not the one asked for.
        EXPECT_EQ(window_->getX(), c.ex) << "the window knows where it was put";
    }
    // With the option off, the same kind of off-screen position is taken as given.
    window_->setKeepInScreen(false);
    window_->setBounds(-50, 100, 400, 300);
    EXPECT_EQ(window_->getX(), -50);
}

TEST_F(WindowTest, AVetoedCloseKeepsTheWindowAndTheNextCloseAsksAgain) {
    Listener l;
    int asked = 0;
    // Only the first close is vetoed; the second goes through.
    l.onEvent = [&](int32_t) {
        if (++asked == 1) window_->vetoClose();
    };
    window_->addListener(IWindow::kClosing, &l);
    window_->show(true, false);
    window_->close();
    // The closing event has run by the time close returns, so the count is checked at once.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window_->isClosed());
    EXPECT_TRUE(w::isWindowVisible(window_->handle()));
    window_->close();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window_->isClosed());
    EXPECT_FALSE(w::isWindowVisible(window_->handle()));
    // Once closed, the wait returns true at once.
    EXPECT_TRUE(window_->waitUntilClosed(1000));
    closeWindow();
}

TEST_F(WindowTest, AClickOnAButtonGivenToCloseOnClosesTheWindow) {
    auto* other = s::thread::take<s::gui::win::Button>();
    auto* closer = s::thread::take<s::gui::win::Button>();
    window_->add(other);
    window_->add(closer);
    window_->closeOn(closer);
    window_->show(true, false);
    ASSERT_NE(closer->handle(), nullptr);
    // A click as the native button reports it, handled on the window's thread.
    w::sendMessage(other->handle(), plat::WM_APP + 4, 0, 0);
    // A click on a button not given to closeOn leaves the window open.
    EXPECT_FALSE(window_->isClosed());
    w::sendMessage(closer->handle(), plat::WM_APP + 4, 0, 0);
    EXPECT_TRUE(window_->waitUntilClosed(2000));
    closeWindow();
}

// The times a thread gave up the processor while it waited (each a wake-up); -1 unknown.
long voluntarySwitches(pid_t tid) {
    // The field's name with its colon is 24 characters long; what follows is the count, and stol
    // skips the whitespace before it. -1 when the thread's file cannot be read or has no such
    // line.
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Whether a thread of this process is asleep (blocked in the kernel, not running).
bool asleep(pid_t tid) {
    // The state letter stands two characters after the last ')' (a space, then the letter);
    // searching from the end steps over a name that holds ')' itself. An unreadable file gives an
    // empty line and so false.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t name = line.rfind(')'); // the thread's name may hold spaces and brackets
    return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'S';
}

// A thread waiting for the close sleeps until the window closes, without waking up to look
// in between; with a time limit it gives up after that time.
TEST_F(WindowTest, WaitingForTheCloseSleepsUntilTheWindowCloses) {
    window_->show(true, false);
    // The limited wait runs on a thread of its own, so that a wait that never gives up fails
    // the case instead of hanging it: the window is closed then to let the thread go.
    std::atomic<bool> gaveUp{false};
    // Written by the waiting thread before it sets gaveUp, and read only after the join.
    bool result = true;
    std::chrono::steady_clock::duration waited{};
    std::thread limited([&] {
        auto start = std::chrono::steady_clock::now();
        result = window_->waitUntilClosed(120);
        waited = std::chrono::steady_clock::now() - start;
        gaveUp = true;
    });
    // The 10 s limit bounds a wait that never returns; closing the window then frees the thread so
    // the join cannot hang.
    const bool returned = eventually([&] { return gaveUp.load(); }, 10000);
    if (!returned) window_->close();
    limited.join();
    ASSERT_TRUE(returned) << "a wait limited to 120 ms still waited after 10 s";
    EXPECT_FALSE(result);
    // A wait that came back before its 120 ms fails here.
    EXPECT_GE(waited, std::chrono::milliseconds(120));

    std::atomic<pid_t> waiter{0};
    std::atomic<bool> closed{false};
    std::thread t([&] {
        // The kernel's thread id is what the /proc paths need; std::thread's id does not give it.
        waiter = pid_t(::syscall(SYS_gettid));
        // With 0 this wait has no limit: it returns only when the window closes, while after the
        // close the same call returns true at once.
        closed = window_->waitUntilClosed(0);
    });
    ASSERT_TRUE(eventually([&] { return waiter.load() != 0; }));
    // Counting starts only once the thread is asleep, so the switches made while starting the wait
    // are not counted.
    ASSERT_TRUE(eventually([&] { return asleep(waiter); }, 10000));
    // Counted over half a second: a thread that sleeps until it is woken does not wake up in
    // it however slow the machine is; one that looks now and then does.
    long before = voluntarySwitches(waiter);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long after = voluntarySwitches(waiter);
    // -1 would mean the thread's status could not be read, which makes the comparison meaningless.
    ASSERT_GE(before, 0);
    // Up to two wake-ups are allowed in the half second.
    EXPECT_LE(after - before, 2) << "the waiting thread woke up while the window stayed open";
    EXPECT_FALSE(closed);
    // The close is what wakes the waiter; the join below waits for it to return.
    window_->close();
    t.join();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(window_->waitUntilClosed(0));
    EXPECT_TRUE(window_->waitUntilClosed(10));
    closeWindow();
}

// Traced on 200 × 100: x = 197 and y = 2 lie in the 5-pixel bands, while x = 194, x = 5 and y = 5
// are already inside. Corners reach 30 pixels along each edge, so 197,80 (20 from the bottom) and
// 180,97 (20 from the right) are bottom-right.
TEST(WindowFrame, HitCodesOfTheEdgeBandsAndCorners) {
    struct Case {
        int32_t x, y, code;
    };
    // A 200 × 100 window: 5-pixel bands, 30-pixel corner zones.
    const Case cases[] = {
        {197, 10, plat::HTTOPRIGHT}, {197, 50, plat::HTRIGHT},       {197, 80, plat::HTBOTTOMRIGHT},
        {100, 97, plat::HTBOTTOM},   {180, 97, plat::HTBOTTOMRIGHT}, {10, 97, plat::HTBOTTOMLEFT},
        {2, 50, plat::HTLEFT},       {2, 10, plat::HTTOPLEFT},       {2, 80, plat::HTBOTTOMLEFT},
        {100, 2, plat::HTTOP},       {10, 4, plat::HTTOPLEFT},       {190, 2, plat::HTTOPRIGHT},
        {100, 5, plat::HTCLIENT},    {5, 50, plat::HTCLIENT},        {194, 50, plat::HTCLIENT},
    };
    // frameHitCode is static, so no window is needed here.
    for (const Case& c : cases)
        EXPECT_EQ(Window::frameHitCode(c.x, c.y, 200, 100), c.code) << c.x << "," << c.y;
}

TEST_F(WindowTest, SkinnedFrameAnswersEdgesAndEasyDragAnswersCaption) {
    // The skinner outlives its use by the window and is released only after the window.
    s::gui::drawer::Skinner* skinner = s::gui::drawer::Skinner::newThinWindowSkinner();
    ASSERT_NE(skinner, nullptr);
    skinner->selectSkin(u"Khaki");
    window_->setBounds(100, 100, 300, 200);
    window_->setSkinner(skinner);
    ASSERT_NE(window_->getFrameDrawer(), nullptr);
    // The window manager's decorations are off: the frame is the window's own.
    EXPECT_NE(w::getWindowLong(window_->handle(), plat::GWL_STYLE) & plat::WS_CAPTION, plat::WS_CAPTION);
    auto at = [&](int32_t x, int32_t y) {
        // The hit test takes screen coordinates packed into the lParam: with the window at 100,100
        // and 300 wide, x = 397 is 3 pixels inside its right edge.
        return int32_t(send(plat::WM_NCHITTEST, 0, plat::makeLParam(x, y)));
    };
    EXPECT_EQ(at(100 + 297, 100 + 10), plat::HTTOPRIGHT);
    EXPECT_EQ(at(100 + 297, 100 + 100), plat::HTRIGHT);
    EXPECT_EQ(at(100 + 150, 100 + 100), plat::HTCLIENT);
    window_->setEasyDrag(true);
    // Easy drag turns the inner area into caption, so the window can be dragged from anywhere
    // inside.
    EXPECT_EQ(at(100 + 150, 100 + 100), plat::HTCAPTION);
    // A window that cannot be resized has no edges.
    window_->setResizable(false);
    // Not resizable, the right band is caption too, because easy drag is still on.
    EXPECT_EQ(at(100 + 297, 100 + 100), plat::HTCAPTION);
    window_->setResizable(true);

    // A picture of the skinned window with a child box.
    s::gui::win::Box* inner = s::thread::take<s::gui::win::Box>();
    inner->setBackgroundWhite(false);
    inner->setMargins(0);
    inner->setFixedWidth(200, false);
    inner->setFixedHeight(100, false);
    window_->setMargins(20);
    window_->add(inner);
    window_->show(true, false);
    window_->doLayout();
    window_->repaint();
    // Painting happens on the window's thread, so the white of the inner box is polled for.
    EXPECT_TRUE(eventually([&] { return display_->pixel(100 + 150, 100 + 60) == plat::rgb(255, 255, 255); }));
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    // The region runs from 80,80 to 420,320, i.e. 20 pixels around the 300 × 200 window on each
    // side.
    EXPECT_TRUE(display_->writePng(std::string(KN_SCREENSHOT_DIR) + "/window_skinned.png",
                                   plat::Rect{80, 80, 420, 320}));
    // Skinner and frame drawer are detached before the window and the skinner are released.
    window_->setSkinner(nullptr);
    window_->setFrameDrawer(nullptr, false);
    window_->release();
    window_ = nullptr;
    skinner->release();
}

TEST_F(WindowTest, SizingKeepsTheWindowInsideTheWorkAreaAndAboveItsMinimum) {
    window_->setBounds(100, 50, 400, 300);
    struct Case {
        plat::WParam edge;
        plat::Rect proposed, expected;
        int32_t minWidth;
    };
    w::MonitorInfo mi;
    ASSERT_TRUE(w::getMonitorInfo(w::monitorFromPoint({0, 0}, plat::MONITOR_DEFAULTTOPRIMARY), &mi));
    int32_t work = mi.work.height();
    // Traced left edge: the proposed 450..500 is 50 wide, under the minimum of 300, so left
    // becomes 500 - 300 = 200. Right edge: 100..150 becomes 100..400. A minimum of -1 sets none.
    const Case cases[] = {
        // Bottom edge dragged past the work area's height: as tall as the work area, top kept.
        {6, {100, 50, 500, 50 + work + 300}, {100, 50, 500, 50 + work}, -1},
        // Top edge: the bottom is kept instead.
        {3, {100, -400, 500, work}, {100, 0, 500, work}, -1},
        // Left edge dragged to the right past the minimum width: stops there, right kept.
        {1, {450, 50, 500, 350}, {200, 50, 500, 350}, 300},
        // Right edge: the left is kept.
        {2, {100, 50, 150, 350}, {100, 50, 400, 350}, 300},
    };
    for (const Case& c : cases) {
        window_->setMinWidth(c.minWidth);
        plat::Rect r = c.proposed;
        // The handler changes the proposed rectangle in place.
        send(plat::WM_SIZING, c.edge, reinterpret_cast<plat::LParam>(&r));
        EXPECT_EQ(r.left, c.expected.left) << c.edge;
        EXPECT_EQ(r.top, c.expected.top) << c.edge;
        EXPECT_EQ(r.right, c.expected.right) << c.edge;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.edge;
    }
}

TEST_F(WindowTest, TrayModeHidesToTheIconAndAClickBringsItBack) {
    window_->setTitle(u"Kinoptic");
    window_->show(true, false);
    window_->iconizeToTray();
    EXPECT_TRUE(window_->isInTray());
    EXPECT_FALSE(w::isWindowVisible(window_->handle()));
    // A copy of the icons at this moment, read again later to see them gone.
    auto icons = display_->trayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon.tip, u"Kinoptic");
    // The click is handed to the display by the icon's key, as the notification area would send
    // it.
    ASSERT_TRUE(display_->injectTrayInput(icons[0].key, plat::WM_LBUTTONDOWN));
    EXPECT_TRUE(eventually([&] { return !window_->isInTray(); }));
    EXPECT_TRUE(eventually([&] { return w::isWindowVisible(window_->handle()); }));
    EXPECT_TRUE(eventually([&] { return display_->trayIcons().empty(); }))
        << "the icon was only for the tray";
}

// Without a notification area, tray mode must not hide the window.
TEST_F(WindowTest, WithoutANotificationAreaTrayModeOnlyMinimises) {
    display_->setTrayAvailable(false);
    window_->show(true, false);
    window_->iconizeToTray();
    EXPECT_FALSE(window_->isInTray());
    EXPECT_FALSE(window_->isTrayIconShown());
    EXPECT_TRUE(window_->isMinimized());
    EXPECT_TRUE(window_->isShown()) << "a hidden window without an icon could never come back";
    display_->setTrayAvailable(true);
}

// Each case gets a new window, so a closed or trayed window from one case cannot affect the next.
TEST_F(WindowTest, MiddleClickRunsTheChosenAction) {
    struct Case {
        const char16_t* action;
        bool closed, inTray;
    };
    // The texts read as a stored one does: without regard to case, and nothing else.
    for (Case c : {Case{u"DoNothing", false, false}, Case{u"Iconize", false, true},
                   Case{u"Close", true, false}, Case{u"bogus", false, false}, Case{u"iconize", false, true},
                   Case{u"CLOSE", true, false}, Case{u"Close ", false, false}}) {
        Window* win = s::thread::take<Window>();
        win->setMiddleClickAction(c.action);
        win->show(true, false);
        // Sent and handled before sendMessage returns, so the state is checked at once.
        w::sendMessage(win->handle(), plat::WM_MBUTTONDOWN, 0, plat::makeLParam(10, 10));
        // The trace shows the action's first three characters; every action here has at least that
        // many.
        EXPECT_EQ(win->isClosed(), c.closed) << std::string(c.action, c.action + 3);
        EXPECT_EQ(win->isInTray(), c.inTray);
        win->release();
    }
}

TEST_F(WindowTest, StoredBoundsApplyOnlyWhenUsable) {
    struct Case {
        std::optional<int32_t> x, y, width, height;
        int32_t ex, ey, ew, eh; // -1: centred in the primary work area
    };
    // Unusable sizes fall back to 640 × 480 while the stored position is kept. A centred 400-wide
    // window on the 1280-wide work area is at x = 440. -2 checks only the size.
    const Case cases[] = {
        {100, 50, 400, 300, 100, 50, 400, 300},
        // Edited to sizes no window can have: the defaults.
        {100, 50, 100000, -5, 100, 50, 640, 480},
        {100, 50, 9, 2000, 100, 50, 640, 480},
        // Off every monitor: back on screen, centred.
        {5000, 5000, 400, 300, -1, -1, 400, 300},
        {-3000, 100, 400, 300, -1, -1, 400, 300},
        // No position stored: only the size.
        {std::nullopt, std::nullopt, 800, 600, -2, -2, 800, 600},
    };
    for (const Case& c : cases) {
        Window* win = s::thread::take<Window>();
        FakeSettings s;
        s.x = c.x;
        s.y = c.y;
        s.width = c.width;
        s.height = c.height;
        // The stored bounds are applied by the attach itself, as the checks right after it show.
        win->attachSettings(&s, false);
        EXPECT_EQ(win->getWidth(), c.ew);
        EXPECT_EQ(win->getHeight(), c.eh);
        if (c.ex == -1) {
            EXPECT_EQ(win->getX(), (1280 - c.ew) / 2);
            EXPECT_TRUE(win->isOnScreen());
        } else if (c.ex >= 0) {
            EXPECT_EQ(win->getX(), c.ex);
            EXPECT_EQ(win->getY(), c.ey);
        }
        plat::Rect r;
        w::getWindowRect(win->handle(), &r);
        EXPECT_EQ(r.width(), c.ew) << "the native window has the applied size";
        win->release();
    }
}

TEST_F(WindowTest, SettingsFollowTheWindowOptionsAndTheBoundsAreSavedOnHide) {
    FakeSettings s;
    s.x = 100;
    s.y = 60;
    s.width = 400;
    s.height = 300;
    s.keepOnTop = true;
    s.easyDrag = true;
    s.middle = u"Iconize";
    // The stored options are applied on attach: always on top reaches the native extended style as
    // well as the window.
    window_->attachSettings(&s, false);
    EXPECT_TRUE(window_->isKeepOnTop());
    EXPECT_TRUE(w::getWindowLong(window_->handle(), plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST);
    EXPECT_TRUE(window_->isEasyDrag());
    EXPECT_EQ(std::u16string(window_->getMiddleClickAction()), u"Iconize");
    // The change is written back to the settings object.
    window_->setKeepOnTop(false);
    EXPECT_FALSE(s.keepOnTop);
    EXPECT_FALSE(w::getWindowLong(window_->handle(), plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST);
    window_->show(true, false);
    window_->setBounds(150, 90, 420, 310);
    // Hiding the window is what writes the current bounds into the settings.
    window_->show(false, false);
    EXPECT_EQ(s.x, 150);
    EXPECT_EQ(s.y, 90);
    EXPECT_EQ(s.width, 420);
    EXPECT_EQ(s.height, 310);
}

TEST_F(WindowTest, EndOfSessionClosesTheWindowAndSavesTheSettings) {
    FakeSettings s;
    window_->attachSettings(&s, false);
    window_->show(true, false);
    // End of session with the application-close flag: the window must close and save its settings
    // exactly once.
    send(plat::WM_ENDSESSION, 1, plat::ENDSESSION_CLOSEAPP);
    EXPECT_TRUE(window_->isSessionEnding());
    EXPECT_TRUE(window_->isClosed());
    EXPECT_EQ(s.saves.load(), 1);
}

TEST_F(WindowTest, TerminationSignalsEndTheSession) {
    // raise delivers the signal to the whole process, so its effect on the window is polled for
    // rather than checked at once.
    for (int signal : {SIGTERM, SIGHUP}) {
        Window* win = s::thread::take<Window>();
        FakeSettings s;
        win->attachSettings(&s, false);
        win->show(true, false);
        ::raise(signal);
        EXPECT_TRUE(eventually([&] { return win->isClosed(); })) << signal;
        EXPECT_TRUE(win->isSessionEnding());
        EXPECT_TRUE(eventually([&] { return s.saves == 1; }));
        win->release();
    }
}

TEST_F(WindowTest, ASecondInstanceBringsTheWindowBackAndDropsItsPaths) {
    // The drop target in the window receives the paths handed over by the later instance.
    s::gui::win::Box* target = s::thread::take<s::gui::win::Box>();
    target->setAcceptFiles(true);
    Listener dropped;
    std::atomic<int> drops{0};
    dropped.onEvent = [&](int32_t) { ++drops; };
    target->addFileDropListener(&dropped);
    window_->add(target);
    window_->show(true, false);
    window_->minimize();
    ASSERT_TRUE(eventually([&] { return window_->isMinimized(); }));
    // Names are bytes as the command line gave them, not necessarily UTF-8.
    const std::string raw = "/media/clip\xff.mkv";
    // Through the single-instance channel, as a later start of the program does it.
    std::string program = ::testing::TempDir() + "window_test_program";
    // An empty file at the path the single-instance channel is started with.
    std::FILE* f = std::fopen(program.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    plat::shell::SingleInstance first, later;
    using Role = plat::shell::SingleInstance::Role;
    // The first start takes the First role and passes any paths it receives on to the window.
    ASSERT_EQ(first.start(
                  {}, [&](const std::vector<std::string>& paths) { window_->onSecondInstance(paths); }, 2000,
                  program),
              Role::First);
    // The later start has no callback of its own; it hands both paths to the first and reports
    // HandedOver.
    ASSERT_EQ(later.start({raw, "/media/b.mp4"}, nullptr, 2000, program), Role::HandedOver);
    // Both paths arrive in a single drop.
    ASSERT_TRUE(eventually([&] { return drops.load() == 1; }));
    EXPECT_TRUE(eventually([&] { return !window_->isMinimized(); }));
    ASSERT_EQ(target->getDroppedFiles()->count(), 2u);
    // The 0xFF byte can never appear in UTF-8, so the expected name is made by the same conversion
    // the window is meant to use, not written out by hand.
    EXPECT_EQ(std::u16string(target->getDroppedFiles()->at(0)->cStr()),
              plat::text::fileNameFromUtf8(raw.data(), raw.size()));
    closeWindow();
}

TEST_F(WindowTest, CaptionFollowsTheLanguage) {
    const char pack[] = "<lang><languages>"
                        "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                        "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                        "</languages><entries>"
                        "<entry id=\"500000\"><eng>Viewer</eng><deu>Betrachter</deu></entry>"
                        "<entry id=\"500010\"><eng>2.1</eng><deu>2.1</deu></entry>"
                        "</entries></lang>";
    s::lang::Localizer* l = s::thread::take<s::lang::Localizer>();
    s::xml::Node* doc = s::thread::take<s::xml::Node>();
    // sizeof counts the terminating NUL, which is not part of the XML.
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(pack), sizeof pack - 1);
    l->load(doc);
    // The document is released once the localizer has loaded it.
    doc->release();
    l->selectLanguage(u"English");
    FakeSettings s;
    s.localizer = l;
    Listener changed;
    std::atomic<int> events{0};
    changed.onEvent = [&](int32_t) { ++events; };
    window_->addListener(IWindow::kLanguageChanged, &changed);
    window_->attachSettings(&s, true);
    // The caption is the first entry's text, " v", then the second entry's text.
    EXPECT_EQ(w::windowText(window_->handle()), u"Viewer v2.1");
    l->selectLanguage(u"German");
    EXPECT_EQ(std::u16string(window_->getTitle()), u"Betrachter v2.1");
    // Switching the language raises exactly one language-change event.
    EXPECT_EQ(events.load(), 1);
    // The window goes before the localizer it was attached to.
    window_->release();
    window_ = nullptr;
    l->release();
}

TEST(WindowStop, AThreadStuckInAHandlerIsLeftToFinishWithoutBlockingTheCaller) {
    plat::display::useHeadless();
    // Release waits only 200 ms for the window's thread to stop; it is set to 5000 at the end of
    // the test.
    Window::setStopWaitMs(200);
    int32_t before = Window::liveCount();
    Window* win = s::thread::take<Window>();
    std::atomic<bool> entered{false}, finished{false}, letGo{false};
    Listener slow;
    slow.onEvent = [&](int32_t) {
        entered = true;
        // Stuck until the test lets it go (20 s at most: a failing case still ends).
        eventually([&] { return letGo.load(); }, 20000);
        finished = true;
    };
    win->addListener(IWindow::kRequest, &slow);
    ASSERT_TRUE(win->postRequest(1, 2, 3, 4));
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    // Released from a thread of its own: a release that waited for the handler would wait
    // until the handler's own limit.
    std::atomic<bool> released{false};
    // The release runs on a thread of its own, so a release that blocked on the stuck handler
    // fails the expectation below instead of hanging the test.
    std::thread caller([&] {
        win->release();
        released = true;
    });
    EXPECT_TRUE(eventually([&] { return released.load(); }, 10000)) << "the caller waits only the stop time";
    EXPECT_FALSE(finished.load());
    // The window still counts as live while its thread is stuck in the handler.
    EXPECT_EQ(Window::liveCount(), before + 1) << "the window lives while its thread runs";
    // Letting the handler go lets the thread end, after which the live count drops back.
    letGo = true;
    caller.join();
    EXPECT_TRUE(eventually([&] { return Window::liveCount() == before; }, 10000));
    EXPECT_TRUE(finished.load());
    Window::setStopWaitMs(5000);
}

} // namespace
