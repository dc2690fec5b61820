// The push button's input as the user makes it on the headless screen: a latched button that a
// click cannot release keeps the hit-transparent box around it from letting the press through,
// the wheel and the keys of a focused button go where the pointer and the window expect them,
// and holding an auto-repeat button repeats its press at once, after 500 ms, then every 100 ms.
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/Toolkit.h"
#include "platform/controls/Controls.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/gui/Window.h"

using s::gui::IBox;
using s::gui::win::Box;
using s::gui::win::Button;
using s::thread::take;
namespace sw = s::gui::win;
namespace w = plat::window;
using Clock = std::chrono::steady_clock;

namespace {

struct Recorder : s::gui::events::IEventListener {
    std::vector<int32_t> codes;
    std::vector<Clock::time_point> times;
    void handleEvent(s::base::IObject*, int32_t code) override {
        codes.push_back(code);
        times.push_back(Clock::now());
    }
    int32_t count(int32_t code) const { return int32_t(std::count(codes.begin(), codes.end(), code)); }
};

// A box that writes down the keys its children pass up to it and answers them with 0.
class KeyParent : public Box {
    S_POOLED_OBJECT(KeyParent, u"s_guitest_KeyParent")
  public:
    void reset() override {
        Box::reset();
        keys.clear();
    }
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        if (message != plat::WM_KEYDOWN) return Box::handleMessage(result, message, wParam, lParam);
        keys.push_back(uint32_t(wParam));
        result = 0;
        return true;
    }
    std::vector<uint32_t> keys;
};

// A button that notes, after each repeat tick it handles, which timer ticked, how many press
// notifications there were by then and the periods of both repeat timers.
class TickButton : public Button {
    S_POOLED_OBJECT(TickButton, u"s_guitest_TickButton")
  public:
    struct Tick {
        uintptr_t id;
        size_t presses;
        uint32_t delayPeriod, repeatPeriod;
    };
    void reset() override {
        Button::reset();
        ticks.clear();
        presses = nullptr;
    }
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override {
        bool handled = Button::handleMessage(result, message, wParam, lParam);
        if (message == plat::WM_TIMER && (wParam == kRepeatDelayTimer || wParam == kRepeatTimer))
            ticks.push_back(Tick{uintptr_t(wParam), presses ? presses->codes.size() : 0,
                                 w::getTimerPeriod(handle(), kRepeatDelayTimer),
                                 w::getTimerPeriod(handle(), kRepeatTimer)});
        return handled;
    }
    Recorder* presses = nullptr;
    std::vector<Tick> ticks;
};

// Answers this thread's messages until `done` holds, at most 10 s.
bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        w::pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Box* fixedBox(int32_t width, int32_t height) {
    Box* box = take<Box>();
    box->setFixedWidth(width, false);
    box->setFixedHeight(height, false);
    return box;
}

class ButtonInput : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = plat::display::useHeadless();
        root = guitest::topBox(0, 0, 400, 300);
        ASSERT_NE(root, nullptr);
        root->setLayoutRow();
        w::setActiveWindow(root->handle());
    }
    void TearDown() override {
        root->release();
        w::pumpPending();
    }
    static int32_t midX(const s::gui::IComponent* c) { return c->getScreenX() + c->getWidth() / 2; }
    static int32_t midY(const s::gui::IComponent* c) { return c->getScreenY() + c->getHeight() / 2; }
    // A click in the middle of the button gives it the focus, as a user's click does.
    void focusByClick(Button* b) {
        screen->injectClick(midX(b), midY(b));
        w::pumpPending();
        ASSERT_EQ(w::getFocus(), b->handle());
    }

    plat::display::HeadlessDisplay* screen = nullptr;
    Box* root = nullptr;
};

} // namespace

// ---- A latched button in a hit-transparent box ----------------------------------------

struct LatchedHitCase {
    const char* name;
    bool releasable, latched, enabled, onButton;
    plat::LResult boxAnswer;
};

TEST_F(ButtonInput, OnlyALatchedButtonThatCannotBeReleasedKeepsItsBoxFromLettingHitsThrough) {
    const LatchedHitCase cases[] = {
        {"latched for good", false, true, true, true, plat::HTCLIENT},
        {"latched, a click releases it", true, true, true, true, plat::HTTRANSPARENT},
        {"not latched", false, false, true, true, plat::HTTRANSPARENT},
        {"latched for good but disabled", false, true, false, true, plat::HTTRANSPARENT},
        {"beside a button latched for good", false, true, true, false, plat::HTTRANSPARENT},
    };
    for (const LatchedHitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Box* glass = fixedBox(300, 200); // hit-transparent, as a box is until it wants clicks
        root->add(glass);
        auto* b = take<Button>();
        b->setText(u"Hold");
        b->setLatching(true, c.releasable);
        glass->add(b);
        root->doLayout();
        b->setLatched(c.latched);
        b->setEnabled(c.enabled);
        int32_t x = c.onButton ? midX(b) : glass->getScreenX() + 250, y = c.onButton ? midY(b) : midY(glass);
        EXPECT_EQ(w::sendMessage(sw::nativeOf(glass), plat::WM_NCHITTEST, 0, plat::makeLParam(x, y)),
                  c.boxAnswer);
        root->remove(glass, true);
    }
}

TEST_F(ButtonInput, APressOnALatchedButtonStopsAtItsBox) {
    Recorder rootPresses;
    root->addClickListener(&rootPresses);
    Box* glass = fixedBox(300, 200);
    root->add(glass);
    auto* b = take<Button>();
    b->setText(u"Hold");
    b->setLatching(true, false);
    glass->add(b);
    root->doLayout();
    b->setLatched(true);
    // On the latched button the press stops at the box (the button itself lets it pass) ...
    screen->injectClick(midX(b), midY(b));
    w::pumpPending();
    EXPECT_EQ(rootPresses.count(IBox::kClicked), 0);
    EXPECT_TRUE(b->isLatched());
    // ... beside it the press falls through the box to the window under it.
    screen->injectClick(glass->getScreenX() + 250, midY(glass));
    w::pumpPending();
    EXPECT_EQ(rootPresses.count(IBox::kClicked), 1);
}

// ---- Wheel, keys and the dialog code -------------------------------------------------

struct WheelCase {
    const char* name;
    char pointerOver; // 'b' the button, 'a' its box beside it, 'o' the other box
    int32_t ownBoxTurns, otherBoxTurns;
};

TEST_F(ButtonInput, TheWheelOverAFocusedButtonGoesToItsBoxAndElsewhereToTheBoxUnderThePointer) {
    const WheelCase cases[] = {
        {"over the button", 'b', 1, 0},
        {"over its box", 'a', 1, 0},
        {"over the other box", 'o', 0, 1},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Box* own = fixedBox(180, 200);
        Box* other = fixedBox(180, 200);
        root->add(own);
        root->add(other);
        auto* b = take<Button>();
        b->setText(u"Focus");
        own->add(b);
        root->doLayout();
        Recorder ownTurns, otherTurns;
        own->addWheelListener(&ownTurns);
        other->addWheelListener(&otherTurns);
        focusByClick(b);
        const s::gui::IComponent* target = c.pointerOver == 'b'   ? static_cast<s::gui::IComponent*>(b)
                                           : c.pointerOver == 'a' ? own
                                                                  : other;
        int32_t x = c.pointerOver == 'a' ? own->getScreenX() + 170 : midX(target), y = midY(target);
        screen->injectMouseMove(x, y);
        screen->injectWheel(-120);
        w::pumpPending();
        EXPECT_EQ(ownTurns.count(IBox::kWheel), c.ownBoxTurns);
        EXPECT_EQ(otherTurns.count(IBox::kWheel), c.otherBoxTurns);
        root->remove(own, true);
        root->remove(other, true);
    }
}

struct KeyCase {
    const char* name;
    uint32_t vk;
    int32_t clicks; // the button's own keys still press it
};

TEST_F(ButtonInput, AFocusedButtonPassesItsKeysToItsBoxAndStillTakesItsOwn) {
    const KeyCase cases[] = {
        {"a letter", 'A', 0},
        {"Escape", plat::VK_ESCAPE, 0},
        {"Space", plat::VK_SPACE, 1},
        {"Enter", plat::VK_RETURN, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = take<KeyParent>();
        parent->setFixedWidth(300, false);
        parent->setFixedHeight(200, false);
        root->add(parent);
        auto* b = take<Button>();
        b->setText(u"Keys");
        parent->add(b);
        root->doLayout();
        focusByClick(b);
        Recorder clicks;
        b->addClickListener(&clicks);
        screen->injectKey(c.vk, true);
        screen->injectKey(c.vk, false);
        w::pumpPending();
        EXPECT_EQ(parent->keys, std::vector<uint32_t>{c.vk});
        EXPECT_EQ(clicks.count(Button::kClicked), c.clicks);
        root->remove(parent, true);
    }
}

TEST_F(ButtonInput, AButtonAsksTheDialogForAllKeys) {
    auto* b = take<Button>();
    b->setText(u"Keys");
    root->add(b);
    auto code = uint32_t(w::sendMessage(b->handle(), plat::WM_GETDLGCODE, 0, 0));
    EXPECT_TRUE(code & plat::DLGC_WANTALLKEYS);
    EXPECT_TRUE(code & plat::DLGC_BUTTON) << "the platform's answer is kept";
}

// ---- Auto-repeat -----------------------------------------------------------------------

TEST_F(ButtonInput, HoldingAnAutoRepeatButtonRepeatsAtOnceThenAfter500MsThenEvery100Ms) {
    auto* b = take<TickButton>();
    b->setText(u"Hold");
    b->setAutoRepeat(true);
    Recorder presses;
    b->addPressListener(&presses);
    b->presses = &presses;
    root->add(b);
    root->doLayout();
    w::Hwnd h = b->handle();

    // At once: one press, and the 500 ms delay starts.
    screen->injectMouseMove(midX(b), midY(b));
    screen->injectButton(0, true);
    w::pumpPending();
    ASSERT_EQ(presses.codes, std::vector<int32_t>{Button::kPressed});
    EXPECT_EQ(w::getTimerPeriod(h, Button::kRepeatDelayTimer), 500u);
    EXPECT_EQ(w::getTimerPeriod(h, Button::kRepeatTimer), 0u);

    // The delay's tick repeats the press and hands over to the 100 ms repeat; each of its
    // ticks repeats the press again.
    ASSERT_TRUE(pumpUntil([&] { return b->ticks.size() >= 4; }));
    for (size_t i = 0; i < b->ticks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b->ticks[i].id, i == 0 ? Button::kRepeatDelayTimer : Button::kRepeatTimer);
        EXPECT_EQ(b->ticks[i].presses, i + 2);
        EXPECT_EQ(b->ticks[i].delayPeriod, 0u);
        EXPECT_EQ(b->ticks[i].repeatPeriod, 100u);
    }
    // The first repeat waited the whole delay (the delay starts after the first press).
    EXPECT_GE(presses.times[1] - presses.times[0], std::chrono::milliseconds(499));

    // Off the button the repeats pause, and the button stays pressed.
    screen->injectMouseMove(root->getScreenX() + 390, root->getScreenY() + 290);
    w::pumpPending();
    size_t before = presses.codes.size(), ticksBefore = b->ticks.size();
    ASSERT_TRUE(pumpUntil([&] { return b->ticks.size() >= ticksBefore + 3; }));
    EXPECT_EQ(presses.codes.size(), before);
    EXPECT_TRUE(b->isPressed());
    // Back over it they go on.
    screen->injectMouseMove(midX(b), midY(b));
    ASSERT_TRUE(pumpUntil([&] { return presses.codes.size() > before; }));

    // Letting go stops both timers.
    screen->injectButton(0, false);
    w::pumpPending();
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(w::getTimerPeriod(h, Button::kRepeatDelayTimer), 0u);
    EXPECT_EQ(w::getTimerPeriod(h, Button::kRepeatTimer), 0u);
}
