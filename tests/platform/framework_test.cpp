/*
 * Tests a window wrapper on the headless display. A registered class procedure answers one user
 * message, and the Probe subclass hooks messages before and after it, logging each step in a
 * shared journal so the tests can check the order of calls. A Worker runs its own interface
 * thread: it creates a Probe window in initInstance, consumes one thread message in
 * preTranslateMessage and deletes the window in exitInstance. Each test calls registerOnce before
 * creating any window.
 */
#include "platform/framework/InterfaceThread.h"
#include "platform/framework/Wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/display/HeadlessDisplay.h"

using namespace plat;
using namespace plat::framework;
using plat::window::Hwnd;

namespace {

// A function-local static that lives for the whole process, so each test that reads it clears it
// first.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// The class procedure every wrapped window keeps underneath the wrapper.
LResult classProc(Hwnd h, uint32_t m, WParam w, LParam l) {
    // Only WM_USER + 5 gets a class answer (40); every other message goes to the default
    // procedure.
    if (m == WM_USER + 5) {
        journal().push_back("class");
        return 40;
    }
    return window::defWindowProc(h, m, w, l);
}

// The headless display is chosen on every call, but the static initialiser registers the class
// only once per process, and its result is never checked.
void registerOnce() {
    display::useHeadless();
    static bool done = [] {
        window::WindowClass c;
        c.name = u"FrameworkTestClass";
        c.proc = &classProc;
        return window::registerClass(c);
    }();
    (void)done;
}

class Probe : public Wnd {
  public:
    bool sawCreate = false;
    bool gone = false;
    LResult lastAfter = -1;
    // Returning true claims the message with result, so WM_USER + 6 with w = 41 answers 42;
    // returning false for WM_USER + 5 lets the class procedure answer it.
    bool handleMessage(LResult& result, uint32_t m, WParam w, LParam) override {
        if (m == WM_CREATE) sawCreate = true;
        if (m == WM_USER + 6) {
            journal().push_back("hook");
            result = LResult(w) + 1;
            return true;
        }
        if (m == WM_USER + 5) journal().push_back("hook-declined");
        return false;
    }
    // Runs after the class procedure, so for WM_USER + 5 result holds that procedure's 40.
    void afterMessage(LResult& result, uint32_t m, WParam, LParam) override {
        if (m == WM_USER + 5) {
            journal().push_back("after");
            lastAfter = result;
        }
    }
    // Lets the tests see that the wrapper was notified after its window was destroyed.
    void postNcDestroy() override { gone = true; }
};

} // namespace

TEST(PlatformFramework, WrapperSeesCreationAndRunsHookThenDefaultThenAfter) {
    registerOnce();
    journal().clear();
    Probe p;
    ASSERT_TRUE(p.createEx(0, u"FrameworkTestClass", u"w", WS_POPUP, Rect{0, 0, 50, 50}, nullptr, 0));
    EXPECT_TRUE(p.sawCreate);
    EXPECT_EQ(Wnd::fromHandle(p.handle()), &p);
    EXPECT_EQ(p.sendMessage(WM_USER + 6, 41), 42);
    EXPECT_EQ(p.sendMessage(WM_USER + 5), 40);
    EXPECT_EQ(journal(), (std::vector<std::string>{"hook", "hook-declined", "class", "after"}));
    EXPECT_EQ(p.lastAfter, 40);
    Hwnd h = p.handle();
    EXPECT_TRUE(p.destroyWindow());
    EXPECT_TRUE(p.gone);
    EXPECT_EQ(p.handle(), nullptr);
    EXPECT_FALSE(window::isWindow(h));
}

TEST(PlatformFramework, DetachGivesTheWindowBackItsClassProcedure) {
    registerOnce();
    journal().clear();
    Probe p;
    ASSERT_TRUE(p.create(u"FrameworkTestClass", u"", WS_POPUP, Rect{0, 0, 10, 10}, nullptr, 0));
    // After detach the window runs on classProc alone, so only "class" is journaled below.
    Hwnd h = p.detach();
    EXPECT_EQ(window::getWindowProc(h), &classProc);
    EXPECT_EQ(Wnd::fromHandle(h), nullptr);
    EXPECT_EQ(window::sendMessage(h, WM_USER + 5, 0, 0), 40);
    EXPECT_EQ(journal(), (std::vector<std::string>{"class"}));
    Probe q;
    EXPECT_TRUE(q.attach(h));
    EXPECT_FALSE(p.attach(h)) << "one wrapper per window";
    EXPECT_TRUE(q.destroyWindow());
    EXPECT_FALSE(p.create(u"NoSuchClass", u"", WS_POPUP, Rect{0, 0, 10, 10}, nullptr, 0));
}

namespace {

class Worker : public InterfaceThread {
  public:
    // Atomic because the interface thread stores it while the test thread polls it.
    std::atomic<Hwnd> window{nullptr};
    Probe* probe = nullptr;
    std::atomic<int> threadMessages{0};
    bool initInstance() override {
        probe = new Probe;
        EXPECT_TRUE(probe->create(u"FrameworkTestClass", u"", WS_POPUP, Rect{0, 0, 10, 10}, nullptr, 0));
        window = probe->handle();
        return true;
    }
    bool preTranslateMessage(window::Msg& m) override {
        // Only thread messages, which have no window, with WM_APP + 1 are counted; returning true
        // consumes them before dispatch.
        if (!m.hwnd && m.message == WM_APP + 1) {
            ++threadMessages;
            return true;
        }
        return false;
    }
    int32_t exitInstance() override {
        delete probe; // destroys its window on this thread
        return 7;
    }
};

} // namespace

TEST(PlatformFramework, InterfaceThreadRunsItsLoopUntilStopped) {
    registerOnce();
    Worker w;
    ASSERT_TRUE(w.start());
    // Waits at most 10 seconds for initInstance to publish the window.
    uint64_t end = thread::tickMs64() + 10000;
    while (!w.window.load() && thread::tickMs64() < end)
        thread::sleepMs(1);
    Hwnd h = w.window.load();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(window::getWindowThreadId(h), w.threadId());
    // A send from here runs on the interface thread and blocks until it answered.
    EXPECT_EQ(window::sendMessage(h, WM_USER + 6, 9, 0), 10);
    EXPECT_TRUE(w.postThreadMessage(WM_APP + 1, 0, 0));
    EXPECT_TRUE(w.stop(5000));
    // One count after stop shows the message posted before stop was handled before the loop quit.
    EXPECT_EQ(w.threadMessages.load(), 1);
    EXPECT_EQ(w.exitCode(), 7);
    EXPECT_FALSE(w.isRunning());
    EXPECT_FALSE(window::isWindow(h));
}

TEST(PlatformFramework, SuspendedThreadStartsOnResumeAndStopsEvenIfNeverResumed) {
    registerOnce();
    Worker w;
    // Starting suspended means initInstance has not run yet, so isRunning is false.
    ASSERT_TRUE(w.start(true));
    EXPECT_FALSE(w.isRunning());
    EXPECT_TRUE(w.stop(5000)); // stop resumes it so that it can take the quit
    Worker v;
    ASSERT_TRUE(v.start(true));
    EXPECT_TRUE(v.resume());
    EXPECT_TRUE(v.stop(5000));
    EXPECT_EQ(v.exitCode(), 7);
}
