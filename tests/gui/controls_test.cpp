/*
 * Tests the native-window controls on the headless display: each test adds pooled controls to a
 * column box that owns a top-level popup window, drives them by program calls, injected mouse and
 * keyboard input or direct messages, and then checks both the wrapper's state and the native
 * control's state. Listeners are recorders whose code lists are compared whole, so order and
 * repeats count. Input only takes effect after `w::pumpPending()` runs, so every helper that
 * injects input pumps before returning. Work that must come from another thread goes through
 * `onWorker`, which keeps this thread answering messages.
 */
#include "gui/drawer/button/win/Thin.h"
#include "gui/events/Disabler.h"
#include "gui/events/Enabler.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ComboBox.h"
#include "gui/win/Image.h"
#include "gui/win/Label.h"
#include "gui/win/ProgressBar.h"
#include "gui/win/RadioButton.h"
#include "gui/win/Slider.h"
#include "gui/win/Spacer.h"
#include "gui/win/TextEdit.h"
#include "gui/win/TextField.h"
#include "gui/win/Toolkit.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

#include "tests/gui/Canvas.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using s::gui::IComponent;
using s::gui::combobox::ComboBoxItem;
using s::gui::win::Box;
using s::gui::win::Toolkit;
using s::thread::take;
namespace sw = s::gui::win;
namespace w = plat::window;

namespace {

// Keeps each event code in arrival order and ignores the source, so a test can compare the exact
// sequence, repeats included.
struct Recorder : s::gui::events::IEventListener {
    std::vector<int32_t> codes;
    void handleEvent(s::base::IObject*, int32_t code) override { codes.push_back(code); }
};

// A component that writes down every enabled and editable change it is told.
class Dependent : public sw::ComponentBase<IComponent> {
    // Pooled, so `take<Dependent>()` may hand back a used instance; `reset` is what empties its
    // log.
    S_POOLED_OBJECT(Dependent, u"s_guitest_Dependent")
  public:
    // Resets the component's own state first, then the log, so a reused instance starts with no
    // calls recorded.
    void reset() override {
        resetComponent();
        calls.clear();
    }
    // Logs every call, even one that changes nothing, and then passes it on so that `isEnabled`
    // still follows.
    void setEnabled(bool on) override {
        calls.push_back(on ? "enable" : "disable");
        ComponentBase::setEnabled(on);
    }
    // Only logs; no editable state is kept or passed on.
    void setEditable(bool on) override { calls.push_back(on ? "editable" : "readonly"); }
    std::vector<std::string> calls;
};

// Controls in a column box whose native window is a top-level window of the headless screen.
class GuiControls : public ::testing::Test {
  protected:
    // The headless screen is chosen before any window exists, so the root window is created on it.
    void SetUp() override {
        plat::display::useHeadless();
        ASSERT_TRUE(Toolkit::ensureWindowClass());
        root = take<Box>();
        ASSERT_TRUE(root->createEx(0, sw::kWindowClassName, u"", plat::WS_POPUP, plat::Rect{0, 0, 400, 400},
                                   nullptr, 0));
        root->setBounds(0, 0, 400, 400);
        // The 4 px margins and gaps fix where added controls land, and the injected clicks and
        // pixel reads depend on those positions.
        root->setMargins(4);
        root->setVerticalGap(4);
        // `SW_SHOWNA` shows the window without activating it, so it is made active explicitly on
        // the next line.
        w::showWindow(root->handle(), plat::SW_SHOWNA);
        w::setActiveWindow(root->handle());
    }
    void TearDown() override {
        root->release();
        // Handles the messages the release queued, so none of them reach the next test.
        w::pumpPending();
    }
    static plat::display::HeadlessDisplay* screen() { return plat::display::useHeadless(); }
    // A click in the middle of the component, as the user makes it.
    static void click(IComponent* c) {
        // The point is 6 px in from the left edge and halfway down; for example, a control at
        // screen (4, 4) that is 20 high is clicked at (10, 14). The pump makes the click take
        // effect before the caller checks.
        screen()->injectClick(c->getScreenX() + 6, c->getScreenY() + c->getHeight() / 2);
        w::pumpPending();
    }
    // A full keystroke, down then up, handled before returning.
    static void key(uint32_t vk) {
        screen()->injectKey(vk, true);
        screen()->injectKey(vk, false);
        w::pumpPending();
    }

  public:
    // Returns its argument with its own type, so `add(take<T>())` gives a ready, attached control.
    template <class T> T* add(T* c) {
        root->add(c);
        return c;
    }
    // Runs `work` on another thread while this thread answers its messages (at most 10 s).
    static bool onWorker(const std::function<void()>& work) {
        // Captured by reference in the worker and polled here, so the loop knows when the work has
        // finished.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Pumping is what lets calls the worker makes into this thread's windows complete; without
        // it the worker would wait on them. The 1 ms sleep keeps the loop from spinning.
        while (!done && std::chrono::steady_clock::now() < deadline) {
            w::pumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        return done;
    }

  protected:
    // Made in `SetUp` and released in `TearDown`; every test's controls hang below it.
    Box* root = nullptr;
};

// ---- Only the user's changes are reported ----------------------------------------------

struct ChangeCase {
    // `make` builds the control and subscribes the recorder, `byProgram` changes it in code, which
    // must report nothing, `byUser` changes it by input, and `userCodes` are the codes that input
    // must report, in order.
    const char* name;
    std::function<IComponent*(GuiControls&, Recorder&)> make;
    std::function<void(IComponent*)> byProgram;
    std::function<void(IComponent*)> byUser;
    std::vector<int32_t> userCodes;
};

TEST_F(GuiControls, OnlyTheUsersChangesReachTheListeners) {
    const ChangeCase cases[] = {
        {"check box",
         [](GuiControls& f, Recorder& r) {
             auto* c = f.add(take<sw::CheckBox>());
             c->setText(u"Option");
             c->addCheckListener(&r);
             c->addUncheckListener(&r);
             return c;
         },
         [](IComponent* c) { static_cast<sw::CheckBox*>(c)->setChecked(true); },
         [](IComponent* c) {
             // The program left it checked, so the first click unchecks (code 2) and the second
             // checks (code 1), which gives the expected {2, 1}.
             click(c); // unchecks what the program checked
             click(c);
         },
         {2, 1}},
        {"text field",
         [](GuiControls& f, Recorder& r) {
             auto* t = f.add(take<sw::TextField>());
             t->setFixedWidth(120);
             t->addChangeListener(&r);
             return t;
         },
         [](IComponent* c) {
             auto* t = static_cast<sw::TextField*>(c);
             // Each form of setting the text from code, including `clear`, counts as a program
             // change.
             t->setText(u"set by code", false);
             t->setText(u"also by code");
             t->clear();
         },
         [](IComponent* c) {
             // The click gives focus; the typed "a" is the one user edit, reported as code 1.
             click(c);
             screen()->injectText(u"a");
             w::pumpPending();
         },
         {1}},
        {"combo box",
         [](GuiControls& f, Recorder& r) {
             auto* b = f.add(take<sw::ComboBox>());
             b->addItem(ComboBoxItem::make(u"One", u"1"));
             b->addItem(ComboBoxItem::make(u"Two", u"2"));
             b->addSelectionListener(&r);
             return b;
         },
         [](IComponent* c) { static_cast<sw::ComboBox*>(c)->setSelectedIndex(0); },
         [](IComponent* c) {
             // The list starts at index 0, so the Down key moves it to index 1: a single selection
             // change, code 0.
             w::setFocus(sw::nativeOf(c));
             key(plat::VK_DOWN);
         },
         {0}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        IComponent* control = c.make(*this, r);
        // Creation messages are handled first, so that anything they report is not mistaken for a
        // reaction to the program change.
        w::pumpPending();
        c.byProgram(control);
        // Pumping again lets a notification that is delivered late still show up in `r.codes`.
        w::pumpPending();
        EXPECT_TRUE(r.codes.empty());
        c.byUser(control);
        EXPECT_EQ(r.codes, c.userCodes);
        root->remove(control, true); // the box gives it back to its pool
    }
}

TEST_F(GuiControls, ProgramChangesStillChangeTheState) {
    auto* box = add(take<sw::CheckBox>());
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
    // The check reached the native button, not just the wrapper.
    EXPECT_EQ(w::sendMessage(sw::nativeOf(box), plat::BM_GETCHECK, 0, 0), plat::LResult(plat::BST_CHECKED));
    auto* combo = add(take<sw::ComboBox>());
    combo->addItem(ComboBoxItem::make(u"Auto", u"Auto"));
    combo->addItem(ComboBoxItem::make(u"Fixed", u"Fixed"));
    // "Fixed" is the second item, so the native list reports index 1 as well.
    EXPECT_TRUE(combo->setSelectedKey(u"Fixed"));
    EXPECT_EQ(combo->getSelectedIndex(), 1);
    EXPECT_EQ(w::sendMessage(sw::nativeOf(combo), plat::CB_GETCURSEL, 0, 0), 1);
    EXPECT_FALSE(combo->setSelectedKey(u"Missing"));
    // Values given before attachment reach the native control once it exists.
    auto* late = take<sw::CheckBox>();
    late->setChecked(true);
    late->setText(u"Late");
    add(late);
    EXPECT_EQ(w::sendMessage(sw::nativeOf(late), plat::BM_GETCHECK, 0, 0), plat::LResult(plat::BST_CHECKED));
    EXPECT_EQ(w::windowText(sw::nativeOf(late)), u"Late");
}

TEST_F(GuiControls, RadioButtonsReportEveryCheckMessage) {
    auto* a = add(take<sw::RadioButton>());
    auto* b = add(take<sw::RadioButton>());
    // Each `&` is doubled for the native control, so the two in "A && B" become four there.
    a->setText(u"A && B");
    b->setText(u"C");
    Recorder checks, unchecks;
    a->addCheckListener(&checks);
    a->addUncheckListener(&unchecks);
    a->setChecked(true); // quiet
    EXPECT_TRUE(checks.codes.empty());
    a->setChecked(true, true); // already checked: told again
    a->setChecked(true, true);
    // Code 0 once for each repeated call asked to notify; the quiet first call adds none.
    EXPECT_EQ(checks.codes, (std::vector<int32_t>{0, 0}));
    click(b); // the group takes the check from a
    EXPECT_EQ(unchecks.codes, (std::vector<int32_t>{0}));
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(w::windowText(sw::nativeOf(a)), u"A &&&& B") << "every & shows literally";
}

// Only changes are reported: the first `true` changes nothing, the first `false` disables, the
// repeated `false` changes nothing, and the last `true` enables, which leaves one code in each
// recorder.
TEST_F(GuiControls, EnableListenersHearOnlyChanges) {
    auto* box = add(take<sw::CheckBox>());
    Recorder enables, disables;
    box->addEnableListener(&enables);
    box->addDisableListener(&disables);
    box->setEnabled(true);
    box->setEnabled(false);
    box->setEnabled(false);
    box->setEnabled(true);
    EXPECT_EQ(enables.codes.size(), 1u);
    EXPECT_EQ(disables.codes.size(), 1u);
    EXPECT_TRUE(box->isEnabled());
}

// `latchedAfterClicks` holds the expected `isLatched()` after each click, in turn.
struct LatchCase {
    const char* name;
    bool latching, releasable;
    std::vector<bool> latchedAfterClicks;
};

// A releasable latch toggles on each click, while one that is not releasable stays latched; in
// every case each click still reports click (code 1) and toggle (code 2), even when the latch does
// not change.
TEST_F(GuiControls, ButtonsLatchAndStillReportClicks) {
    const LatchCase cases[] = {
        {"plain", false, false, {false, false}},
        {"releasable", true, true, {true, false}},
        {"not releasable", true, false, {true, true}},
    };
    for (const LatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = add(take<sw::Button>());
        b->setText(u"Press");
        b->setLatching(c.latching, c.releasable);
        Recorder clicks, toggles;
        b->addClickListener(&clicks);
        b->addToggleListener(&toggles);
        for (bool expected : c.latchedAfterClicks) {
            // The reflected click, as a click the hit test lets through reaches it.
            w::sendMessage(sw::nativeOf(b), plat::WM_APP + 4, 0, 0);
            EXPECT_EQ(b->isLatched(), expected);
        }
        EXPECT_EQ(clicks.codes, std::vector<int32_t>(c.latchedAfterClicks.size(), 1));
        EXPECT_EQ(toggles.codes, std::vector<int32_t>(c.latchedAfterClicks.size(), 2));
        root->remove(b, true);
    }
}

// Press (code 3) comes before click (code 1), and the button is no longer pressed once the button
// is released.
TEST_F(GuiControls, AButtonClickedByTheUserReportsPressAndClick) {
    auto* b = add(take<sw::Button>());
    b->setText(u"Go");
    Recorder r;
    b->addPressListener(&r);
    b->addClickListener(&r);
    click(b);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{3, 1}));
    EXPECT_FALSE(b->isPressed());
}

// The resizer text turns the button into a grip that resizes its window.
TEST_F(GuiControls, DraggingTheResizeGripResizesTheWindow) {
    auto* grip = add(take<sw::Button>());
    grip->setText(sw::Button::kResizerText);
    grip->setFixedWidth(16);
    grip->setFixedHeight(16);
    // Layout runs first, so the grip's screen position is final before the press is placed at its
    // centre (+8 of 16).
    root->relayout();
    int32_t x = grip->getScreenX() + 8, y = grip->getScreenY() + 8;
    screen()->injectMouseMove(x, y);
    screen()->injectButton(0, true);
    w::pumpPending();
    // Three moves of (10, 7) add up to (30, 21), so the 400×400 root becomes 430×421.
    for (int step = 1; step <= 3; ++step) {
        screen()->injectMouseMove(x + 10 * step, y + 7 * step);
        w::pumpPending();
    }
    screen()->injectButton(0, false);
    w::pumpPending();
    plat::Rect r;
    ASSERT_TRUE(w::getWindowRect(root->handle(), &r));
    EXPECT_EQ(r.width(), 430);
    EXPECT_EQ(r.height(), 421);
    EXPECT_FALSE(grip->isPressed());
}

// The swatch's colour is shown both without a drawer and through the `Thin` drawer.
TEST_F(GuiControls, AColourSwatchButtonShowsItsColourWithAndWithoutADrawer) {
    auto* plain = take<sw::Button>();
    plain->setColorSwatch(0x12, 0xC0, 0xFE);
    // The colour is kept as text: "#Color-" followed by six upper-case hex digits.
    EXPECT_TRUE(std::u16string(plain->getText()) == u"#Color-12C0FE");
    auto* skinned = take<sw::Button>();
    skinned->setDrawer(take<s::gui::drawer::button::win::Thin>(), true);
    skinned->setColorSwatch(255, 128, 0);
    for (sw::Button* b : {plain, skinned}) {
        b->setFixedWidth(40);
        b->setFixedHeight(24);
        add(b);
    }
    EXPECT_TRUE(plain->isColorSwatch());
    // A swatch that is not clickable still shows its colour.
    skinned->setClickable(false);
    for (sw::Button* b : {plain, skinned})
        b->repaint();
    w::present(root->handle());
    // (20, 12) is the centre of the 40×24 button.
    auto middle = [&](sw::Button* b) { return screen()->pixel(b->getScreenX() + 20, b->getScreenY() + 12); };
    EXPECT_EQ(middle(plain), plat::rgb(0x12, 0xC0, 0xFE));
    EXPECT_EQ(middle(skinned), plat::rgb(255, 128, 0));
    EXPECT_TRUE(screen()->writePng(guitest::screenshotPath("button_swatches"),
                                   plat::Rect{plain->getScreenX() - 4, plain->getScreenY() - 4,
                                              plain->getScreenX() + 64,
                                              skinned->getScreenY() + skinned->getHeight() + 4}));
    EXPECT_EQ(plain->getWidth(), 40);
    // Another text makes it an ordinary button again.
    plain->setText(u"#Color-12C0F");
    EXPECT_FALSE(plain->isColorSwatch());
}

// ---- Text handed over from another thread ----------------------------------------------

TEST_F(GuiControls, TextFromAWorkerIsSetAndLaidOutOnTheWindowsThread) {
    // The label's growth is measured against the width it prefers for "x".
    auto* label = add(take<sw::Label>());
    auto* edit = add(take<sw::TextEdit>());
    label->setText(u"x");
    int32_t narrow = label->getPreferredWidth();
    // The layout listener logs the thread each layout runs on, which must be this window thread.
    std::vector<std::thread::id> layoutThreads;
    struct LayoutSpy : s::gui::events::IEventListener {
        std::vector<std::thread::id>* seen;
        void handleEvent(s::base::IObject*, int32_t) override { seen->push_back(std::this_thread::get_id()); }
    } spy;
    spy.seen = &layoutThreads;
    root->addLayoutListener(&spy);

    // The worker calls the setters directly; they must return with the change made, while this
    // thread keeps pumping.
    ASSERT_TRUE(onWorker([&] {
        label->setText(u"A much longer text from the worker");
        edit->setText(u"first", false);
        edit->appendText(u"\nsecond", false);
        // The call returns with the change made.
        EXPECT_EQ(std::u16string(label->getText()), u"A much longer text from the worker");
    }));
    EXPECT_GT(label->getPreferredWidth(), narrow);
    EXPECT_EQ(w::windowText(sw::nativeOf(label)), u"A much longer text from the worker");
    // The stored `\n` becomes `\r\n` in the native edit.
    EXPECT_EQ(w::windowText(sw::nativeOf(edit)), u"first\r\nsecond");
    // The label grew: its parent lays out again; the text edit keeps its size and asks none.
    ASSERT_EQ(layoutThreads.size(), 1u);
    for (std::thread::id id : layoutThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

// ---- The text edit ---------------------------------------------------------------------

TEST_F(GuiControls, TextEditLineEnds) {
    // Taken without adding, so the text is first stored with no native control behind it.
    auto* edit = take<sw::TextEdit>();
    // "\r\n" and a lone "\r" are both stored as "\n"; only the native control gets "\r\n".
    edit->setText(u"a\r\nb\rc\n", false);
    EXPECT_EQ(std::u16string(edit->getText()), u"a\nb\nc\n") << "stored before attachment";
    add(edit);
    EXPECT_EQ(w::windowText(sw::nativeOf(edit)), u"a\r\nb\r\nc\r\n");
    edit->appendText(u"d\ne", false);
    EXPECT_EQ(std::u16string(edit->getText()), u"a\nb\nc\nd\ne");
    EXPECT_EQ(edit->getPreferredWidth(), 50);
    EXPECT_EQ(edit->getPreferredHeight(), 25);
}

// `follows` means the last line must show after the append; `keepsSelection` means the selection
// range must be unchanged.
struct AppendCase {
    const char* name;
    std::function<void(plat::window::Hwnd)> place; // where the reader is before the append
    bool follows;
    bool keepsSelection;
};

// Scrolled to the end or three lines above it, the view keeps following new text; scrolled to the
// top, it stays; with a selection, the view stays and the selection is kept.
TEST_F(GuiControls, AppendingKeepsTheReadersPlace) {
    const AppendCase cases[] = {
        {"at the end", [](w::Hwnd) {}, true, false},
        {"a few lines above the end", [](w::Hwnd h) { w::sendMessage(h, plat::EM_LINESCROLL, 0, -3); }, true,
         false},
        {"at the top", [](w::Hwnd h) { w::sendMessage(h, plat::EM_LINESCROLL, 0, -1000); }, false, false},
        {"with a selection at the end",
         [](w::Hwnd h) {
             // `n` counts the native text with its `\r\n` pairs; the selection covers the three
             // characters just before the last one.
             int32_t n = w::getWindowTextLength(h);
             w::sendMessage(h, plat::EM_SETSEL, plat::WParam(n - 4), n - 1);
         },
         false, true},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* edit = add(take<sw::TextEdit>());
        edit->setFixedWidth(300);
        edit->setFixedHeight(200); // well over five lines show
        root->relayout();
        std::u16string text;
        // 100 lines of "line N\n", 7 characters each, so 700 characters stored.
        for (int i = 0; i < 100; ++i)
            text += u"line " + std::u16string(1, char16_t(u'0' + i % 10)) + u"\n";
        edit->setText(text.c_str(), false);
        edit->scrollToEnd();
        w::Hwnd h = sw::nativeOf(edit);
        c.place(h);
        uint32_t selA = 0, selB = 0;
        w::sendMessage(h, plat::EM_GETSEL, reinterpret_cast<plat::WParam>(&selA),
                       reinterpret_cast<plat::LParam>(&selB));
        // Kept for the cases that must not scroll.
        int32_t firstBefore = int32_t(w::sendMessage(h, plat::EM_GETFIRSTVISIBLELINE, 0, 0));

        for (int i = 0; i < 10; ++i)
            edit->appendText(u"more\n", false);

        w::ScrollInfo si;
        si.mask = plat::SIF_ALL;
        ASSERT_TRUE(w::getScrollInfo(h, plat::SB_VERT, &si));
        int32_t first = int32_t(w::sendMessage(h, plat::EM_GETFIRSTVISIBLELINE, 0, 0));
        // At the bottom the first visible line is `max - page + 1`; for example, with max 109 and
        // a page of 20 it is 90.
        if (c.follows)
            EXPECT_EQ(first, si.max - int32_t(si.page) + 1) << "the last line shows";
        else
            EXPECT_EQ(first, firstBefore);
        if (c.keepsSelection) {
            uint32_t a = 0, b = 0;
            w::sendMessage(h, plat::EM_GETSEL, reinterpret_cast<plat::WParam>(&a),
                           reinterpret_cast<plat::LParam>(&b));
            EXPECT_EQ(a, selA);
            EXPECT_EQ(b, selB);
        }
        // Ten appends of "more\n" add 5 × 10 = 50 characters to the stored text.
        EXPECT_EQ(std::u16string(edit->getText()).size(), text.size() + 50);
        root->remove(edit, true);
    }
}

// Read-only set before attachment must reach the native style, and clearing it afterwards must
// remove `ES_READONLY` again.
TEST_F(GuiControls, ReadOnlyStateReachesTheNativeEdit) {
    auto* field = take<sw::TextField>();
    field->setEditable(false);
    add(field);
    EXPECT_TRUE(w::getWindowLong(sw::nativeOf(field), plat::GWL_STYLE) & plat::ES_READONLY);
    field->setEditable(true);
    EXPECT_FALSE(w::getWindowLong(sw::nativeOf(field), plat::GWL_STYLE) & plat::ES_READONLY);
    EXPECT_TRUE(field->isEditable());
}

// ---- Links -----------------------------------------------------------------------------

struct LinkCase {
    // `link` wires the check box to one or both dependents; `afterCheck` and `afterUncheck` are
    // the merged calls expected after each click, the second dependent's marked "/2".
    const char* name;
    std::function<void(sw::CheckBox*, IComponent*, IComponent*)> link;
    std::vector<std::string> afterCheck, afterUncheck;
};

// Links run on user checks only; repeated registrations each act, and several actions run in the
// order they were registered.
TEST_F(GuiControls, LinksFollowTheUsersChecks) {
    using V = std::vector<std::string>;
    const LinkCase cases[] = {
        {"linkEnabled", [](sw::CheckBox* b, IComponent* t, IComponent*) { b->linkEnabled(t); }, V{"enable"},
         V{"disable"}},
        {"linkEnabledInverse", [](sw::CheckBox* b, IComponent* t, IComponent*) { b->linkEnabledInverse(t); },
         V{"disable"}, V{"enable"}},
        {"enableOnCheck twice for one target",
         [](sw::CheckBox* b, IComponent* t, IComponent*) {
             // Registered twice, so one check enables twice; nothing is bound to the uncheck.
             b->enableOnCheck(t);
             b->enableOnCheck(t);
         },
         V{"enable", "enable"}, V{}},
        {"two targets in their order",
         [](sw::CheckBox* b, IComponent* t, IComponent* u) {
             // On uncheck t then u are disabled, in that order; on check only u is.
             b->disableOnUncheck(t);
             b->disableOnUncheck(u);
             b->disableOnCheck(u);
         },
         V{"disable/2"}, V{"disable", "disable/2"}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = add(take<sw::CheckBox>());
        box->setText(u"Linked");
        auto* t = take<Dependent>();
        auto* u = take<Dependent>();
        c.link(box, t, u);
        // Only `t` is checked for emptiness after the program changes.
        box->setChecked(true); // by the program: no link runs
        box->setChecked(false);
        EXPECT_TRUE(t->calls.empty());
        // Both targets' calls in one list, the second's marked.
        auto merged = [&] {
            V all = t->calls;
            for (const std::string& s : u->calls)
                all.push_back(s + "/2");
            t->calls.clear();
            u->calls.clear();
            return all;
        };
        click(box);
        EXPECT_EQ(merged(), c.afterCheck);
        click(box);
        EXPECT_EQ(merged(), c.afterUncheck);
        root->remove(box, true);
        // The dependents were never added to the root, so they are given back by hand.
        t->release();
        u->release();
    }
}

// Checking `a` applies its links; clicking `b` takes the check from `a`, which reverses them.
TEST_F(GuiControls, RadioLinksMakeDependentsEditable) {
    auto* a = add(take<sw::RadioButton>());
    auto* b = add(take<sw::RadioButton>());
    auto* field = add(take<sw::TextField>());
    a->linkEditable(field);
    a->linkEnabled(field);
    click(a);
    EXPECT_TRUE(field->isEditable());
    EXPECT_TRUE(field->isEnabled());
    click(b);
    EXPECT_FALSE(field->isEditable());
    EXPECT_FALSE(field->isEnabled());
}

// An `Enabler` acts only for events whose source is its owner; none of these objects is attached,
// so each is released by hand.
TEST_F(GuiControls, ALinkIgnoresOtherSources) {
    auto* owner = take<sw::CheckBox>();
    auto* other = take<sw::CheckBox>();
    auto* enabler = take<s::gui::events::Enabler>();
    auto* t = take<Dependent>();
    enabler->setOwner(owner);
    enabler->addTarget(t);
    // Another control and a null source are both ignored.
    enabler->handleEvent(other, 1);
    enabler->handleEvent(nullptr, 1);
    EXPECT_TRUE(t->calls.empty());
    enabler->handleEvent(owner, 12345); // the code is not looked at
    EXPECT_EQ(t->calls, std::vector<std::string>{"enable"});
    owner->release();
    other->release();
    enabler->release();
    t->release();
}

// ---- Localised texts -------------------------------------------------------------------

const char kPack[] = "<lang><languages>"
                     "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                     "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                     "</languages><entries>"
                     "<entry id=\"1\"><eng>Automatic</eng><deu>Automatisch</deu></entry>"
                     "<entry id=\"2\"><eng>Fixed</eng><deu>Fest</deu></entry>"
                     "<entry id=\"3\"><eng>Mode</eng><deu>Betriebsart des Programms</deu></entry>"
                     "</entries></lang>";

// The size leaves out the terminating zero; English is the language chosen at load.
TEST_F(GuiControls, TextsFollowTheLanguageAtOnce) {
    // Id 3 is much longer in German, which is what makes the label grow.
    s::lang::Localizer* loc = s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kPack),
                                                                sizeof kPack - 1, u"English");
    auto* label = add(take<sw::Label>());
    label->setLocalizer(loc);
    label->setTextId(3);
    auto* combo = add(take<sw::ComboBox>());
    combo->setLocalizer(loc);
    // Localised items take their text from the id and keep the given key; the third item's text is
    // literal and stays the same in any language.
    combo->addItem(ComboBoxItem::make(1, loc, u"Auto"));
    combo->addItem(ComboBoxItem::make(2, loc, u"Fixed"));
    combo->addItem(ComboBoxItem::make(u"100 %", u"Full"));
    combo->setSelectedIndex(1);
    Recorder selections;
    combo->addSelectionListener(&selections);
    int32_t englishWidth = label->getPreferredWidth();
    EXPECT_EQ(std::u16string(label->getText()), u"Mode");

    // The native texts change at once on this thread; the layout follows later.
    loc->selectLanguage(u"German");

    EXPECT_EQ(w::windowText(sw::nativeOf(label)), u"Betriebsart des Programms");
    EXPECT_GT(label->getPreferredWidth(), englishWidth);
    // After the pump the label has been laid out at its new preferred width.
    w::pumpPending(); // the window lays out once for all its relabelled controls
    EXPECT_EQ(label->getWidth(), label->getPreferredWidth());
    struct Expect {
        const char16_t* text;
        const char16_t* key;
    } expected[] = {{u"Automatisch", u"Auto"}, {u"Fest", u"Fixed"}, {u"100 %", u"Full"}};
    w::Hwnd h = sw::nativeOf(combo);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::u16string(combo->getItem(i)->getText()), expected[i].text);
        EXPECT_EQ(std::u16string(combo->getItem(i)->getKey()), expected[i].key);
        // Zeroed and 64 units long; the longest item text here, 25 characters, fits.
        char16_t buffer[64] = {};
        w::sendMessage(h, plat::CB_GETLBTEXT, plat::WParam(i), reinterpret_cast<plat::LParam>(buffer));
        EXPECT_EQ(std::u16string(buffer), expected[i].text);
    }
    EXPECT_EQ(combo->getSelectedIndex(), 1);
    EXPECT_EQ(w::sendMessage(h, plat::CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(selections.codes.empty()) << "a change of language is no change of selection";
    // An id of -1 leaves the label with empty text.
    label->setTextId(-1);
    EXPECT_EQ(std::u16string(label->getText()), u"");
    root->removeAll(true);
    loc->release();
}

// The language changes on a worker, yet the relabelling and every layout must happen on this
// thread once it pumps.
TEST_F(GuiControls, ALanguageChosenOnAnotherThreadRelabelsOnTheWindowsThread) {
    s::lang::Localizer* loc = s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kPack),
                                                                sizeof kPack - 1, u"English");
    auto* combo = add(take<sw::ComboBox>());
    combo->setLocalizer(loc);
    combo->addItem(ComboBoxItem::make(3, loc, u"Mode"));
    combo->setSelectedIndex(0);
    int32_t englishWidth = combo->getWidth();
    std::vector<std::thread::id> layoutThreads;
    struct LayoutSpy : s::gui::events::IEventListener {
        std::vector<std::thread::id>* seen;
        void handleEvent(s::base::IObject*, int32_t) override { seen->push_back(std::this_thread::get_id()); }
    } spy;
    spy.seen = &layoutThreads;
    root->addLayoutListener(&spy);
    // The extra pump handles anything the worker's change left queued.
    ASSERT_TRUE(onWorker([&] { loc->selectLanguage(u"German"); }));
    w::pumpPending();
    char16_t buffer[64] = {};
    w::sendMessage(sw::nativeOf(combo), plat::CB_GETLBTEXT, 0, reinterpret_cast<plat::LParam>(buffer));
    EXPECT_EQ(std::u16string(buffer), u"Betriebsart des Programms");
    EXPECT_GT(combo->getWidth(), englishWidth) << "laid out for the longer item";
    ASSERT_FALSE(layoutThreads.empty());
    for (std::thread::id id : layoutThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    root->removeAll(true);
    loc->release();
}

// ---- Images ----------------------------------------------------------------------------

s::image::win::BufferedImage* filled(uint8_t r, uint8_t g, uint8_t b) {
    // A 10×10 image filled with one opaque colour.
    auto* img = take<s::image::win::BufferedImage>();
    img->create(10, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            uint8_t* p = img->rowPointer(y) + x * 4;
            // Bytes are stored blue, green, red, alpha; rows are reached through `rowPointer`, so
            // any row padding is skipped.
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return img;
}

// The two frames animate; the picture sits inside the border until the image is made borderless.
TEST_F(GuiControls, ImagesShowTheirFramesInsideTheBorder) {
    auto* image = take<sw::Image>();
    image->addFrame(filled(255, 0, 0), true);
    image->addFrame(filled(0, 0, 255), true);
    image->setFrameDelay(20);
    // 10 px of picture plus 1 px of border on each side.
    EXPECT_EQ(image->getPreferredWidth(), 12) << "the picture and its border";
    image->setFixedWidth(22);
    image->setFixedHeight(22);
    add(image);
    EXPECT_EQ(image->getInnerWidth(), 20);
    // Repaints and presents before every read, since a pixel read sees only what has been composed
    // onto the screen.
    auto paintedColour = [&](int32_t x, int32_t y) {
        image->repaint();
        w::present(root->handle());
        return screen()->pixel(image->getScreenX() + x, image->getScreenY() + y);
    };
    // Column 0 is the border, drawn in the system button-shadow colour.
    EXPECT_EQ(paintedColour(0, 5), plat::gdi::getSysColor(plat::gdi::COLOR_BTNSHADOW));
    EXPECT_EQ(paintedColour(5, 5), plat::rgb(255, 0, 0));
    // The animation steps on (bounded wait).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (image->getCurrentFrame() == 0 && std::chrono::steady_clock::now() < deadline) {
        w::pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(image->getCurrentFrame(), 1);
    EXPECT_EQ(paintedColour(5, 5), plat::rgb(0, 0, 255));
    // Without the border the inner width is the full fixed 22 px.
    image->setBorderless(true);
    EXPECT_EQ(image->getInnerWidth(), 22);
    // Replaces both frames with one, and column 0 now shows the picture.
    image->setImage(filled(0, 255, 0), true); // one frame: no animation
    EXPECT_EQ(image->getFrameCount(), 1);
    EXPECT_EQ(paintedColour(0, 5), plat::rgb(0, 255, 0));
}

// ---- Spacers, sliders, progress bars ---------------------------------------------------

TEST_F(GuiControls, SpacersTakeNoRoomAcrossTheirBox) {
    // A spacer takes no room across its box: a vertical one in a row box has width 0, a horizontal
    // one in a column box has height 0, and the other two combinations keep the fixed 20×20.
    struct Case {
        bool rowBox, vertical;
        int32_t width, height;
    } cases[] = {{true, true, 0, 20}, {true, false, 20, 20}, {false, false, 20, 0}, {false, true, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.rowBox << " vertical " << c.vertical);
        Box* box = add(take<Box>());
        if (c.rowBox)
            box->setLayoutRow();
        else
            box->setLayoutColumn();
        auto* s = take<sw::Spacer>();
        // Before any size is set, the spacer prefers a width of 1.
        EXPECT_EQ(s->getPreferredWidth(), 1);
        s->setFixedWidth(20);
        s->setFixedHeight(20);
        if (c.vertical) s->setVertical();
        box->add(s);
        EXPECT_EQ(s->getPreferredWidth(), c.width);
        EXPECT_EQ(s->getPreferredHeight(), c.height);
        root->remove(box, true); // and the spacer with it
    }
}

// Values set before attachment and values set after both reach the native controls.
TEST_F(GuiControls, SliderAndProgressBarHandTheirValuesToTheNativeControls) {
    auto* bar = take<sw::ProgressBar>();
    bar->setRange(0, 10);
    bar->setPosition(4);
    add(bar);
    EXPECT_EQ(w::sendMessage(sw::nativeOf(bar), plat::PBM_GETPOS, 0, 0), 4);
    bar->setPosition(7);
    EXPECT_EQ(w::sendMessage(sw::nativeOf(bar), plat::PBM_GETPOS, 0, 0), 7);

    auto* slider = add(take<sw::Slider>());
    slider->setRange(0, 20);
    Recorder changes;
    slider->addChangeListener(&changes);
    // A position set by the program is passed to the native control without being reported.
    slider->setPosition(5);
    EXPECT_EQ(w::sendMessage(sw::nativeOf(slider), plat::TBM_GETPOS, 0, 0), 5);
    EXPECT_TRUE(changes.codes.empty());
    w::setFocus(sw::nativeOf(slider));
    // One step right moves the slider from 5 to 6 and reports one change, code 0.
    key(plat::VK_RIGHT);
    EXPECT_EQ(slider->getPosition(), 6);
    EXPECT_EQ(changes.codes, (std::vector<int32_t>{0}));
}

} // namespace
