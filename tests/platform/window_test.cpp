/*
 * Exercises the window layer of the platform library against a headless test screen: creation and
 * destruction, geometry, posted and sent messages across threads, painting and clipping, input
 * routing, monitors, icons, hot keys and atoms. Each PlatformWindow test starts from the kit's
 * setup() and builds windows with its top() and child() helpers; windows passed through keep() are
 * destroyed in TearDown if they are still alive. Tests observe results through the message log
 * that watch() selects and seen() returns in order, through handle() overrides of window
 * procedures, and through pixels and hints read from screen(). Tests that start a second thread
 * make that thread own its windows and serve them with serveUntil until a flag tells it to stop.
 */
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/loader/Loader.h"
#include "tests/platform/WinTestKit.h"

using namespace plat;
using namespace plat::window;
using namespace wintest;

namespace {

// Fixture for the window tests: each test begins with the kit's setup() and ends by destroying
// whatever kept windows survive, so an assertion that fails midway does not leave windows behind
// for the next test.
class PlatformWindow : public ::testing::Test {
  protected:
    void SetUp() override { setup(); }
    // Windows the test already destroyed are skipped through isWindow(), so only live handles
    // reach destroyWindow; the final pumpPending() then handles whatever messages the destruction
    // queued before the next test starts.
    void TearDown() override {
        for (Hwnd h : made)
            if (isWindow(h)) destroyWindow(h);
        pumpPending();
    }
    // Records a top-level window for TearDown and returns the handle unchanged, so creation and
    // registration fit in one expression; children are usually not kept because destroying their
    // parent takes them along, as the first test checks.
    Hwnd keep(Hwnd h) {
        made.push_back(h);
        return h;
    }
    // Handles in creation order; some may already be stale when TearDown runs.
    std::vector<Hwnd> made;
};

// Serves the calling thread's windows until `stop` is set (for a window thread of a test).
void serveUntil(const std::atomic<bool>& stop) {
    // Polls instead of blocking in getMessage, so the loop sees `stop` within about a millisecond
    // even when no message ever arrives for this thread.
    while (!stop) {
        Msg m;
        // Each pass either removes and dispatches one message or sleeps 1 ms, so a busy queue is
        // drained without pauses and an idle one costs little.
        if (peekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            dispatchMessage(&m);
        else
            thread::sleepMs(1);
    }
}

// Filters a recorded log down to one window's message numbers, keeping their order, so a test can
// compare a sequence without the messages other windows received.
std::vector<uint32_t> messagesOf(const std::vector<Seen>& s, Hwnd h) {
    std::vector<uint32_t> out;
    for (auto& x : s)
        if (x.hwnd == h) out.push_back(x.message);
    return out;
}

} // namespace

// Destroying the top window must reach every descendant: WM_DESTROY goes parent first and depth
// first through the children in creation order (p, a, a1, b), and WM_NCDESTROY comes back in the
// exact reverse, so each window's last message follows those of all its descendants.
TEST_F(PlatformWindow, DestroyTakesChildrenInPlatformOrderAndHandlesGoStale) {
    Hwnd p = top(10, 10, 200, 200);
    Hwnd a = child(p, 0, 0, 50, 50);
    Hwnd a1 = child(a, 0, 0, 10, 10);
    Hwnd b = child(p, 60, 0, 50, 50);
    // Only the two destruction messages are logged, which keeps the expected sequence exact.
    watch({WM_DESTROY, WM_NCDESTROY});
    ASSERT_TRUE(destroyWindow(p));
    std::vector<std::pair<Hwnd, uint32_t>> order;
    for (auto& s : seen())
        order.emplace_back(s.hwnd, s.message);
    std::vector<std::pair<Hwnd, uint32_t>> want = {{p, WM_DESTROY},   {a, WM_DESTROY},   {a1, WM_DESTROY},
                                                   {b, WM_DESTROY},   {b, WM_NCDESTROY}, {a1, WM_NCDESTROY},
                                                   {a, WM_NCDESTROY}, {p, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    // All four handles are stale at once, children included, though only p was destroyed by name.
    for (Hwnd h : {p, a, a1, b})
        EXPECT_FALSE(isWindow(h));
    // A new window may reuse the slot; the old handle must not reach it.
    Hwnd again = keep(top(0, 0, 10, 10));
    EXPECT_TRUE(isWindow(again));
    // Each old handle must differ from the new window's and setWindowText through it must fail; an
    // old handle that matched a reused slot would otherwise rename the new window.
    for (Hwnd h : {p, a, a1, b}) {
        EXPECT_NE(h, again);
        EXPECT_FALSE(setWindowText(h, u"x"));
    }
}

// A procedure that answers -1 to WM_CREATE makes createWindowEx return null and leaves nothing
// behind: afterwards GW_CHILD of the parent is still null, so no half-made child stays in the
// parent's list.
TEST_F(PlatformWindow, CreationRefusedByTheProcedureGivesNoWindow) {
    Hwnd p = keep(top(0, 0, 100, 100));
    // A class whose WM_CREATE answers -1.
    WindowClass c;
    c.name = u"RefusingClass";
    c.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
        return m == WM_CREATE ? -1 : defWindowProc(h, m, w, l);
    };
    EXPECT_TRUE(registerClass(c));
    // The class was registered as "RefusingClass" and is looked up as "refusingclass", so this
    // call also needs class names to match without regard to case; it still gives null because of
    // the -1.
    EXPECT_EQ(createWindowEx(0, u"refusingclass", u"", WS_CHILD, 0, 0, 5, 5, p, 0, nullptr), nullptr);
    // An unregistered class name gives null as well.
    EXPECT_EQ(createWindowEx(0, u"NoSuchClass", u"", WS_CHILD, 0, 0, 5, 5, p, 0, nullptr), nullptr);
    EXPECT_EQ(getWindow(p, GW_CHILD), nullptr);
}

// setWindowPos with SWP_NOSIZE, SWP_NOMOVE or SWP_NOZORDER must leave the matching property
// untouched; the position it takes is relative to the parent's client area, while getWindowRect
// answers screen coordinates.
TEST_F(PlatformWindow, GeometryCallsChangeOnlyWhatTheyAreAskedFor) {
    Hwnd p = keep(top(100, 50, 300, 200));
    Hwnd a = child(p, 10, 20, 40, 30);
    Hwnd b = child(p, 60, 20, 40, 30);
    ASSERT_EQ(getWindow(p, GW_CHILD), b); // the last created is on top
    setWindowPos(a, nullptr, 15, 25, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Rect r;
    getWindowRect(a, &r);
    // Parent origin (100,50) plus the new position (15,25) gives (115,75); the unchanged 40x30
    // size puts the far corner at (155,105).
    EXPECT_EQ(r, (Rect{115, 75, 155, 105}));
    setWindowPos(a, nullptr, 0, 0, 70, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    getWindowRect(a, &r);
    // Only the size changed: 115 + 70 = 185 and 75 + 80 = 155, with the top-left corner still at
    // (115,75).
    EXPECT_EQ(r, (Rect{115, 75, 185, 155}));
    EXPECT_EQ(getWindow(p, GW_CHILD), b) << "z-order must not change";
    getClientRect(a, &r);
    EXPECT_EQ(r, (Rect{0, 0, 70, 80}));
    Point pt{5, 6};
    // Client (5,6) of a becomes screen (115+5, 75+6) = (120,81), so a's client origin coincides
    // with its window origin.
    clientToScreen(a, &pt);
    EXPECT_EQ(pt, (Point{120, 81}));
    // b sits at parent client (60,20), which is screen (160,70), so screen (120,81) is (-40,11) in
    // b's client space; negative coordinates are kept as they are.
    screenToClient(b, &pt);
    EXPECT_EQ(pt, (Point{120 - 160, 81 - 70}));
    // (120,81) lies in a only; (165,75) lies in both a (x 115..185) and b (x 160..200), and b wins
    // as the upper sibling; (390,240) is outside both children but inside p (100..400, 50..250).
    EXPECT_EQ(windowFromPoint(Point{120, 81}), a);
    EXPECT_EQ(windowFromPoint(Point{165, 75}), b); // b lies above a
    EXPECT_EQ(windowFromPoint(Point{390, 240}), p);
    enableWindow(b, false); // a disabled child leaves the point to what lies beneath
    EXPECT_EQ(windowFromPoint(Point{165, 75}), a);
    enableWindow(b, true);
    // HWND_TOP with SWP_NOMOVE and SWP_NOSIZE only reorders: a becomes the first child and now
    // takes the shared point (165,75).
    setWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(getWindow(p, GW_CHILD), a);
    EXPECT_EQ(windowFromPoint(Point{165, 75}), a);
}

// WM_WINDOWPOSCHANGED comes first and only the message for the property that changed follows it:
// WM_MOVE after a move, WM_SIZE after a resize, never both.
TEST_F(PlatformWindow, MoveAndSizeMessagesComeFromDefaultProcessing) {
    Hwnd p = keep(top(0, 0, 300, 200));
    Hwnd a = child(p, 0, 0, 10, 10);
    watch({WM_MOVE, WM_SIZE, WM_WINDOWPOSCHANGED});
    setWindowPos(a, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    auto s = seen();
    ASSERT_EQ(messagesOf(s, a), (std::vector<uint32_t>{WM_WINDOWPOSCHANGED, WM_MOVE}));
    // The WM_MOVE lParam packs the new position (5,6) relative to the parent's client area.
    EXPECT_EQ(xOfLParam(s[1].lParam), 5);
    EXPECT_EQ(yOfLParam(s[1].lParam), 6);
    // Empties the log so the resize is checked on its own.
    clearSeen();
    setWindowPos(a, nullptr, 0, 0, 33, 44, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s = seen();
    ASSERT_EQ(messagesOf(s, a), (std::vector<uint32_t>{WM_WINDOWPOSCHANGED, WM_SIZE}));
    // The WM_SIZE lParam is the new client size, packed exactly as makeLParam(33, 44) packs it.
    EXPECT_EQ(s[1].lParam, makeLParam(33, 44));
}

// top(..., false) creates p hidden, so a child with its own visible style still counts as
// invisible until every ancestor is shown; the return values checked here are previous states.
TEST_F(PlatformWindow, StateTextStylesAndUserData) {
    Hwnd p = keep(top(0, 0, 100, 100, false));
    Hwnd a = child(p, 0, 0, 10, 10, 77);
    EXPECT_FALSE(isWindowVisible(a)); // its parent is hidden
    // false: p was hidden before this call.
    EXPECT_FALSE(showWindow(p, SW_SHOW));
    EXPECT_TRUE(isWindowVisible(a));
    // true: a was visible before being hidden.
    EXPECT_TRUE(showWindow(a, SW_HIDE));
    EXPECT_FALSE(isWindowVisible(a));
    // enableWindow answers whether the window was disabled before; a was enabled, so false, and
    // the later re-enable answers true.
    EXPECT_FALSE(enableWindow(a, false));
    EXPECT_FALSE(isWindowEnabled(a));
    // Disabling is kept in the style word as WS_DISABLED, so GWL_STYLE shows it.
    EXPECT_TRUE(getWindowLong(a, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(enableWindow(a, true));
    EXPECT_TRUE(setWindowText(a, u"Καλημέρα"));
    EXPECT_EQ(windowText(a), u"Καλημέρα");
    // A 4-unit buffer holds three characters plus the terminator: the count returned is 3, without
    // the terminator, and the text is cut to "Καλ".
    char16_t small[4];
    EXPECT_EQ(getWindowText(a, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"Καλ");
    // The 77 given to child() as the identifier reads back through GWLP_ID.
    EXPECT_EQ(getWindowLong(a, GWLP_ID), 77);
    setWindowLong(a, GWLP_USERDATA, 1234);
    EXPECT_EQ(getWindowLong(a, GWLP_USERDATA), 1234);
    // The extended style reads back exactly as it was set.
    setWindowLong(a, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    EXPECT_EQ(getWindowLong(a, GWL_EXSTYLE), intptr_t(WS_EX_CONTROLPARENT));
    // Maximizing fills the screen's work area; restoring brings back the remembered 0,0,100,100
    // rectangle, not the maximized one.
    showWindow(p, SW_MAXIMIZE);
    EXPECT_TRUE(isZoomed(p));
    Rect r;
    getWindowRect(p, &r);
    EXPECT_EQ(r, screen()->workArea());
    showWindow(p, SW_RESTORE);
    getWindowRect(p, &r);
    EXPECT_EQ(r, (Rect{0, 0, 100, 100}));
    showWindow(p, SW_MINIMIZE);
    EXPECT_TRUE(isIconic(p));
}

// Fifty posts reach the window in posting order with their wParam intact, and the quit queued
// after them must not overtake any of them.
TEST_F(PlatformWindow, PostedMessagesKeepTheirOrderAndQuitComesAfterThem) {
    Hwnd p = keep(top(0, 0, 50, 50));
    // Drains the messages from creation first, so only the fifty posts stand ahead of the quit.
    pumpPending();
    watch({WM_USER});
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(postMessage(p, WM_USER, WParam(i), 0));
    postQuitMessage(3);
    EXPECT_FALSE(pumpPending()); // ends at the quit, which is posted again
    auto s = seen();
    ASSERT_EQ(s.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(s[size_t(i)].wParam, WParam(i));
    // getMessage answers false on WM_QUIT and still fills the Msg: message is WM_QUIT and wParam
    // carries the exit code 3 passed to postQuitMessage.
    Msg m;
    EXPECT_FALSE(getMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

// setTimer answers the identifier it was given; ticks come as WM_TIMER with that identifier in
// wParam while the queue is pumped, and killTimer succeeds only once.
TEST_F(PlatformWindow, TimersTickWhenTheQueueIsIdleAndStopWhenKilled) {
    Hwnd p = keep(top(0, 0, 50, 50));
    std::atomic<int> ticks{0};
    // The handler only counts ticks and answers false so normal processing still runs.
    handle(p, [&](Hwnd, uint32_t m, WParam w, LParam, LResult&) {
        if (m == WM_TIMER && w == 7) ++ticks;
        return false;
    });
    EXPECT_EQ(setTimer(p, 7, 15, nullptr), 7u);
    // Pumps until three ticks of the 15 ms timer have been counted, and fails the assertion if
    // they never come.
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(killTimer(p, 7));
    // The second kill finds no timer with identifier 7 and fails.
    EXPECT_FALSE(killTimer(p, 7));
    int now = ticks;
    // A posted message goes before a due timer; after the kill no tick comes.
    uint64_t end = thread::tickMs64() + 60;
    while (thread::tickMs64() < end)
        pumpPending();
    EXPECT_EQ(ticks, now);
}

// Each side's sends nest a send back to the other: while A waits on its send to B, B's handler
// sends WM_USER+2 to A, so a thread blocked in a send must take sends meant for it or both threads
// would wait forever. A good answer is 2*i + 1: twice the wParam plus the 1 that WM_USER+2
// answers.
TEST_F(PlatformWindow, SendsBetweenTwoThreadsInBothDirectionsDoNotDeadlock) {
    // Window A lives on this thread, window B on another. Each side sends to the other
    // many times at once, and every handler sends back to the sender while it runs.
    Hwnd a = keep(top(0, 0, 10, 10, false));
    std::atomic<Hwnd> b{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<int> okB{0};
    // B's thread creates its window, installs its handler, publishes the handle, then sends to A
    // 200 times before it serves; A is sending to B at the same time, so the two directions
    // overlap.
    std::thread t([&] {
        Hwnd mine = top(0, 0, 10, 10, false);
        handle(mine, [a](Hwnd, uint32_t m, WParam w, LParam, LResult& r) {
            if (m == WM_USER + 1) {
                // B answers A's send by sending to A, whose thread is itself blocked in a send to
                // B; this re-entrant case is what the test is about.
                r = LResult(w) * 2 + sendMessage(a, WM_USER + 2, w, 0);
                return true;
            }
            if (m == WM_USER + 2) {
                r = 1;
                return true;
            }
            return false;
        });
        // b is published only after the handler is installed, so A cannot send to B before B can
        // answer WM_USER+1.
        b = mine;
        for (int i = 0; i < 200; ++i)
            if (sendMessage(a, WM_USER + 1, WParam(i), 0) == LResult(i) * 2 + 1) ++okB;
        serveUntil(stop);
        destroyWindow(mine);
    });
    // A only sleeps here, so B's first send to A waits; A takes B's sends later while it sends or
    // pumps, after its own handler is in place.
    while (!b.load())
        thread::sleepMs(1);
    // Captured by value in the handler below, so the handler does not read the atomic on each
    // message.
    Hwnd bw = b.load();
    handle(a, [bw](Hwnd, uint32_t m, WParam w, LParam, LResult& r) {
        if (m == WM_USER + 1) {
            r = LResult(w) * 2 + sendMessage(bw, WM_USER + 2, w, 0);
            return true;
        }
        if (m == WM_USER + 2) {
            r = 1;
            return true;
        }
        return false;
    });
    // Counts A's sends that got the full 2*i + 1, which proves the nested send back to A was
    // answered too.
    int okA = 0;
    for (int i = 0; i < 200; ++i)
        if (sendMessage(bw, WM_USER + 1, WParam(i), 0) == LResult(i) * 2 + 1) ++okA;
    // Serve B until it is done with its own sends.
    ASSERT_TRUE(pumpUntil([&] { return okB.load() == 200; }));
    // B is told to stop only after its 200 sends are done; it then leaves serveUntil and destroys
    // its window on its own thread.
    stop = true;
    t.join();
    EXPECT_EQ(okA, 200);
    EXPECT_EQ(okB.load(), 200);
    // B's window was destroyed by its owner, so the handle is stale here.
    EXPECT_FALSE(isWindow(bw));
    EXPECT_EQ(sendMessage(bw, WM_USER + 1, 1, 0), 0); // stale: answered 0
}

TEST_F(PlatformWindow, PlacingAWindowOfAnotherThreadRunsOnThatThreadInOrder) {
    // A child of another thread's window is moved and sized from here: every message of the
    // move reaches it on its own thread, in the order of a move made there, and the call
    // reports the new place. Once that thread has ended, the call fails at once.
    std::atomic<Hwnd> kid{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> ownerThread{0};
    // The owner thread records its id before creating windows, so every placing message can be
    // checked against it.
    std::thread t([&] {
        ownerThread = thread::currentThreadId();
        Hwnd p = top(0, 0, 200, 100, false);
        Hwnd c = child(p, 0, 0, 10, 10);
        kid = c;
        serveUntil(stop);
        destroyWindow(p);
    });
    ASSERT_TRUE(pumpUntil([&] { return kid.load() != nullptr; }));
    Hwnd c = kid.load();
    std::vector<std::pair<uint32_t, uint32_t>> heard; // message, thread
    std::mutex heardLock;
    // The handler is installed from this thread but runs on the owner's thread; `heard` is guarded
    // by a mutex because it is written there and read here.
    handle(c, [&](Hwnd, uint32_t m, WParam, LParam, LResult&) {
        if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED || m == WM_MOVE || m == WM_SIZE) {
            std::lock_guard<std::mutex> hold(heardLock);
            heard.emplace_back(m, thread::currentThreadId());
        }
        return false;
    });
    // Called on a window of another thread, so WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE
    // and WM_SIZE must all run on the owner's thread; the log is read right after the call without
    // waiting, so they must all have run before it returns.
    EXPECT_TRUE(setWindowPos(c, nullptr, 7, 8, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE));
    Rect r;
    // The new 30x40 client size is visible as soon as setWindowPos returns.
    ASSERT_TRUE(getClientRect(c, &r));
    EXPECT_EQ(r, (Rect{0, 0, 30, 40}));
    {
        std::lock_guard<std::mutex> hold(heardLock);
        std::vector<uint32_t> order;
        // Each entry is checked against the owner's id; one logged with the caller's id would mean
        // the message ran on the wrong thread.
        for (auto& [m, tid] : heard) {
            order.push_back(m);
            EXPECT_EQ(tid, ownerThread.load()) << "message " << m << " ran on the caller's thread";
        }
        EXPECT_EQ(order, (std::vector<uint32_t>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    }
    stop = true;
    t.join();
    // The owner destroyed the parent and ended, so the child went with it and the call fails
    // instead of waiting for a thread that will never serve it.
    EXPECT_FALSE(setWindowPos(c, nullptr, 1, 1, 5, 5, SWP_NOZORDER | SWP_NOACTIVATE));
}

// A send with a bound: a window whose thread does not take the message in time leaves the
// caller with a failure, and the message withdrawn never arrives later; one that takes it
// answers, even when its answer takes longer than the bound.
TEST_F(PlatformWindow, ABoundedSendIsWithdrawnWhenNotTakenInTimeAndAnsweredOnceTaken) {
    // `serve` holds the owner busy without serving; `stop` then ends its loop; `heard` counts how
    // often the handler really ran.
    std::atomic<Hwnd> w{nullptr};
    std::atomic<bool> serve{false}, stop{false};
    std::atomic<int> heard{0};
    // The owner creates its window and stays busy, serving nothing, until `serve` is set, so the
    // first bounded send cannot be taken.
    std::thread t([&] {
        Hwnd mine = top(0, 0, 10, 10, false);
        handle(mine, [&](Hwnd, uint32_t m, WParam wp, LParam, LResult& r) {
            if (m != WM_USER + 5) return false;
            ++heard;
            if (wp == 2) thread::sleepMs(80); // a slow answer, past the caller's bound
            // Answers wParam + 40, so wParam 2 answers 42.
            r = LResult(wp) + 40;
            return true;
        });
        w = mine;
        // Busy (no message served) until told to serve.
        while (!serve.load())
            thread::sleepMs(1);
        serveUntil(stop);
        destroyWindow(mine);
    });
    while (!w.load())
        thread::sleepMs(1);
    LResult r = 7;
    // With a 30 ms bound and nobody serving, the send fails, and the result slot is set to 0 over
    // its earlier 7.
    EXPECT_FALSE(sendMessageTimeout(w, WM_USER + 5, 1, 0, 30, &r)) << "the busy thread never took it";
    EXPECT_EQ(r, 0);
    serve = true;
    // Serving has started, so this send is taken within the bound; the handler then sleeps 80 ms,
    // past the 30, yet the call succeeds because the message was taken in time.
    EXPECT_TRUE(sendMessageTimeout(w, WM_USER + 5, 2, 0, 30, &r));
    EXPECT_EQ(r, 42);
    // heard must be 1, not 2: the first send, withdrawn at its timeout, must not run the handler
    // once the thread starts serving.
    EXPECT_EQ(heard.load(), 1) << "the withdrawn message never arrived";
    stop = true;
    t.join();
    // After the owner destroyed its window and ended, a bounded send to the stale handle fails
    // too.
    EXPECT_FALSE(sendMessageTimeout(w, WM_USER + 5, 3, 0, 30, &r)) << "the window is gone";
}

// A posted message that owns its value: the receiver gets it when its window takes the
// message; otherwise the queue frees it, once, whether the window went first or its thread
// ended with the message still waiting.
std::atomic<int> discarded[4];
// The discard callback counts into discarded[l], so each case's lParam (0 to 3) picks its own
// counter; at the end only cases 1 and 2 may have been freed, each exactly once.
TEST_F(PlatformWindow, AMessageThatOwnsItsValueIsFreedOnceWhenNeverDelivered) {
    // The counters live at namespace scope because the discard lambda has no captures; they are
    // reset because the global outlives one run of the test.
    for (auto& d : discarded)
        d = 0;
    const PostedDiscard discard = [](LParam l) { ++discarded[l]; };
    watch({WM_USER + 7});
    // Delivered: the window has it, nothing is freed for it.
    Hwnd taken = keep(top(0, 0, 20, 20));
    // Delivered: lParam 0 reaches the procedure, and discarded[0] must stay 0.
    ASSERT_TRUE(postOwnedMessage(taken, WM_USER + 7, 0, 0, discard));
    pumpPending();
    // Its window is destroyed before the message comes up.
    Hwnd gone = top(0, 0, 20, 20);
    // Posted, then the window is destroyed before the pump: the value with lParam 1 must be freed
    // instead of delivered.
    ASSERT_TRUE(postOwnedMessage(gone, WM_USER + 7, 0, 1, discard));
    destroyWindow(gone);
    pumpPending();
    // The window's thread ends with the message still waiting.
    std::atomic<Hwnd> orphan{nullptr};
    std::atomic<bool> posted{false};
    // This thread creates a window and ends without pumping, so a message posted to it is still
    // waiting when the thread finishes.
    std::thread t([&] {
        orphan = top(0, 0, 10, 10, false);
        while (!posted)
            thread::sleepMs(1);
    });
    while (!orphan)
        thread::sleepMs(1);
    // Posted while the owner still runs; only then does `posted` let it end, so the message is
    // surely queued when the thread finishes.
    ASSERT_TRUE(postOwnedMessage(orphan, WM_USER + 7, 0, 2, discard));
    posted = true;
    t.join();
    // No such window: nothing is posted and the caller keeps the value.
    EXPECT_FALSE(postOwnedMessage(orphan, WM_USER + 7, 0, 3, discard));
    auto s = seen();
    // Only the delivered message appears in the log; the freed ones were never dispatched.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].hwnd, taken);
    EXPECT_EQ(s[0].lParam, 0);
    EXPECT_EQ(discarded[0], 0);
    EXPECT_EQ(discarded[1], 1);
    EXPECT_EQ(discarded[2], 1);
    EXPECT_EQ(discarded[3], 0);
}

// A window created on a thread that has since ended is gone with that thread, and a send to it
// returns 0 instead of blocking.
TEST_F(PlatformWindow, SendToAWindowOfAnEndedThreadDoesNotHang) {
    Hwnd orphan = nullptr;
    std::thread t([&] { orphan = top(0, 0, 10, 10, false); });
    t.join();
    EXPECT_FALSE(isWindow(orphan));
    EXPECT_EQ(sendMessage(orphan, WM_USER, 0, 0), 0);
}

// An answer of 0 and "no window took it" are told apart: by the send itself, and by a watch for
// callers behind a layer that passes on only the answer.
TEST_F(PlatformWindow, ASendTellsAnAnswerOfZeroFromNoWindow) {
    // Both reachable windows answer WM_USER with 0, the same value a failed send returns, so only
    // sendMessageAnswered's flag or a SendWatch tells the cases apart.
    auto answersZero = [](Hwnd, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_USER) return false;
        r = 0;
        return true;
    };
    Hwnd here = keep(top(0, 0, 10, 10, false));
    handle(here, answersZero);
    std::atomic<Hwnd> there{nullptr};
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        Hwnd mine = top(0, 0, 10, 10, false);
        handle(mine, answersZero);
        there = mine;
        serveUntil(stop);
        destroyWindow(mine);
    });
    ASSERT_TRUE(pumpUntil([&] { return there.load() != nullptr; }));
    Hwnd ended = nullptr;
    // Its creating thread is joined at once, so the handle is stale before the cases run.
    std::thread([&] { ended = top(0, 0, 10, 10, false); }).join();
    Hwnd destroyed = top(0, 0, 10, 10, false);
    destroyWindow(destroyed);

    struct Case {
        const char* what;
        Hwnd target;
        bool answered;
    };
    const Case cases[] = {
        {"a window of this thread answers 0", here, true},
        {"a window of another thread answers 0", there.load(), true},
        {"a destroyed window", destroyed, false},
        {"a window whose thread has ended", ended, false},
        {"no handle", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // result starts at 99, so the check that it becomes 0 also covers the failing cases: a
        // send that reaches no window still writes 0.
        LResult result = 99;
        EXPECT_EQ(sendMessageAnswered(c.target, WM_USER, 0, 0, &result), c.answered);
        EXPECT_EQ(result, 0);
        // The watch is made just before the plain sendMessage, which reports nothing but 0;
        // answered() then says whether that send reached a window procedure.
        SendWatch watch;
        EXPECT_FALSE(watch.answered()) << "no send yet";
        EXPECT_EQ(sendMessage(c.target, WM_USER, 0, 0), 0);
        EXPECT_EQ(watch.answered(), c.answered);
    }
    stop = true;
    owner.join();
}

// A SendWatch reports the send made directly in its scope, not sends made by the procedures that
// send runs: the relay answers while its own nested send to a dead window fails, and the watch
// still reports answered.
TEST_F(PlatformWindow, AWatchHearsOnlyTheSendsMadeInItsOwnScope) {
    // A window whose procedure sends on to a window that is gone before it answers itself.
    Hwnd gone = top(0, 0, 10, 10, false);
    destroyWindow(gone);
    Hwnd relay = keep(top(0, 0, 10, 10, false));
    handle(relay, [gone](Hwnd, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_USER) return false;
        r = sendMessage(gone, WM_USER, 0, 0);
        return true;
    });
    {
        SendWatch watch;
        EXPECT_EQ(sendMessage(relay, WM_USER, 0, 0), 0);
        EXPECT_TRUE(watch.answered()) << "the relay answered; its own send does not count";
    }
    // The same through another thread, whose procedure sends back here while this thread
    // waits: the call this thread serves in the meantime does not count either.
    Hwnd back = keep(top(0, 0, 10, 10, false));
    // `back` belongs to this thread; the other thread's procedure sends to it while this thread
    // waits in its own send, so that nested call is served here, inside the watch's scope.
    handle(back, [gone](Hwnd, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_USER + 1) return false;
        r = sendMessage(gone, WM_USER, 0, 0);
        return true;
    });
    std::atomic<Hwnd> there{nullptr};
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        Hwnd mine = top(0, 0, 10, 10, false);
        handle(mine, [back](Hwnd, uint32_t m, WParam, LParam, LResult& r) {
            if (m != WM_USER) return false;
            r = sendMessage(back, WM_USER + 1, 0, 0);
            return true;
        });
        there = mine;
        serveUntil(stop);
        destroyWindow(mine);
    });
    ASSERT_TRUE(pumpUntil([&] { return there.load() != nullptr; }));
    {
        SendWatch watch;
        // The chain: this thread sends to `there`; its owner sends WM_USER+1 back to `back`,
        // served on this thread, which sends to `gone` and fails; the watch still reports the
        // outer send as answered.
        EXPECT_EQ(sendMessage(there.load(), WM_USER, 0, 0), 0);
        EXPECT_TRUE(watch.answered());
    }
    stop = true;
    owner.join();

    // Watches nest: the innermost one hears the send; the outer one hears its own later.
    SendWatch outer;
    {
        SendWatch inner;
        EXPECT_EQ(sendMessage(relay, WM_USER, 0, 0), 0);
        // The inner watch takes the send made while it exists.
        EXPECT_TRUE(inner.answered());
    }
    // The outer watch heard nothing while the inner one was alive.
    EXPECT_FALSE(outer.answered());
    EXPECT_EQ(sendMessage(gone, WM_USER, 0, 0), 0);
    // With the inner watch gone, the outer one hears later sends: the failed send to `gone` leaves
    // it false and the answered send to the relay below makes it true.
    EXPECT_FALSE(outer.answered());
    EXPECT_EQ(sendMessage(relay, WM_USER, 0, 0), 0);
    EXPECT_TRUE(outer.answered());
}

// The log's first WM_PAINT must be the parent's, so the children paint over it: red where only p
// lies (5,5), blue where only low lies (20,20) and green at (50,50), where high, created later,
// overlaps low.
TEST_F(PlatformWindow, ParentsPaintBeforeChildrenAndASiblingBelowCannotDrawOverOneAbove) {
    Hwnd p = keep(top(0, 0, 120, 100));
    Hwnd low = child(p, 10, 10, 60, 60);
    Hwnd high = child(p, 40, 40, 60, 40);
    watch({WM_PAINT});
    handle(p, painter(rgb(255, 0, 0)));
    handle(low, painter(rgb(0, 0, 255)));
    handle(high, painter(rgb(0, 255, 0)));
    pumpPending();
    auto s = seen();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0].hwnd, p);
    auto hd = screen();
    EXPECT_EQ(hd->pixel(5, 5), rgb(255, 0, 0));
    EXPECT_EQ(hd->pixel(20, 20), rgb(0, 0, 255));
    EXPECT_EQ(hd->pixel(50, 50), rgb(0, 255, 0)); // overlap: the upper sibling
    // Repainting the lower sibling alone leaves the upper one intact.
    handle(low, painter(rgb(0, 0, 128)));
    // Only low is invalidated and painted: its new colour shows at (20,20), while (50,50) keeps
    // high's green, so low's painting is clipped away from the sibling above it.
    invalidateRect(low, nullptr, true);
    updateWindow(low);
    EXPECT_EQ(hd->pixel(20, 20), rgb(0, 0, 128));
    EXPECT_EQ(hd->pixel(50, 50), rgb(0, 255, 0));
    // A parent without WS_CLIPCHILDREN paints over its children; with it, it does not.
    handle(p, painter(rgb(255, 255, 0)));
    // p lacks WS_CLIPCHILDREN here, so its yellow fill covers (20,20) inside low, and the
    // expectation needs low not to repaint afterwards.
    redrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(hd->pixel(20, 20), rgb(255, 255, 0));
    // With WS_CLIPCHILDREN set, the black fill reaches (5,5) but stops at low's area, where the
    // earlier yellow remains.
    setWindowLong(p, GWL_STYLE, getWindowLong(p, GWL_STYLE) | WS_CLIPCHILDREN);
    handle(p, painter(rgb(0, 0, 0)));
    redrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(hd->pixel(5, 5), rgb(0, 0, 0));
    EXPECT_EQ(hd->pixel(20, 20), rgb(255, 255, 0));
}

// After the child moves from (0,0) to (50,50), the parent must repaint the uncovered area, red at
// (10,10), and the child shows blue at its new place, (60,60).
TEST_F(PlatformWindow, MovingAChildRepaintsWhatItUncovered) {
    Hwnd p = keep(top(0, 0, 100, 100));
    Hwnd c = child(p, 0, 0, 30, 30);
    handle(p, painter(rgb(255, 0, 0)));
    handle(c, painter(rgb(0, 0, 255)));
    pumpPending();
    // The parent paints around its child, as the toolkit does.
    handle(p, [](Hwnd h, uint32_t m, WParam, LParam, LResult&) {
        if (m != WM_PAINT) return false;
        PaintStruct ps;
        gdi::Hdc dc = beginPaint(h, &ps);
        Hwnd ch = getWindow(h, GW_CHILD);
        Rect r;
        getWindowRect(ch, &r);
        // screenToClient turns o into minus the parent's screen origin, so r + o is the child's
        // rectangle in parent client coordinates; with p at the screen origin o stays (0,0).
        Point o{0, 0};
        screenToClient(h, &o);
        gdi::excludeClipRect(dc, r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y);
        Rect all;
        getClientRect(h, &all);
        gdi::fillSolidRect(dc, all, rgb(255, 0, 0));
        endPaint(h, &ps);
        return true;
    });
    setWindowPos(c, nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pumpPending();
    EXPECT_EQ(screen()->pixel(10, 10), rgb(255, 0, 0));
    EXPECT_EQ(screen()->pixel(60, 60), rgb(0, 0, 255));
}

// glass answers HTTRANSPARENT to WM_NCHITTEST, so a click passes it and reaches what lies below:
// the button, the glass's own child, or the parent where nothing else is.
TEST_F(PlatformWindow, MouseFallsThroughTransparentWindowsToTheOneBeneath) {
    Hwnd p = keep(top(200, 200, 200, 200));
    Hwnd button = child(p, 20, 20, 50, 30);
    Hwnd glass = child(p, 0, 0, 200, 200); // above the button, covering everything
    Hwnd inner = child(glass, 100, 100, 40, 40);
    auto transparent = [](Hwnd, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_NCHITTEST) return false;
        r = HTTRANSPARENT;
        return true;
    };
    handle(glass, transparent);
    pumpPending();
    watch({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN});
    // Screen (230,225) is parent client (30,25), inside the button (20..70, 20..50), and button
    // client (10,5), which the lParam check confirms.
    screen()->injectClick(230, 225);
    pumpPending();
    auto s = seen();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].hwnd, button);
    EXPECT_EQ(s[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(s[0].lParam, makeLParam(10, 5)); // client coordinates of the button
    EXPECT_EQ(s[1].message, WM_LBUTTONUP);
    clearSeen();
    // (305,310) is glass client (105,110), inside inner (100..140 each way); inner keeps the
    // normal hit test, so it takes the click though its parent is transparent.
    screen()->injectClick(305, 310); // a child of the transparent window still answers
    pumpPending();
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].hwnd, inner);
    clearSeen();
    // (380,380) is parent client (180,180), outside the button and inner; only the transparent
    // glass covers it, so p gets the click.
    screen()->injectClick(380, 380); // nothing but glass: the parent gets it
    pumpPending();
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].hwnd, p);
}

// A procedure that answers HTCAPTION everywhere turns a press into WM_NCLBUTTONDOWN with the hit
// code in wParam and screen coordinates in lParam, and press, move, release drags the window by
// the pointer's travel; no WM_LBUTTONDOWN is sent.
TEST_F(PlatformWindow, CaptionAnswerGivesFrameMessagesAndDragsTheWindow) {
    Hwnd p = keep(top(100, 100, 200, 150));
    handle(p, [](Hwnd, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_NCHITTEST) return false;
        r = HTCAPTION;
        return true;
    });
    pumpPending();
    watch({WM_NCLBUTTONDOWN, WM_LBUTTONDOWN});
    auto hd = screen();
    hd->injectMouseMove(150, 120);
    hd->injectButton(0, true);
    hd->injectMouseMove(180, 140);
    hd->injectMouseMove(190, 150);
    hd->injectButton(0, false);
    pumpPending();
    auto s = seen();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].message, WM_NCLBUTTONDOWN);
    EXPECT_EQ(s[0].wParam, WParam(HTCAPTION));
    EXPECT_EQ(s[0].lParam, makeLParam(150, 120)); // screen coordinates
    Rect r;
    getWindowRect(p, &r);
    // The pointer went from (150,120) to (190,150), a shift of (40,30), so the window moves from
    // (100,100,300,250) to (140,130,340,280) and keeps its 200x150 size.
    EXPECT_EQ(r, (Rect{140, 130, 340, 280}));
    // Whatever capture the drag held is gone once the button is up.
    EXPECT_EQ(getCapture(), nullptr);
}

TEST_F(PlatformWindow, CaptureGetsTheMouseEverywhereUntilReleased) {
    Hwnd p = keep(top(0, 0, 300, 300));
    Hwnd a = child(p, 10, 10, 50, 50);
    Hwnd b = child(p, 100, 100, 50, 50);
    pumpPending();
    watch({WM_MOUSEMOVE, WM_CAPTURECHANGED});
    // setCapture answers the previous holder of the capture, none here.
    EXPECT_EQ(setCapture(a), nullptr);
    EXPECT_EQ(getCapture(), a);
    // (120,120) lies over b, but capture sends the move to a in a's client coordinates: 120 - 10 =
    // 110 each way.
    screen()->injectMouseMove(120, 120); // over b
    pumpPending();
    auto s = seen();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].hwnd, a);
    EXPECT_EQ(s[0].lParam, makeLParam(110, 110));
    clearSeen();
    // WM_CAPTURECHANGED reaches the window losing capture by the time releaseCapture returns, with
    // no pump in between.
    releaseCapture();
    s = seen();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].message, WM_CAPTURECHANGED);
    EXPECT_EQ(s[0].hwnd, a);
    clearSeen();
    // Without capture the move goes to b, the window under the pointer.
    screen()->injectMouseMove(121, 121);
    pumpPending();
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].hwnd, b);
}

TEST_F(PlatformWindow, FocusGetsKeysAndTypedCharacters) {
    Hwnd p = keep(top(0, 0, 300, 300));
    Hwnd a = child(p, 10, 10, 50, 50);
    Hwnd b = child(p, 100, 100, 50, 50);
    pumpPending();
    watch({WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    // WM_SETFOCUS reaches a before any pump; key and text input injected afterwards goes to the
    // focused window.
    setFocus(a);
    EXPECT_EQ(getFocus(), a);
    auto hd = screen();
    hd->injectKey(VK_RETURN, true);
    hd->injectKey(VK_RETURN, false);
    // Injected text arrives as one WM_CHAR per character with no key messages, while Return's
    // key-down brings its own WM_CHAR '\r' before its key-up.
    hd->injectText(u"ж€");
    pumpPending();
    setFocus(b);
    auto s = seen();
    std::vector<std::pair<Hwnd, uint32_t>> got;
    // Messages p received are dropped, so the expectation lists only the children's, in order.
    s.erase(std::remove_if(s.begin(), s.end(), [&](const Seen& x) { return x.hwnd == p; }), s.end());
    for (auto& x : s)
        got.emplace_back(x.hwnd, x.message);
    std::vector<std::pair<Hwnd, uint32_t>> want = {{a, WM_SETFOCUS},  {a, WM_KEYDOWN}, {a, WM_CHAR},
                                                   {a, WM_KEYUP},     {a, WM_CHAR},    {a, WM_CHAR},
                                                   {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
    EXPECT_EQ(got, want);
    ASSERT_EQ(s.size(), want.size());
    EXPECT_EQ(s[1].wParam, WParam(VK_RETURN));
    EXPECT_EQ(s[2].wParam, WParam(u'\r'));
    EXPECT_EQ(s[4].wParam, WParam(u'ж'));
    EXPECT_EQ(s[5].wParam, WParam(u'€'));
    // Bit 31 of a key message's lParam marks a release, so the WM_KEYUP at s[3] has it set.
    EXPECT_TRUE(uintptr_t(s[3].lParam) & (uintptr_t(1) << 31)); // key-up transition bit
}

// The wheel goes to the focused child a, which does not handle it, and then to its parent p; the
// delta sits in the high word of wParam and the pointer's screen position, (20,20), in lParam
// rather than a's client (10,10).
TEST_F(PlatformWindow, WheelGoesToTheFocusAndTravelsUpUnhandled) {
    Hwnd p = keep(top(0, 0, 300, 300));
    Hwnd a = child(p, 10, 10, 50, 50);
    pumpPending();
    setFocus(a);
    watch({WM_MOUSEWHEEL});
    screen()->injectMouseMove(20, 20);
    screen()->injectWheel(-WHEEL_DELTA);
    pumpPending();
    auto s = seen();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].hwnd, a);
    EXPECT_EQ(s[1].hwnd, p);
    // The high word is read as signed 16 bits, so -WHEEL_DELTA comes back negative.
    EXPECT_EQ(int16_t(hiWord(s[0].wParam)), -WHEEL_DELTA);
    EXPECT_EQ(s[0].lParam, makeLParam(20, 20));
    uint32_t lines = 0;
    EXPECT_TRUE(systemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, 3u);
}

// Two clicks at the same place give a button-down, then WM_LBUTTONDBLCLK in place of a second
// button-down.
TEST_F(PlatformWindow, DoubleClickNeedsTheClassStyle) {
    keep(top(0, 0, 100, 100));
    pumpPending();
    watch({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    screen()->injectClick(50, 50);
    screen()->injectClick(50, 50);
    pumpPending();
    auto s = seen();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(s[1].message, WM_LBUTTONDBLCLK);
}

// c's rounded region shapes both painting and hit testing: the cut corner shows and hits the
// parent, the inside shows and hits the child.
TEST_F(PlatformWindow, RoundedRegionShapesPaintingAndHitTesting) {
    Hwnd p = keep(top(0, 0, 100, 100));
    Hwnd c = child(p, 10, 10, 60, 60);
    handle(p, painter(rgb(255, 0, 0)));
    handle(c, painter(rgb(0, 0, 255)));
    ASSERT_TRUE(setWindowRgn(c, gdi::createRoundRectRgn(0, 0, 60, 60, 30, 30), true));
    pumpPending();
    auto hd = screen();
    // (11,11) is c's client (1,1), inside its rectangle but outside the rounded corner.
    EXPECT_EQ(hd->pixel(11, 11), rgb(255, 0, 0)); // the cut corner shows the parent
    EXPECT_EQ(hd->pixel(40, 40), rgb(0, 0, 255));
    EXPECT_EQ(hd->pixel(40, 11), rgb(0, 0, 255)); // the middle of the top edge is inside
    EXPECT_EQ(windowFromPoint(Point{11, 11}), p);
    EXPECT_EQ(windowFromPoint(Point{40, 40}), c);
    // getWindowRgn copies into a region the caller made and still owns, hence the delete below;
    // the copy is complex and excludes (1,1), the same cut corner in window coordinates.
    gdi::Hrgn copy = gdi::createRectRgn(0, 0, 0, 0);
    EXPECT_EQ(getWindowRgn(c, copy), gdi::COMPLEXREGION);
    EXPECT_FALSE(gdi::ptInRegion(copy, 1, 1));
    gdi::deleteRegion(copy);
}

// A class cursor applies while the pointer is over a window of that class: moving to (10,10)
// inside h sets both the current cursor and the display's shape to the hand.
TEST_F(PlatformWindow, CursorsFollowTheClassAndTheHitTest) {
    WindowClass c;
    c.name = u"HandClass";
    c.proc = &defWindowProc;
    c.cursor = loadCursor(IDC_HAND);
    EXPECT_TRUE(registerClass(c));
    Hwnd p = keep(top(0, 0, 100, 100));
    Hwnd h = createWindowEx(0, u"HandClass", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, p, 0, nullptr);
    ASSERT_NE(h, nullptr);
    pumpPending();
    screen()->injectMouseMove(10, 10);
    pumpPending();
    EXPECT_EQ(getCursor(), loadCursor(IDC_HAND));
    EXPECT_EQ(screen()->cursor(), display::CursorShape::Hand);
    // An unknown cursor identifier loads nothing.
    EXPECT_EQ(loadCursor(12345), nullptr);
}

// A chord belongs to one window, so the same Ctrl+K for another window is refused. Pressed while
// `other` has focus, it sends WM_HOTKEY with id 5 to p; Ctrl's own key-down still goes to the
// focused window, while K's key-down is taken by the hot key and is never sent as WM_KEYDOWN.
TEST_F(PlatformWindow, HotKeysReachTheirWindowWhereverTheFocusIs) {
    Hwnd p = keep(top(0, 0, 100, 100));
    Hwnd other = keep(top(200, 0, 100, 100));
    ASSERT_TRUE(registerHotKey(p, 5, MOD_CONTROL, 'K'));
    EXPECT_FALSE(registerHotKey(other, 6, MOD_CONTROL, 'K'));
    setFocus(other);
    watch({WM_HOTKEY, WM_KEYDOWN});
    screen()->injectKey(VK_CONTROL, true);
    screen()->injectKey('K', true);
    screen()->injectKey('K', false);
    screen()->injectKey(VK_CONTROL, false);
    pumpPending();
    auto s = seen();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].hwnd, other); // the Control key itself
    EXPECT_EQ(s[1].hwnd, p);
    EXPECT_EQ(s[1].message, WM_HOTKEY);
    EXPECT_EQ(s[1].wParam, 5u);
}

// The handler for WM_USER+1 runs its own getMessage loop; that inner loop also dispatches
// WM_USER+4, queued ahead of the two it posts, so the order is 1, 5, 2, 3, 4 and the outer pump
// finds nothing left.
TEST_F(PlatformWindow, ModalLoopsAreNestedMessageLoops) {
    Hwnd p = keep(top(0, 0, 50, 50));
    std::vector<int> order;
    handle(p, [&](Hwnd h, uint32_t m, WParam, LParam, LResult&) {
        if (m == WM_USER + 1) {
            // A modal loop inside a handler runs the window's messages until it ends.
            order.push_back(1);
            EXPECT_TRUE(postMessage(h, WM_USER + 2, 0, 0));
            EXPECT_TRUE(postMessage(h, WM_USER + 3, 0, 0));
            Msg msg;
            bool done = false;
            while (!done && getMessage(&msg, nullptr, 0, 0)) {
                done = msg.message == WM_USER + 3;
                dispatchMessage(&msg);
            }
            order.push_back(4);
            return true;
        }
        if (m == WM_USER + 2) order.push_back(2);
        if (m == WM_USER + 3) order.push_back(3);
        if (m == WM_USER + 4) order.push_back(5);
        // True for the user messages above WM_USER, false otherwise so normal processing still
        // runs.
        return m > WM_USER;
    });
    EXPECT_TRUE(postMessage(p, WM_USER + 1, 0, 0));
    EXPECT_TRUE(postMessage(p, WM_USER + 4, 0, 0));
    pumpPending();
    EXPECT_EQ(order, (std::vector<int>{1, 5, 2, 3, 4}));
}

// getDC on low gives a context clipped to the visible part of low: the clip box is the full client
// 0,0,60,60, but the clip is complex because high covers a corner, so a fill far past the bounds
// changes only low's visible pixels.
TEST_F(PlatformWindow, WindowContextIsClippedToTheVisiblePart) {
    Hwnd p = keep(top(0, 0, 100, 100));
    Hwnd low = child(p, 0, 0, 60, 60);
    Hwnd high = child(p, 30, 30, 60, 60);
    handle(p, painter(rgb(255, 255, 255)));
    handle(low, painter(rgb(255, 255, 255)));
    handle(high, painter(rgb(0, 255, 0)));
    pumpPending();
    gdi::Hdc dc = getDC(low);
    Rect box;
    EXPECT_EQ(gdi::getClipBox(dc, &box), gdi::COMPLEXREGION);
    EXPECT_EQ(box, (Rect{0, 0, 60, 60}));
    gdi::fillSolidRect(dc, Rect{-50, -50, 200, 200}, rgb(0, 0, 0));
    releaseDC(low, dc);
    present(low);
    EXPECT_EQ(screen()->pixel(10, 10), rgb(0, 0, 0));
    EXPECT_EQ(screen()->pixel(40, 40), rgb(0, 255, 0));     // the sibling above
    EXPECT_EQ(screen()->pixel(70, 10), rgb(255, 255, 255)); // the parent, outside the child
}

// Display events on a top-level surface become window messages: a configure moves and sizes the
// window with WM_SIZE, activation sends WM_ACTIVATE to it and to the window that lost it, and a
// close request arrives as WM_SYSCOMMAND then WM_CLOSE, which default handling answers by
// destroying the window.
TEST_F(PlatformWindow, WindowManagerRequestsBecomeMessages) {
    Hwnd a = keep(top(10, 10, 100, 80));
    Hwnd b = keep(top(300, 10, 100, 80));
    handle(a, painter(rgb(0, 0, 255)));
    pumpPending();
    display::SurfaceId sa = surfaceOf(a);
    ASSERT_NE(sa, 0u);
    // Only top-level windows get a surface; a child's surfaceOf is 0.
    EXPECT_EQ(surfaceOf(child(a, 0, 0, 5, 5)), 0u);
    watch({WM_SYSCOMMAND, WM_CLOSE, WM_SIZE, WM_ACTIVATE});
    auto hd = screen();
    using K = display::InputEvent::Kind;
    hd->injectSurfaceEvent(K::Configured, sa, Rect{20, 30, 220, 130});
    hd->injectSurfaceEvent(K::Activated, sa);
    pumpPending();
    Rect r;
    getWindowRect(a, &r);
    EXPECT_EQ(r, (Rect{20, 30, 220, 130}));
    EXPECT_EQ(getActiveWindow(), a);
    // (200,120) lies outside a's old area but inside the new 200x100 one, so blue there proves a
    // repaint at the new size.
    EXPECT_EQ(hd->pixel(200, 120), rgb(0, 0, 255)); // repainted at the new size
    hd->injectSurfaceEvent(K::CloseRequest, sa);
    pumpPending();
    EXPECT_FALSE(isWindow(a)); // the default close destroys it
    auto s = seen();
    std::vector<uint32_t> got = messagesOf(s, a);
    std::vector<uint32_t> want = {WM_SIZE, WM_ACTIVATE, WM_SYSCOMMAND, WM_CLOSE};
    EXPECT_EQ(got, want);
    EXPECT_EQ(messagesOf(s, b), (std::vector<uint32_t>{WM_ACTIVATE})); // b lost the activation
}

// Styles of top-level windows become display hints: WS_OVERLAPPEDWINDOW gives a decorated window
// with a taskbar button, a popup with WS_EX_TOOLWINDOW gives neither and names its owner's
// surface, the window text becomes the title, and topmost, layered opacity and region shape follow
// the matching calls.
TEST_F(PlatformWindow, DisplayHearsTheDesktopBehaviourOfTopLevelWindows) {
    Hwnd main = keep(
        createWindowEx(0, u"KitWindow", u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, 0, nullptr));
    Hwnd tool =
        keep(createWindowEx(WS_EX_TOOLWINDOW, u"KitWindow", u"", WS_POPUP, 0, 0, 50, 50, main, 0, nullptr));
    auto hints = [](Hwnd h) { return screen()->hints(surfaceOf(h)); };
    EXPECT_TRUE(hints(main).decorated);
    EXPECT_TRUE(hints(main).taskbarButton);
    EXPECT_FALSE(hints(tool).decorated);
    EXPECT_FALSE(hints(tool).taskbarButton);
    EXPECT_EQ(hints(tool).owner, surfaceOf(main));
    EXPECT_EQ(screen()->title(surfaceOf(main)), "Main");
    setWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(hints(main).topmost);
    setWindowPos(main, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(hints(main).topmost);
    // setLayeredWindowAttributes needs WS_EX_LAYERED in the extended style and fails without it.
    EXPECT_FALSE(setLayeredWindowAttributes(main, 0, 128, LWA_ALPHA)); // not layered yet
    setWindowLong(main, GWL_EXSTYLE, getWindowLong(main, GWL_EXSTYLE) | WS_EX_LAYERED);
    EXPECT_TRUE(setLayeredWindowAttributes(main, 0, 128, LWA_ALPHA));
    EXPECT_EQ(hints(main).opacity, 128);
    setWindowRgn(main, gdi::createRoundRectRgn(0, 0, 100, 100, 20, 20), false);
    // A rounded region reaches the display as a shape of more than one rectangle; removing the
    // region with null clears the shape.
    EXPECT_GT(hints(main).shape.size(), 1u);
    setWindowRgn(main, nullptr, false);
    EXPECT_TRUE(hints(main).shape.empty());
}

// g holds p and then s, so s lies above p, while c, a child of p, reaches under s; repainting p
// with its children must leave s's pixels both where s covers p (70,70 and 95,95) and beyond p
// (110,110).
TEST_F(PlatformWindow, PaintNeverReachesASiblingAboveTheWindowOrAboveItsAncestors) {
    Hwnd g = keep(top(0, 0, 150, 150));
    Hwnd p = child(g, 0, 0, 100, 100);
    Hwnd c = child(p, 20, 20, 80, 80); // reaches under s
    Hwnd s = child(g, 60, 60, 60, 60); // above p
    handle(g, painter(rgb(255, 255, 255)));
    handle(p, painter(rgb(255, 0, 0)));
    handle(c, painter(rgb(0, 0, 255)));
    handle(s, painter(rgb(0, 255, 0)));
    pumpPending();
    auto hd = screen();
    EXPECT_EQ(hd->pixel(10, 10), rgb(255, 0, 0));
    EXPECT_EQ(hd->pixel(30, 30), rgb(0, 0, 255));
    EXPECT_EQ(hd->pixel(70, 70), rgb(0, 255, 0));
    // Repaint the parent and its child alone: the sibling above them stays.
    redrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(hd->pixel(30, 30), rgb(0, 0, 255)); // children paint after their parent
    EXPECT_EQ(hd->pixel(70, 70), rgb(0, 255, 0));
    EXPECT_EQ(hd->pixel(95, 95), rgb(0, 255, 0));
    EXPECT_EQ(hd->pixel(110, 110), rgb(0, 255, 0));
}

TEST_F(PlatformWindow, SystemMetricsDescribeTheHeadlessScreen) {
    // The test screen is the default headless one: 1280 x 1024 at the origin.
    struct Case {
        int32_t index;
        int32_t value;
    };
    // Indexes -1 and 100000 name no metric and answer 0.
    for (Case k : {Case{SM_CXSCREEN, 1280}, Case{SM_CYSCREEN, 1024}, Case{SM_CXVIRTUALSCREEN, 1280},
                   Case{SM_CYVIRTUALSCREEN, 1024}, Case{SM_XVIRTUALSCREEN, 0}, Case{SM_YVIRTUALSCREEN, 0},
                   Case{SM_CXFULLSCREEN, 1280}, Case{SM_CYFULLSCREEN, 1024}, Case{SM_CMONITORS, 1},
                   Case{SM_SWAPBUTTON, 0}, Case{-1, 0}, Case{100000, 0}})
        EXPECT_EQ(getSystemMetrics(k.index), k.value) << k.index;
    // Sizes the layout code builds on are positive and keep their natural order.
    for (int32_t index : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CYCAPTION, SM_CXBORDER, SM_CXICON, SM_CXSMICON,
                          SM_CXCURSOR, SM_CXDOUBLECLK, SM_CYDOUBLECLK, SM_CXDRAG, SM_CYDRAG, SM_CXMENUCHECK})
        EXPECT_GT(getSystemMetrics(index), 0) << index;
    // A small icon is smaller than an icon, and a border thinner than a frame.
    EXPECT_LT(getSystemMetrics(SM_CXSMICON), getSystemMetrics(SM_CXICON));
    EXPECT_LT(getSystemMetrics(SM_CXBORDER), getSystemMetrics(SM_CXFRAME));
    Rect work;
    EXPECT_TRUE(systemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    // With no monitors set, the work area is the full-screen size from the origin.
    EXPECT_EQ(work, (Rect{0, 0, getSystemMetrics(SM_CXFULLSCREEN), getSystemMetrics(SM_CYFULLSCREEN)}));
    // A null output pointer makes the call fail.
    EXPECT_FALSE(systemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
}

// getAsyncKeyState follows the injected device state at once, while getKeyState changes only when
// the pump has processed the key message; the 0x8000 bit marks a key as down.
TEST_F(PlatformWindow, AsyncStateFollowsTheDeviceAndKeyStateTheProcessedMessages) {
    Hwnd p = keep(top(0, 0, 200, 200));
    pumpPending();
    setFocus(p);
    auto hd = screen();
    auto async = [](int32_t vk) { return (getAsyncKeyState(vk) & 0x8000) != 0; };
    auto sync = [](int32_t vk) { return (getKeyState(vk) & 0x8000) != 0; };
    ASSERT_FALSE(async(VK_SHIFT));
    hd->injectKey(VK_SHIFT, true);
    EXPECT_TRUE(async(VK_SHIFT)) << "the device state changes at once";
    EXPECT_FALSE(sync(VK_SHIFT)) << "the message is not processed yet";
    EXPECT_FALSE(async('S'));
    pumpPending();
    EXPECT_TRUE(sync(VK_SHIFT));
    hd->injectKey(VK_SHIFT, false);
    EXPECT_FALSE(async(VK_SHIFT));
    EXPECT_TRUE(sync(VK_SHIFT));
    pumpPending();
    EXPECT_FALSE(sync(VK_SHIFT));
    // After the release the async state is 0 in full, with no other bit left set.
    EXPECT_EQ(getAsyncKeyState(VK_SHIFT), 0);

    // The pointer position and the buttons change as the device reports them.
    hd->injectMouseMove(33, 44);
    Point pt{-1, -1};
    ASSERT_TRUE(getCursorPos(&pt));
    EXPECT_EQ(pt, (Point{33, 44}));
    // Button 1 reports as VK_RBUTTON, so button 0 would be VK_LBUTTON, which stays up.
    hd->injectButton(1, true);
    EXPECT_TRUE(async(VK_RBUTTON));
    EXPECT_FALSE(async(VK_LBUTTON));
    hd->injectButton(1, false);
    EXPECT_FALSE(async(VK_RBUTTON));
    pumpPending();
    // setCursorPos moves the pointer as getCursorPos sees it, and a later device move overrides it
    // again.
    EXPECT_TRUE(setCursorPos(150, 160));
    ASSERT_TRUE(getCursorPos(&pt));
    EXPECT_EQ(pt, (Point{150, 160}));
    hd->injectMouseMove(7, 8);
    ASSERT_TRUE(getCursorPos(&pt));
    EXPECT_EQ(pt, (Point{7, 8}));
    pumpPending();
    // A null point is refused.
    EXPECT_FALSE(getCursorPos(nullptr));
}

TEST_F(PlatformWindow, SetForegroundWindowActivatesAndRaisesTheTopLevel) {
    Hwnd a = keep(top(0, 0, 100, 100));
    Hwnd inA = child(a, 10, 10, 20, 20);
    Hwnd b = keep(top(50, 50, 100, 100));
    handle(a, painter(rgb(255, 0, 0)));
    handle(inA, painter(rgb(255, 0, 0)));
    handle(b, painter(rgb(0, 0, 255)));
    // b is activated first, so it is in front and covers (75,75) where a and b overlap.
    setActiveWindow(b);
    pumpPending();
    auto hd = screen();
    ASSERT_EQ(getForegroundWindow(), b);
    ASSERT_EQ(hd->pixel(75, 75), rgb(0, 0, 255));
    watch({WM_ACTIVATE});
    EXPECT_TRUE(setForegroundWindow(inA)) << "a child brings its top-level window forward";
    pumpPending();
    EXPECT_EQ(getForegroundWindow(), a);
    EXPECT_EQ(getActiveWindow(), a);
    EXPECT_EQ(hd->pixel(75, 75), rgb(255, 0, 0)) << "raised above the other window";
    auto s = seen();
    // The switch sends WA_INACTIVE to b first, then WA_ACTIVE to a with b's handle in lParam as
    // the window that lost activation.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].hwnd, b);
    EXPECT_EQ(s[0].wParam, WParam(WA_INACTIVE));
    EXPECT_EQ(s[1].hwnd, a);
    EXPECT_EQ(s[1].wParam, WParam(WA_ACTIVE));
    EXPECT_EQ(s[1].lParam, reinterpret_cast<LParam>(b));
    clearSeen();
    EXPECT_TRUE(setForegroundWindow(a));
    EXPECT_TRUE(seen().empty()) << "already in front: no new activation";
    // Null and destroyed handles fail and leave the foreground window as it was.
    EXPECT_FALSE(setForegroundWindow(nullptr));
    Hwnd gone = top(0, 0, 10, 10, false);
    destroyWindow(gone);
    EXPECT_FALSE(setForegroundWindow(gone));
    EXPECT_EQ(getForegroundWindow(), a);
    // A top-most window stays above the one brought forward.
    Hwnd onTop = keep(createWindowEx(WS_EX_TOPMOST, u"KitWindow", u"", WS_POPUP | WS_VISIBLE, 60, 0, 100, 100,
                                     nullptr, 0, nullptr));
    handle(onTop, painter(rgb(0, 255, 0)));
    pumpPending();
    // onTop, made with WS_EX_TOPMOST and spanning x 60..160, keeps (80,20) green after a is
    // brought forward, while (40,20), outside it, shows a's red.
    EXPECT_TRUE(setForegroundWindow(a));
    pumpPending();
    EXPECT_EQ(getForegroundWindow(), a);
    EXPECT_EQ(hd->pixel(80, 20), rgb(0, 255, 0));
    EXPECT_EQ(hd->pixel(40, 20), rgb(255, 0, 0));
}

// Invalidating a two-square region makes WM_PAINT report its bounding box, (10,10,80,80), in
// ps.paint, yet the pixels painted are clipped to the region itself: the handler fills everything
// blue and only the squares change.
TEST_F(PlatformWindow, InvalidateRgnRepaintsOnlyTheRegion) {
    Hwnd p = keep(top(0, 0, 100, 100));
    handle(p, painter(rgb(255, 0, 0)));
    pumpPending();
    auto hd = screen();
    ASSERT_EQ(hd->pixel(45, 45), rgb(255, 0, 0));
    // Two squares on a diagonal: their bounding box holds much that is not in the region.
    gdi::Hrgn two = gdi::createRectRgn(10, 10, 30, 30);
    gdi::Hrgn second = gdi::createRectRgn(60, 60, 80, 80);
    // RGN_OR merges second into two in place; second can then be deleted because two holds the
    // union.
    gdi::combineRgn(two, two, second, gdi::RGN_OR);
    gdi::deleteRegion(second);
    std::vector<Rect> painted;
    handle(p, [&](Hwnd h, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_PAINT) return false;
        PaintStruct ps;
        gdi::Hdc dc = beginPaint(h, &ps);
        painted.push_back(ps.paint);
        gdi::fillSolidRect(dc, Rect{0, 0, 100, 100}, rgb(0, 0, 255));
        endPaint(h, &ps);
        r = 0;
        return true;
    });
    ASSERT_TRUE(invalidateRgn(p, two, false));
    // invalidateRgn does not take or change the caller's region, which is still used below and
    // deleted at the end.
    EXPECT_TRUE(gdi::ptInRegion(two, 20, 20)) << "the region stays the caller's";
    Rect box;
    EXPECT_TRUE(getUpdateRect(p, &box, false));
    EXPECT_EQ(box, (Rect{10, 10, 80, 80}));
    updateWindow(p);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (Rect{10, 10, 80, 80}));
    // After updateWindow has painted, nothing is left invalid.
    EXPECT_FALSE(getUpdateRect(p, nullptr, false));
    pumpPending();
    EXPECT_EQ(hd->pixel(20, 20), rgb(0, 0, 255));
    EXPECT_EQ(hd->pixel(70, 70), rgb(0, 0, 255));
    EXPECT_EQ(hd->pixel(45, 45), rgb(255, 0, 0)) << "inside the box, outside the region";
    EXPECT_EQ(hd->pixel(5, 5), rgb(255, 0, 0));

    // Erasing fills the region with the class background before WM_PAINT.
    handle(p, [](Hwnd h, uint32_t m, WParam, LParam, LResult& r) {
        if (m != WM_PAINT) return false;
        PaintStruct ps;
        beginPaint(h, &ps);
        endPaint(h, &ps);
        r = 0;
        return true;
    });
    // With erase set, the region is filled with the class background before the empty paint
    // handler runs: (20,20) turns the background grey while (45,45), outside the region, keeps its
    // red.
    ASSERT_TRUE(invalidateRgn(p, two, true));
    updateWindow(p);
    pumpPending();
    EXPECT_EQ(hd->pixel(20, 20), rgb(240, 240, 240));
    EXPECT_EQ(hd->pixel(45, 45), rgb(255, 0, 0));
    // Without a region the whole client area is invalid.
    ASSERT_TRUE(invalidateRgn(p, nullptr, true));
    EXPECT_TRUE(getUpdateRect(p, &box, false));
    EXPECT_EQ(box, (Rect{0, 0, 100, 100}));
    updateWindow(p);
    pumpPending();
    EXPECT_EQ(hd->pixel(45, 45), rgb(240, 240, 240));
    Hwnd gone = top(0, 0, 10, 10);
    destroyWindow(gone);
    // A destroyed window's invalidation fails with or without a region.
    EXPECT_FALSE(invalidateRgn(gone, two, false));
    EXPECT_FALSE(invalidateRgn(gone, nullptr, false));
    gdi::deleteRegion(two);
}

TEST_F(PlatformWindow, MonitorsComeFromTheDisplayAndAnswerByPointRectangleAndWindow) {
    // Two monitors side by side; the second is primary and has a panel at its top.
    display::Monitor primary{Rect{1280, 0, 2560, 1024}, Rect{1280, 30, 2560, 1024}};
    display::Monitor left{Rect{0, 0, 1280, 1024}, Rect{0, 0, 1280, 1024}};
    // Replaces the headless screen's single monitor; the primary's work area starts at y 30, below
    // the panel.
    screen()->setMonitors({primary, left});
    EXPECT_EQ(getSystemMetrics(SM_CMONITORS), 2);
    Rect work;
    ASSERT_TRUE(systemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work, primary.work) << "the work area is the primary monitor's";

    // Each case pairs a lookup with the monitor rectangle it must name; an empty rectangle means
    // the lookup must give no monitor.
    struct Case {
        Hmonitor monitor;
        Rect expected; // empty: no monitor
        bool isPrimary;
    } cases[] = {
        {monitorFromPoint(Point{10, 10}, MONITOR_DEFAULTTONULL), left.rect, false},
        {monitorFromPoint(Point{1300, 500}, MONITOR_DEFAULTTONULL), primary.rect, true},
        {monitorFromPoint(Point{-50, 500}, MONITOR_DEFAULTTONULL), Rect{}, false},
        {monitorFromPoint(Point{-50, 500}, MONITOR_DEFAULTTONEAREST), left.rect, false},
        {monitorFromPoint(Point{-50, 500}, MONITOR_DEFAULTTOPRIMARY), primary.rect, true},
        {monitorFromPoint(Point{3000, 2000}, MONITOR_DEFAULTTONEAREST), primary.rect, true},
        // Most of the rectangle counts.
        {monitorFromRect(Rect{1200, 100, 1400, 200}, MONITOR_DEFAULTTONULL), primary.rect, true},
        {monitorFromRect(Rect{1100, 100, 1300, 200}, MONITOR_DEFAULTTONULL), left.rect, false},
    };
    // (-50,500) lies 50 pixels left of `left`, so nearest picks it, while (3000,2000) is nearest
    // the primary. The rectangle spanning x 1200..1400 has 80 pixels on `left` and 120 on the
    // primary, so the primary wins; 1100..1300 splits 180 to 20 the other way.
    for (const Case& c : cases) {
        MonitorInfo info;
        EXPECT_EQ(getMonitorInfo(c.monitor, &info), !c.expected.isEmpty());
        if (c.expected.isEmpty()) continue;
        EXPECT_EQ(info.monitor, c.expected);
        EXPECT_EQ((info.flags & MONITORINFOF_PRIMARY) != 0, c.isPrimary);
    }
    // (1500,300) lies on the primary monitor, so its work area is the primary's.
    Hwnd w = keep(createWindowEx(0, u"KitWindow", u"", WS_POPUP, 1500, 300, 200, 100, nullptr, 0, nullptr));
    MonitorInfo info;
    ASSERT_TRUE(getMonitorInfo(monitorFromWindow(w, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.work, primary.work);
    EXPECT_FALSE(getMonitorInfo(nullptr, &info));
    EXPECT_EQ(getFrameExtents(w), Rect{}) << "the headless display draws no frames";
    // An empty list brings the monitor count back to one.
    screen()->setMonitors({});
    EXPECT_EQ(getSystemMetrics(SM_CMONITORS), 1);
}

namespace {

// A PNG of a square of one colour, as the program's icon resources are stored.
std::vector<uint8_t> pngOf(int size, uint32_t argb) {
    // Builds the PNG in memory with cairo: fills the square with the ARGB colour, its channels
    // split into bytes and scaled to 0..1, then streams the encoded file into a vector through the
    // write callback.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* v = static_cast<std::vector<uint8_t>*>(closure);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(s);
    return out;
}

} // namespace

// createIconFromPng decodes PNG bytes and refuses junk and a file cut in half; icons set with
// WM_SETICON reach the display as one entry per size, WM_SETICON answers the previous icon, and a
// destroyed handle is refused everywhere afterwards.
TEST_F(PlatformWindow, IconsGoToTheDisplayAndStaleHandlesAreRefused) {
    auto png16 = pngOf(16, 0x80FF0000), png32 = pngOf(32, 0xFF00FF00);
    Hicon small = createIconFromPng(png16.data(), png16.size());
    Hicon big = createIconFromPng(png32.data(), png32.size());
    ASSERT_TRUE(small && big);
    Size size;
    ASSERT_TRUE(getIconSize(big, &size));
    EXPECT_EQ(size.cx, 32);
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_EQ(createIconFromPng(junk, sizeof junk), nullptr);
    EXPECT_EQ(createIconFromPng(png16.data(), png16.size() / 2), nullptr) << "a cut file is no icon";
    uint32_t none = 0;
    EXPECT_EQ(createIcon(0, 16, &none), nullptr);

    Hwnd w = keep(
        createWindowEx(0, u"KitWindow", u"", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, 0, nullptr));
    // Both first sets answer 0 because no icon was set before.
    EXPECT_EQ(sendMessage(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(small)), 0);
    EXPECT_EQ(sendMessage(w, WM_SETICON, ICON_BIG, reinterpret_cast<LParam>(big)), 0);
    EXPECT_EQ(sendMessage(w, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LResult>(big));
    auto sizes = screen()->iconSizes(surfaceOf(w));
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].cx, 16);
    EXPECT_EQ(sizes[1].cx, 32);
    // Setting returns the previous icon; a stale handle shows nothing.
    EXPECT_EQ(sendMessage(w, WM_SETICON, ICON_SMALL, 0), reinterpret_cast<LResult>(small));
    EXPECT_TRUE(destroyIcon(small));
    EXPECT_FALSE(destroyIcon(small));
    EXPECT_FALSE(getIconSize(small, &size));
    // Setting the destroyed small icon shows nothing for it, so the display lists only the big
    // icon.
    sendMessage(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(small));
    EXPECT_EQ(screen()->iconSizes(surfaceOf(w)).size(), 1u);
    EXPECT_TRUE(destroyIcon(big));
}

// A chord is known by its modifiers and key apart from MOD_NOREPEAT, so MOD_WIN+R stays taken
// whatever the repeat flag. With MOD_NOREPEAT the held R is reported once; Alt+F4 without it
// reports the repeat as well, hence ids 1, 2, 2.
TEST_F(PlatformWindow, HotKeysHonourNoRepeatWinAndReportATakenChord) {
    Hwnd p = keep(top(0, 0, 100, 100));
    ASSERT_TRUE(registerHotKey(p, 1, MOD_WIN | MOD_NOREPEAT, 'R'));
    ASSERT_TRUE(registerHotKey(p, 2, MOD_ALT, VK_F4));
    // The last error is cleared first, so the check below sees the code this failure sets.
    loader::setLastError(0);
    EXPECT_FALSE(registerHotKey(p, 3, MOD_WIN, 'R')) << "the chord is taken, whatever the repeat flag";
    EXPECT_EQ(loader::lastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
    watch({WM_HOTKEY});
    screen()->injectKey(VK_LWIN, true);
    screen()->injectKey('R', true);
    screen()->injectKey('R', true); // held: repeats are not reported
    screen()->injectKey('R', false);
    screen()->injectKey(VK_LWIN, false);
    screen()->injectKey(VK_MENU, true);
    screen()->injectKey(VK_F4, true);
    screen()->injectKey(VK_F4, true); // this one repeats
    screen()->injectKey(VK_F4, false);
    screen()->injectKey(VK_MENU, false);
    pumpPending();
    std::vector<WParam> ids;
    for (auto& x : seen())
        ids.push_back(x.wParam);
    EXPECT_EQ(ids, (std::vector<WParam>{1, 2, 2}));
    // Unregistering frees the chord once; a second call finds nothing to remove.
    EXPECT_TRUE(unregisterHotKey(p, 1));
    EXPECT_FALSE(unregisterHotKey(p, 1));
    EXPECT_TRUE(registerHotKey(p, 3, MOD_WIN, 'R')) << "free again";
}

// String atoms are numbered from 0xC000, compare without case, keep the spelling of their first
// addition and count additions; a "#n" name gives the integer atom n.
TEST(PlatformAtoms, NamesAreCountedFoldedAndNumbered) {
    uint16_t a = globalAddAtom(u"Kinoptic.HotKey");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(globalAddAtom(u"KINOPTIC.hotkey"), a) << "names compare without case";
    EXPECT_EQ(globalFindAtom(u"kinoptic.HOTKEY"), a);
    char16_t name[64];
    // The name has 15 characters; the count excludes the terminator.
    EXPECT_EQ(globalGetAtomName(a, name, 64), 15u);
    EXPECT_EQ(std::u16string(name), u"Kinoptic.HotKey");
    // A 5-unit buffer holds four characters plus the terminator.
    EXPECT_EQ(globalGetAtomName(a, name, 5), 4u) << "cut to the buffer";
    EXPECT_EQ(std::u16string(name), u"Kino");
    // Two additions need two deletions.
    EXPECT_EQ(globalDeleteAtom(a), 0);
    EXPECT_EQ(globalFindAtom(u"Kinoptic.HotKey"), a);
    EXPECT_EQ(globalDeleteAtom(a), 0);
    EXPECT_EQ(globalFindAtom(u"Kinoptic.HotKey"), 0);
    EXPECT_EQ(globalDeleteAtom(a), a) << "an unknown atom stays an error";
    struct Case {
        const char16_t* name;
        uint16_t atom; // 0: refused
    } cases[] = {{u"#42", 42}, {u"#49151", 49151}, {u"", 0}, {nullptr, 0}};
    // "#42" and "#49151" give integer atoms, 49151 being 0xBFFF just below the string range; an
    // empty or null name is refused with 0.
    for (const Case& c : cases)
        EXPECT_EQ(globalAddAtom(c.name), c.atom);
    EXPECT_EQ(globalGetAtomName(42, name, 64), 3u);
    EXPECT_EQ(std::u16string(name), u"#42");
    // A 256-character name is refused.
    std::u16string tooLong(256, u'x');
    EXPECT_EQ(globalAddAtom(tooLong.c_str()), 0);
}

// USER32.DLL loads as a built-in module, and its exported SetLayeredWindowAttributes, cast to the
// matching signature, acts on this layer's windows: the opacity 77 reaches the display hints.
TEST_F(PlatformWindow, User32IsABuiltInModuleWithTheLayeredWindowCall) {
    Hwnd w =
        keep(createWindowEx(WS_EX_LAYERED, u"KitWindow", u"", WS_POPUP, 0, 0, 50, 50, nullptr, 0, nullptr));
    loader::ModuleHandle user32 = loader::loadLibrary(u"USER32.DLL");
    ASSERT_NE(user32, nullptr);
    EXPECT_TRUE(loader::isBuiltin(user32));
    using SetLayered = bool (*)(Hwnd, ColorRef, uint8_t, uint32_t);
    auto set = reinterpret_cast<SetLayered>(loader::resolve(user32, "SetLayeredWindowAttributes"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set(w, 0, 77, LWA_ALPHA));
    EXPECT_EQ(screen()->hints(surfaceOf(w)).opacity, 77);
    loader::freeLibrary(user32);
}

TEST_F(PlatformWindow, HoverTrackingReportsLeavingOnceWhereverThePointerGoes) {
    Hwnd p = keep(top(0, 0, 200, 100));
    // a is not kept: destroying p takes it along.
    Hwnd a = createWindowEx(0, u"KitWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, p, 1, nullptr);
    Hwnd other = keep(top(400, 0, 100, 100));
    ASSERT_TRUE(a && other);
    watch({WM_MOUSELEAVE});
    struct Case {
        const char* what;
        std::function<void()> leave; // moves the pointer away from `a`
    } cases[] = {
        {"to a sibling's area (the parent)", [] { screen()->injectMouseMove(150, 50); }},
        {"to another top-level window", [] { screen()->injectMouseMove(450, 50); }},
        {"to the desktop", [] { screen()->injectMouseMove(300, 500); }},
        {"out of the whole window, as a display reports it",
         [&] { screen()->injectSurfaceEvent(display::InputEvent::Kind::Left, surfaceOf(p)); }},
    };
    for (const Case& c : cases) {
        // Each round starts with the pointer inside a, where tracking is requested.
        screen()->injectMouseMove(50, 50);
        pumpPending();
        ASSERT_TRUE(trackMouseEvent(a, TME_LEAVE));
        screen()->injectMouseMove(60, 50); // still inside: nothing
        pumpPending();
        EXPECT_TRUE(seen().empty()) << c.what;
        c.leave();
        pumpPending();
        auto s = seen();
        ASSERT_EQ(s.size(), 1u) << c.what;
        EXPECT_EQ(s[0].hwnd, a) << c.what;
        screen()->injectMouseMove(500, 500); // once only
        pumpPending();
        EXPECT_EQ(seen().size(), 1u) << c.what;
        clearSeen();
    }
    // Cancelled tracking reports nothing.
    screen()->injectMouseMove(50, 50);
    pumpPending();
    trackMouseEvent(a, TME_LEAVE);
    // TME_CANCEL withdraws the request just made, so leaving afterwards reports nothing.
    trackMouseEvent(a, TME_LEAVE | TME_CANCEL);
    screen()->injectMouseMove(150, 50);
    pumpPending();
    EXPECT_TRUE(seen().empty());
}
