// The extras of a top-level window on the headless display: opacity through the built-in
// window library, fading and shrinking while the mouse is over the window (the hover timers
// driven tick by tick), hot keys named by atoms, numbered timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/events/IEventListener.h"
#include "gui/win/Window.h"
#include "gui/win/WindowExtras.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/loader/Loader.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"

using s::gui::win::HotKeys;
using s::gui::win::HoverHide;
using s::gui::win::WindowExtras;
namespace w = plat::window;

namespace {

using Dims = std::pair<int32_t, int32_t>;

// A top-level window that hands its messages to its extras first.
class Host : public s::gui::win::IExtrasHost {
  public:
    // Each Host makes a popup of the given size at (100, 100) and stores itself in the window's
    // user data so proc can route messages to its extras. The extras then reach the window through
    // the IExtrasHost overrides.
    explicit Host(int32_t width = 200, int32_t height = 150) {
        // The static lambda registers the class once for the whole test run; every later Host
        // reuses it and repeats the same result in the check below.
        static const bool registered = [] {
            w::WindowClass cls;
            cls.proc = &Host::proc;
            cls.name = u"KnExtrasTestWindow";
            return w::registerClass(cls);
        }();
        EXPECT_TRUE(registered);
        hwnd = w::createWindowEx(0, u"KnExtrasTestWindow", u"Extras", plat::WS_POPUP, 100, 100, width, height,
                                 nullptr, 0, nullptr);
        // Until this runs, proc finds no Host and hands messages straight to default processing,
        // so messages sent during creation bypass the extras.
        w::setWindowLong(hwnd, plat::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
        w::showWindow(hwnd, plat::SW_SHOWNA);
    }
    ~Host() override {
        // Pumping after the destroy drains whatever is still queued for the window while the Host
        // and its extras are alive.
        w::destroyWindow(hwnd);
        w::pumpPending();
    }

    w::Hwnd extrasWindow() const override { return hwnd; }
    bool extrasTopMost() const override { return topMost; }
    // Every event is recorded. Timer events also record the extras' current timer id and are
    // marked handled only when markTimers is set, which is how the id table further down tells
    // handled ticks from unhandled ones.
    void extrasRaise(int32_t event) override {
        events.push_back(event);
        if (event == s::gui::win::kEventTimer) {
            timerIds.push_back(extras.timers.timerId());
            if (markTimers) extras.timers.markHandled();
        }
    }
    void extrasInform(const char16_t* text) override { infos.emplace_back(text); }

    // A tick of a hover timer, as the window's thread receives it.
    void tick(uintptr_t id) { w::sendMessage(hwnd, plat::WM_TIMER, id, 0); }
    // The outer window rectangle is used, so a 200x150 Host reads (200, 150).
    Dims size() const {
        plat::Rect r;
        w::getWindowRect(hwnd, &r);
        return Dims{r.width(), r.height()};
    }
    bool layered() const { return w::getWindowLong(hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_LAYERED; }
    // The opacity the headless display keeps for the window's surface; 255 is fully opaque.
    uint8_t shownAlpha() const {
        auto* d = static_cast<plat::display::HeadlessDisplay*>(plat::display::current());
        return d->hints(w::surfaceOf(hwnd)).opacity;
    }

    // Mouse moves and the destroy message notify the extras before handle sees them. A message
    // handle takes returns its result. Timer messages it leaves are counted in unhandledTimers
    // before default processing.
    static plat::LResult proc(w::Hwnd hwnd, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
        auto* self = reinterpret_cast<Host*>(w::getWindowLong(hwnd, plat::GWLP_USERDATA));
        if (self) {
            if (message == plat::WM_MOUSEMOVE) self->extras.onMouseMove();
            if (message == plat::WM_DESTROY) self->extras.onDestroy();
            plat::LResult result = 0;
            if (self->extras.handle(message, wParam, lParam, result)) return result;
            if (message == plat::WM_TIMER) ++self->unhandledTimers;
        }
        return w::defWindowProc(hwnd, message, wParam, lParam);
    }

    w::Hwnd hwnd = nullptr;
    bool topMost = false;
    bool markTimers = false;
    int32_t unhandledTimers = 0;
    std::vector<int32_t> events;
    std::vector<uint64_t> timerIds;
    std::vector<std::u16string> infos;
    // Declared last so the other members exist before it is built; members are destroyed in
    // reverse, so the extras go first.
    WindowExtras extras{*this};
};

// The cast holds only because each fixture switches to the headless display first.
plat::display::HeadlessDisplay* screen() {
    return static_cast<plat::display::HeadlessDisplay*>(plat::display::current());
}

// The condition is checked right after each pump, so a pass on the last round still counts.
// Between rounds it sleeps 2 ms, and it gives up once more than ms milliseconds have passed.
template <typename F> bool pumpUntil(F done, int ms = 3000) {
    uint64_t end = plat::thread::tickMs64() + uint64_t(ms);
    for (;;) {
        w::pumpPending();
        if (done()) return true;
        if (plat::thread::tickMs64() > end) return false;
        plat::thread::sleepMs(2);
    }
}

// Mask for runningTimers, e.g. timer index 2 gives 4.
uint32_t bit(uint32_t id) {
    return 1u << id;
}

class WindowExtrasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::display::useHeadless();
        // (600, 600) lies outside any Host, which spans (100, 100) to (300, 250), so hover hiding
        // starts only when a test moves the pointer in.
        screen()->injectMouseMove(600, 600); // away from the windows
    }
};

} // namespace

TEST_F(WindowExtrasTest, OpacityFollowsTheTargetAndTheLayeredStyle) {
    struct Step {
        int32_t percent;
        bool onlyOnTop;
        bool topMost;
        int32_t current;
        bool layered;
        uint8_t alpha;
    };
    // The alpha is percent * 255 / 100 truncated: 70 gives 178, 99 gives 252 and 40 gives 102.
    // Exactly 100 drops the layered style, while 0 keeps it with alpha 0. A target limited to
    // top-most on a window that is not reports 100.
    const Step steps[] = {
        {70, false, false, 70, true, 178},   {100, false, false, 100, false, 255},
        {70, false, false, 70, true, 178},   {0, false, false, 0, true, 0},
        {50, false, false, 50, true, 127},   {99, false, false, 99, true, 252},
        {150, false, false, 150, true, 255}, // out of range: the alpha stays opaque
        {40, true, false, 100, false, 255},  // only while top-most, and the window is not
        {40, true, true, 40, true, 102},
    };
    Host host;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.percent) + (s.onlyOnTop ? " only on top" : "") +
                     (s.topMost ? " top" : ""));
        // Set before set() because the opacity consults extrasTopMost when it applies the target.
        host.topMost = s.topMost;
        host.extras.opacity.set(s.percent, s.onlyOnTop);
        EXPECT_EQ(host.extras.opacity.current(), s.current);
        EXPECT_EQ(host.layered(), s.layered);
        EXPECT_EQ(host.shownAlpha(), s.alpha);
    }
    // Leaving the top-most band shows the window opaque; returning gives its opacity back.
    host.topMost = false;
    // onTopMostChanged re-reads extrasTopMost and applies or withholds the kept target of 40%
    // (alpha 102).
    host.extras.onTopMostChanged();
    EXPECT_EQ(host.shownAlpha(), 255);
    EXPECT_FALSE(host.extras.hover.isFaded()) << "not faded: the target itself changed";
    host.topMost = true;
    host.extras.onTopMostChanged();
    EXPECT_EQ(host.shownAlpha(), 102);
    EXPECT_TRUE(host.infos.empty());
}

TEST_F(WindowExtrasTest, AWindowLibraryThatCannotLoadIsReportedAndChangesNothing) {
    Host host;
    // Dropping the loaded library forces the next set() to load it again, which the disabled
    // built-in then makes fail.
    s::gui::win::Opacity::releaseLibrary();
    plat::loader::setBuiltinDisabled("user32.dll", true);
    host.extras.opacity.set(60, false);
    plat::loader::setBuiltinDisabled("user32.dll", false);
    ASSERT_EQ(host.infos.size(), 1u);
    // One report carries the loader's error code; the target stays at 100 and the window
    // unlayered.
    EXPECT_EQ(host.infos[0], u"Failed to Load user32Dll.dll!!\nError Code - 126");
    EXPECT_EQ(host.extras.opacity.current(), 100);
    EXPECT_FALSE(host.layered());
    // Once the library loads again the opacity applies.
    host.extras.opacity.set(60, false);
    // 60% gives 60 * 255 / 100 = 153, and a successful load adds no report.
    EXPECT_EQ(host.shownAlpha(), 153);
    EXPECT_EQ(host.infos.size(), 1u);
}

TEST_F(WindowExtrasTest, FadingRunsOutWaitsWhileThePointerStaysAndFadesBackIn) {
    struct Case {
        int32_t opacity;
        std::vector<int32_t> out; // opacities after each fade-out tick
        std::vector<int32_t> in;  // after each fade-in tick
    };
    // The tables step out by a fifth of the opacity and back in by a tenth, never by less than 1:
    // 100 goes down by 20 and up by 10, while 3 goes down and up by 1.
    const Case cases[] = {
        {100, {80, 60, 40, 20, 0}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {50, {40, 30, 20, 10, 0}, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50}},
        {3, {2, 1, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        Host host;
        host.extras.opacity.set(c.opacity, false);
        // Mode 0 fades. The 2 matches the two-second wait traced below, and 23, 23 is the shrunk
        // size the shrink test varies.
        host.extras.hover.set(true, 0, false, 2, 23, 23, false);
        screen()->injectMouseMove(150, 150); // over the window: the trigger starts the fade-out
        w::pumpPending();
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kFadeOut));
        std::vector<int32_t> seen;
        // At most 20 ticks, so a fade that never ends fails the comparison instead of looping
        // forever.
        while (host.extras.hover.runningTimers() & bit(HoverHide::kFadeOut) && seen.size() < 20) {
            host.tick(HoverHide::kFadeOut);
            seen.push_back(host.extras.opacity.current());
        }
        EXPECT_EQ(seen, c.out);
        EXPECT_TRUE(host.extras.hover.isFaded());
        EXPECT_TRUE(host.extras.hover.isHoverHidden());
        // Once fully faded, only the wait timer remains.
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kWaitFaded));

        // The pointer inside keeps it hidden; outside, 2 s of 500 ms ticks bring it back.
        for (int i = 0; i < 10; ++i)
            host.tick(HoverHide::kWaitFaded);
        // Ten ticks with the pointer inside leave the window hidden and still waiting.
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kWaitFaded));
        screen()->injectMouseMove(600, 600);
        for (int i = 0; i < 3; ++i)
            host.tick(HoverHide::kWaitFaded);
        // Outside, three 500 ms ticks (1.5 s) are not yet the 2 s wait.
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kWaitFaded));
        host.tick(HoverHide::kWaitFaded);
        // The fourth tick completes the 2 s and hands over to the fade-in timer.
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kFadeIn));

        seen.clear();
        while (host.extras.hover.runningTimers() & bit(HoverHide::kFadeIn) && seen.size() < 20) {
            host.tick(HoverHide::kFadeIn);
            seen.push_back(host.extras.opacity.current());
        }
        EXPECT_EQ(seen, c.in);
        // Fading back in ends the hover hiding, with the opacity back at the case's target.
        EXPECT_FALSE(host.extras.hover.isHoverHidden());
    }
}

TEST_F(WindowExtrasTest, ShrinkingStepsDownWaitsAndGrowsBack) {
    struct Case {
        int32_t shrunkWidth, shrunkHeight;
        std::vector<Dims> down;
        Dims grownFirst;
    };
    // From 200x150 each step takes 40 off the width and 30 off the height until it reaches the
    // target. -1 keeps that side, and 0 stops at 1 pixel. The first grow step adds 13 to the width
    // and 10 to the height, e.g. 23 becomes 36 and 33.
    const Case cases[] = {
        {23, 23, {{160, 120}, {120, 90}, {80, 60}, {40, 30}, {23, 23}}, {36, 33}},
        {-1, 23, {{200, 120}, {200, 90}, {200, 60}, {200, 30}, {200, 23}}, {200, 33}}, // only the height
        {50, -1, {{160, 150}, {120, 150}, {80, 150}, {50, 150}}, {63, 150}},           // only the width
        {0, 0, {{160, 120}, {120, 90}, {80, 60}, {40, 30}, {1, 1}}, {14, 11}},         // never below a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shrunkWidth) + "x" + std::to_string(c.shrunkHeight));
        Host host;
        // Mode 1 shrinks instead of fading.
        host.extras.hover.set(true, 1, false, 3, c.shrunkWidth, c.shrunkHeight, false);
        screen()->injectMouseMove(150, 150);
        w::pumpPending();
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kShrink));
        std::vector<Dims> seen;
        while (host.extras.hover.runningTimers() & bit(HoverHide::kShrink) && seen.size() < 20) {
            host.tick(HoverHide::kShrink);
            seen.push_back(host.size());
        }
        EXPECT_EQ(seen, c.down);
        EXPECT_TRUE(host.extras.hover.isShrunk());
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kWaitShrunk));

        // Inside the full-size rectangle the window stays small; outside it grows back.
        screen()->injectMouseMove(250, 200);
        host.tick(HoverHide::kWaitShrunk);
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kWaitShrunk));
        screen()->injectMouseMove(600, 600);
        host.tick(HoverHide::kWaitShrunk);
        EXPECT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kGrow));
        host.tick(HoverHide::kGrow);
        EXPECT_EQ(host.size(), c.grownFirst);
        // At most 30 ticks, stopping as soon as no timer runs.
        for (int i = 0; i < 30 && host.extras.hover.runningTimers(); ++i)
            host.tick(HoverHide::kGrow);
        EXPECT_EQ(host.size(), (Dims{200, 150}));
        EXPECT_FALSE(host.extras.hover.isShrunk());
    }
}

TEST_F(WindowExtrasTest, ShiftKeepsTheWindowVisibleAndSettingHoverHideEndsHiding) {
    Host host;
    // The last argument lets a held Shift keep the window visible, so the pointer moving in starts
    // no timer.
    host.extras.hover.set(true, 0, false, 5, 23, 23, true);
    screen()->injectKey(plat::VK_SHIFT, true);
    screen()->injectMouseMove(150, 150);
    w::pumpPending();
    EXPECT_EQ(host.extras.hover.runningTimers(), 0u);
    EXPECT_EQ(host.extras.opacity.current(), 100);
    // Shift is let go so the following parts react to the pointer.
    screen()->injectKey(plat::VK_SHIFT, false);
    w::pumpPending();

    // A shrink in progress ends with the full size back when the settings change.
    host.extras.hover.set(true, 1, false, 5, 23, 23, false);
    screen()->injectMouseMove(160, 160);
    w::pumpPending();
    // One shrink tick is enough for isShrunk.
    host.tick(HoverHide::kShrink);
    ASSERT_TRUE(host.extras.hover.isShrunk());
    // Switching hover hiding off mid-shrink restores the full 200x150 and stops every timer.
    host.extras.hover.set(false, 0, true, 5, 23, 23, false);
    EXPECT_FALSE(host.extras.hover.isShrunk());
    EXPECT_EQ(host.size(), (Dims{200, 150}));
    EXPECT_EQ(host.extras.hover.runningTimers(), 0u);

    // A fade-out that has not taken its first step yet stops with the switch.
    host.extras.hover.set(true, 0, false, 5, 23, 23, false);
    screen()->injectMouseMove(165, 165);
    w::pumpPending();
    ASSERT_EQ(host.extras.hover.runningTimers(), bit(HoverHide::kFadeOut));
    // A fade-out stopped before its first tick leaves the opacity at 100.
    host.extras.hover.set(false, 0, true, 5, 23, 23, false);
    EXPECT_EQ(host.extras.hover.runningTimers(), 0u);
    EXPECT_EQ(host.extras.opacity.current(), 100);

    // Only while top-most: a window that is not does not react.
    host.extras.hover.set(true, 0, true, 5, 23, 23, false);
    screen()->injectMouseMove(170, 170);
    w::pumpPending();
    EXPECT_EQ(host.extras.hover.runningTimers(), 0u);
}

TEST_F(WindowExtrasTest, HotKeyDescriptionsNameTheModifiersInOrder) {
    struct Case {
        bool alt, ctrl, shift, win;
        uint32_t key;
        const char16_t* text;
    };
    const Case cases[] = {
        {false, true, true, false, 75, u"HotKey Ctrl+Shift+75 has been occupied by another application."},
        {true, true, true, true, 112,
         u"HotKey Alt+Ctrl+Shift+WinKey+112 has been occupied by another application."},
        {false, false, false, false, 65, u"HotKey 65 has been occupied by another application."},
    };
    // Modifiers are named in the order Alt, Ctrl, Shift, WinKey, followed by the key as a decimal
    // code, e.g. 'K' is 75.
    for (const Case& c : cases)
        EXPECT_EQ(HotKeys::describe(c.alt, c.ctrl, c.shift, c.win, c.key), c.text);
    // MOD_NOREPEAT comes along with the requested Alt and Shift.
    EXPECT_EQ(HotKeys::modifiers(true, false, true, false),
              plat::MOD_ALT | plat::MOD_SHIFT | plat::MOD_NOREPEAT);
}

TEST_F(WindowExtrasTest, HotKeysAreNamedByAtomsAndATakenChordIsReported) {
    Host host, other;
    HotKeys& keys = host.extras.hotKeys;
    // Names differing only in case count as one, so the second call replaces the first and one
    // name remains.
    ASSERT_TRUE(keys.registerHotKey(false, true, true, false, 'K', u"kn.test.open", true));
    // The same name again releases the first registration, so the chord is free for it.
    ASSERT_TRUE(keys.registerHotKey(false, true, true, false, 'K', u"KN.Test.Open", true));
    EXPECT_EQ(keys.names().size(), 1u);

    // Another window cannot take the same chord. With the last argument false the failure is
    // silent; with true it is reported once, led by the platform's error code in parentheses.
    EXPECT_FALSE(other.extras.hotKeys.registerHotKey(false, true, true, false, 'K', u"kn.test.other", false));
    EXPECT_TRUE(other.infos.empty());
    EXPECT_FALSE(other.extras.hotKeys.registerHotKey(false, true, true, false, 'K', u"kn.test.other", true));
    ASSERT_EQ(other.infos.size(), 1u);
    EXPECT_EQ(other.infos[0], u"(1409) HotKey Ctrl+Shift+75 has been occupied by another application.");
    EXPECT_TRUE(other.extras.hotKeys.names().empty());
    // A failed registration keeps neither a name nor an atom.
    EXPECT_EQ(w::globalFindAtom(u"kn.test.other"), 0) << "a failed registration keeps no atom";

    for (uint32_t vk : {plat::VK_CONTROL, plat::VK_SHIFT, uint32_t('K')})
        screen()->injectKey(vk, true);
    for (uint32_t vk : {uint32_t('K'), plat::VK_SHIFT, plat::VK_CONTROL})
        screen()->injectKey(vk, false);
    // The chord is pressed, then released in reverse order. pumpUntil waits for the hot-key event,
    // which arrives through this thread's messages.
    ASSERT_TRUE(pumpUntil([&] { return !host.events.empty(); }));
    EXPECT_EQ(host.events, std::vector<int32_t>{s::gui::win::kEventHotKey});
    // isHotKey tells which registration fired.
    EXPECT_TRUE(keys.isHotKey(u"kn.test.open"));
    EXPECT_FALSE(keys.isHotKey(u"kn.test.other"));

    keys.unregisterAll();
    EXPECT_TRUE(keys.names().empty());
    // unregisterAll frees the chord, so the other window can now take it.
    EXPECT_TRUE(other.extras.hotKeys.registerHotKey(false, true, true, false, 'K', u"kn.test.other", true));
    other.extras.hotKeys.unregisterHotKey(u"kn.test.other");
    EXPECT_TRUE(other.extras.hotKeys.names().empty());
}

TEST_F(WindowExtrasTest, AnotherThreadRegistersThroughTheWindowsThread) {
    Host host;
    std::atomic<bool> done{false}, registered{false};
    std::thread caller([&] {
        // The registration runs on the window's thread, which is this test's, so the caller
        // returns only while the main thread pumps.
        registered = host.extras.hotKeys.registerHotKey(true, false, false, false, plat::VK_F4,
                                                        u"kn.test.thread", false);
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    caller.join();
    EXPECT_TRUE(registered.load());
    EXPECT_EQ(host.extras.hotKeys.names(), std::vector<std::u16string>{u"kn.test.thread"});
}

TEST_F(WindowExtrasTest, NumberedTimersRaiseTheirIdAndAreHandledOnlyWhenMarked) {
    Host host;
    // Timer number 7 with period 5. Its ticks stay unmarked here and so go on to default
    // processing.
    ASSERT_TRUE(host.extras.startTimer(7, 5));
    ASSERT_TRUE(pumpUntil([&] { return host.timerIds.size() >= 2; }));
    EXPECT_EQ(host.timerIds[0], 7u);
    EXPECT_GE(host.unhandledTimers, 2) << "unmarked ticks go on to default processing";
    host.extras.stopTimer(7);
    w::pumpPending();
    const size_t ticks = host.timerIds.size();
    // A timer started after it with the same period is due no sooner than it would be, and
    // the older of two due timers ticks first: once the new one has ticked twice, the
    // stopped one would have ticked too.
    ASSERT_TRUE(host.extras.startTimer(8, 5));
    // Counts ticks of an id recorded after timer 7 was stopped.
    auto ticksOf = [&](uint64_t id) {
        return std::count(host.timerIds.begin() + ptrdiff_t(ticks), host.timerIds.end(), id);
    };
    ASSERT_TRUE(pumpUntil([&] { return ticksOf(8) >= 2; }));
    host.extras.stopTimer(8);
    EXPECT_EQ(ticksOf(7), 0) << "a stopped timer ticks no more";

    // Which platform timer ids the extras take.
    struct Case {
        uintptr_t id;
        bool mark;
        bool handled;
    };
    // Id 3 is taken without marking, and the listed ids 7 through 9999 are not taken. From 10000
    // up, a tick is taken only when marked, and timerId reports the id minus 10000, e.g. 10042
    // gives 42.
    const Case cases[] = {{3, false, true},    {7, false, false},    {99, false, false},
                          {100, false, false}, {9999, false, false}, {10000, false, false},
                          {10000, true, true}, {10042, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.markTimers = c.mark;
        int32_t before = host.unhandledTimers;
        host.tick(c.id);
        EXPECT_EQ(host.unhandledTimers - before, c.handled ? 0 : 1);
        if (c.id >= 10000) {
            EXPECT_EQ(host.extras.timers.timerId(), c.id - 10000);
        }
    }
}

TEST_F(WindowExtrasTest, WithoutANativeWindowNothingStarts) {
    Host host;
    ASSERT_TRUE(host.extras.hotKeys.registerHotKey(false, true, false, false, 'Q', u"kn.test.gone", true));
    host.extras.opacity.set(50, false);
    w::destroyWindow(host.hwnd);
    // Destroying the native window frees its hot keys and their atoms and resets the opacity.
    EXPECT_TRUE(host.extras.hotKeys.names().empty()) << "the window's end lets its hot keys go";
    EXPECT_EQ(w::globalFindAtom(u"kn.test.gone"), 0);
    EXPECT_EQ(host.extras.opacity.current(), 100) << "the next window starts opaque";
    // With no handle, extrasWindow returns null, so the rest must neither start nor report
    // anything.
    host.hwnd = nullptr;
    EXPECT_FALSE(host.extras.timers.start(1, 10));
    EXPECT_FALSE(host.extras.hotKeys.registerHotKey(false, true, false, false, 'Q', u"kn.test.none", true));
    host.extras.opacity.set(50, false);
    host.extras.hover.set(true, 0, false, 5, 23, 23, false);
    host.extras.onMouseMove();
    EXPECT_EQ(host.extras.hover.runningTimers(), 0u);
    EXPECT_TRUE(host.infos.empty());
}

namespace {

// Forwards each event code to onEvent when one is set.
struct Listener : s::gui::events::IEventListener {
    std::function<void(int32_t)> onEvent;
    void handleEvent(s::base::IObject*, int32_t code) override {
        if (onEvent) onEvent(code);
    }
};

// Waits at most two seconds for what the window's thread does.
bool eventually(const std::function<bool()>& done) {
    // Polls without pumping, since the window's work happens on its own thread.
    uint64_t end = plat::thread::tickMs64() + 2000;
    while (!done()) {
        if (plat::thread::tickMs64() > end) return false;
        plat::thread::sleepMs(2);
    }
    return true;
}

} // namespace

// The toolkit's top-level window carries the extras: operations called from this thread run
// on the window's own thread, and its events reach the window's listeners.
TEST_F(WindowExtrasTest, TheTopLevelWindowRunsItsExtrasOnItsThread) {
    using s::gui::win::Window;
    // Calls made from this thread run on the window's own thread.
    Window* window = s::thread::take<Window>();
    ASSERT_NE(window, nullptr);
    window->setBounds(100, 100, 300, 200);
    window->show(true, false);
    w::Hwnd hwnd = window->handle();

    window->setOpacity(60, false);
    EXPECT_TRUE(w::getWindowLong(hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_LAYERED);
    EXPECT_EQ(screen()->hints(w::surfaceOf(hwnd)).opacity, 153);
    // Limited to top-most: opaque until the window keeps on top.
    window->setOpacity(60, true);
    // Limited to top-most, the window shows opaque until it keeps on top, and that change is
    // applied asynchronously, hence eventually.
    EXPECT_EQ(screen()->hints(w::surfaceOf(hwnd)).opacity, 255);
    window->setKeepOnTop(true);
    EXPECT_TRUE(eventually([&] { return screen()->hints(w::surfaceOf(hwnd)).opacity == 153; }));
    window->setKeepOnTop(false);
    window->setOpacity(100, false);

    std::atomic<int32_t> hotKeys{0}, timers{0};
    std::atomic<bool> wasOurs{false};
    std::atomic<uint64_t> timerId{0};
    Listener l;
    // The counters are atomics because this thread polls values that the window's thread writes
    // when it raises the events. Calling isHotKey and markTimerHandled from inside the event tells
    // which key fired and keeps the tick from default processing.
    l.onEvent = [&](int32_t code) {
        if (code == s::gui::IWindow::kHotKey) {
            wasOurs = window->isHotKey(u"kn.window.go");
            ++hotKeys;
        } else if (code == s::gui::IWindow::kTimer) {
            timerId = window->getTimerId();
            window->markTimerHandled();
            ++timers;
        }
    };
    window->addListener(s::gui::IWindow::kHotKey, &l);
    window->addListener(s::gui::IWindow::kTimer, &l);
    // Ctrl plus the Windows key plus 'G', without reporting a taken chord.
    ASSERT_TRUE(window->registerHotKey(false, true, false, true, 'G', u"kn.window.go", false));
    for (uint32_t vk : {plat::VK_CONTROL, plat::VK_LWIN, uint32_t('G')})
        screen()->injectKey(vk, true);
    for (uint32_t vk : {uint32_t('G'), plat::VK_LWIN, plat::VK_CONTROL})
        screen()->injectKey(vk, false);
    EXPECT_TRUE(eventually([&] { return hotKeys.load() == 1; }));
    EXPECT_TRUE(wasOurs.load());

    ASSERT_TRUE(window->startTimer(12, 5));
    EXPECT_TRUE(eventually([&] { return timers.load() >= 2; }));
    window->stopTimer(12);
    // The id read inside the timer event is the number the timer was started with.
    EXPECT_EQ(timerId.load(), 12u);

    // Shrinking on hover, with the window's real timers; a new size ends it.
    window->setHoverHide(true, 1, false, 5, 40, 30, false);
    screen()->injectMouseMove(150, 150);
    EXPECT_TRUE(eventually([&] { return window->isShrunk(); }));
    EXPECT_TRUE(eventually([&] {
        plat::Rect r;
        w::getWindowRect(hwnd, &r);
        return r.width() == 40 && r.height() == 30;
    }));
    screen()->injectMouseMove(600, 600);
    // A new size ends the shrinking at once, and the window takes exactly 320x220.
    window->setSize(320, 220);
    EXPECT_FALSE(window->isShrunk());
    plat::Rect r;
    w::getWindowRect(hwnd, &r);
    EXPECT_EQ(r.width(), 320);
    EXPECT_EQ(r.height(), 220);

    window->release(); // its end lets the hot key and its atom go
    // No atom for the name remains once the window is released.
    EXPECT_EQ(w::globalFindAtom(u"kn.window.go"), 0);
}
