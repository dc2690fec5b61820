/*
 * Exercises the MenuEx menu bar on a headless display. The fixture builds a popup window holding a
 * localized bar with two pop-up menus and one item entry. The interactive tests cannot step
 * through the pop-up's modal loop themselves, so a Script, run one step per tick of a thread timer
 * that the loop keeps serving, injects clicks, moves and keys and checks the bar's state as it
 * goes. Heard listeners record event codes and chosen command ids. The remaining tests cover
 * measuring, hit-testing, single-button mode, plain commands, relabelling on a language change,
 * and how a bar picks up a window's language pack.
 */
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/controls/Controls.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/window/Find.h"
#include "platform/window/Window.h"
#include "xml/Node.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/Canvas.h"

using s::gui::menuitem::MenuItem;
using s::gui::win::Box;
using s::gui::win::MenuEx;
using s::gui::win::PopupMenu;
using s::lang::Localizer;
namespace w = plat::window;

namespace {

// Ids 1 and 2 are the two pop-up titles, ids 3 to 6 are their items, and id 7 is the item entry on
// the bar.
const char kPack[] = "<lang><languages>"
                     "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                     "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                     "</languages><entries>"
                     "<entry id=\"1\"><eng>File</eng><deu>Datei</deu></entry>"
                     "<entry id=\"2\"><eng>View</eng><deu>Ansicht</deu></entry>"
                     "<entry id=\"3\"><eng>Open</eng><deu>Öffnen</deu></entry>"
                     "<entry id=\"4\"><eng>Exit</eng><deu>Beenden</deu></entry>"
                     "<entry id=\"5\"><eng>Keep on top</eng><deu>Immer im Vordergrund</deu></entry>"
                     "<entry id=\"6\"><eng>Easy drag</eng><deu>Leicht ziehen</deu></entry>"
                     "<entry id=\"7\"><eng>About</eng><deu>Über</deu></entry>"
                     "</entries></lang>";

// The pack is parsed into a node, loaded into the localizer, and the node is released. English is
// then selected, and also set as the system language.
Localizer* loadPack() {
    Localizer* l = s::thread::take<Localizer>();
    l->setSystemLanguageName(u"English");
    s::xml::Node* doc = s::thread::take<s::xml::Node>();
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1);
    l->load(doc);
    doc->release();
    l->selectLanguage(u"English");
    return l;
}

// Records every event code it hears. For code 0 coming from the bar, it also records the selected
// id at the moment of the event. The fixture uses a second instance only to count opens.
struct Heard : s::gui::events::IEventListener {
    MenuEx* bar = nullptr;
    std::vector<int32_t> codes;
    std::vector<int32_t> selected;
    void handleEvent(s::base::IObject* source, int32_t code) override {
        codes.push_back(code);
        if (source == bar && code == 0) selected.push_back(bar->getSelectedId());
    }
};

// A script run step by step from a thread timer, which the pop-up's loop keeps serving:
// each step runs until it answers true, then the next one starts. A script that stalls is
// ended after its tick budget (the open menu is closed so the test goes on).
struct Script {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    // A budget of 400 ticks at 15 ms each is about 6 seconds. That is below run's default 8-second
    // limit, so a stall is normally caught by the budget and recorded in stalledAt.
    int ticks = 0;
    int budget = 400;
    int stalledAt = -1; // the step that ran out of ticks
    bool done() const { return next >= steps.size(); }
    bool finished() const { return done() && stalledAt < 0; }
    static Script* running;
    // A plain static function, as the timer callback requires, so it finds the script through
    // running. Each call retries the current step until that step returns true. Once the budget is
    // spent, it marks the step, skips to the end so done() holds, and ends any open menu loop.
    static void tick(w::Hwnd, uint32_t, uintptr_t, uint32_t) {
        Script* s = running;
        if (!s || s->done()) return;
        if (++s->ticks > s->budget) {
            s->stalledAt = int(s->next);
            s->next = s->steps.size();
            plat::controls::endMenu();
            return;
        }
        if (s->steps[s->next]()) ++s->next;
    }
    // Runs the script, pumping the thread's messages, for at most `limit`.
    void run(std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
        // running is set before the timer starts. A null window with id 0 makes it a thread timer
        // firing every 15 ms. After the loop ends, the timer is killed and one last pump is done
        // before running is cleared.
        running = this;
        uintptr_t id = w::setTimer(nullptr, 0, 15, &Script::tick);
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            w::pumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        w::killTimer(nullptr, id);
        w::pumpPending();
        running = nullptr;
    }
};
Script* Script::running = nullptr;

// A clock frozen at whatever the test sets. One test installs it with setClock, and TearDown
// removes it again.
uint64_t fakeNow = 0;
uint64_t fakeClock() {
    return fakeNow;
}

// A window of the toolkit holding a bar with "File" (Open, Exit), "View" (Keep on top, a
// checked item, Easy drag) and an item entry "About".
class MenuBar : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = plat::display::useHeadless();
        ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
        pack = loadPack();
        root = s::thread::take<Box>();
        // The creation rectangle is left, top, right, bottom, which matches the bounds of 40, 40
        // with size 400 × 200 set next. SW_SHOWNA shows the window without activating it.
        ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                                   plat::Rect{40, 40, 440, 240}, nullptr, 0));
        root->setBounds(40, 40, 400, 200);
        root->setBackgroundColor(250, 250, 250, false);
        w::showWindow(root->handle(), plat::SW_SHOWNA);

        bar = MenuEx::newMenuBar(100);
        bar->setLocalizer(pack);
        file = s::thread::take<PopupMenu>();
        file->setLocalizer(pack);
        file->setTitleId(1);
        // Going by the checks below, the arguments are the text id, the pack, the command id, and
        // whether the item starts checked. "Keep on top" is therefore command 21 and starts
        // checked.
        file->addItem(MenuItem::newMenuItem(3, pack, 11, false));
        file->addItem(MenuItem::newSeparator());
        file->addItem(MenuItem::newMenuItem(4, pack, 12, false));
        view = s::thread::take<PopupMenu>();
        view->setLocalizer(pack);
        view->setTitleId(2);
        view->addItem(MenuItem::newMenuItem(5, pack, 21, true));
        view->addItem(MenuItem::newMenuItem(6, pack, 22, false));
        bar->addPopup(file);
        bar->addPopup(view);
        bar->addItem(MenuItem::newMenuItem(7, pack, 31, false));
        // bar is set before the listener is added, so the listener can recognise events that come
        // from the bar.
        heard.bar = bar;
        bar->addListener(&heard);
        bar->addOpenListener(&opened);
        root->add(bar);
        w::pumpPending();
    }
    void TearDown() override {
        MenuEx::setClock(nullptr);
        root->release(); // and the bar with its menus
        pack->release();
        w::pumpPending();
    }
    // The screen point in the middle of entry i.
    plat::Point entryCentre(int32_t i) const {
        // Entry rectangles are in the bar's client coordinates. They are converted to screen
        // coordinates because the display injects input at screen points.
        plat::Rect r = bar->entryRect(i);
        plat::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        w::clientToScreen(bar->handle(), &p);
        return p;
    }
    plat::Point entryBottomLeft(int32_t i) const {
        plat::Rect r = bar->entryRect(i);
        plat::Point p{r.left, r.bottom};
        w::clientToScreen(bar->handle(), &p);
        return p;
    }
    static plat::Rect popupRect() {
        plat::Rect r{};
        // Finds a window of the pop-up menu class. When none exists, the rectangle stays empty, so
        // popupBelow answers false.
        if (w::Hwnd p = w::findWindow(plat::WC_POPUPMENU, nullptr)) w::getWindowRect(p, &r);
        return r;
    }
    // The pop-up shown is the one below entry i.
    bool popupBelow(int32_t i) const {
        plat::Point at = entryBottomLeft(i);
        plat::Rect r = popupRect();
        // The pop-up must be non-empty and have its top-left corner exactly at the entry's
        // bottom-left corner.
        return r.right > r.left && r.left == at.x && r.top == at.y;
    }
    void key(uint32_t vk) {
        screen->injectKey(vk, true);
        screen->injectKey(vk, false);
    }

    plat::display::HeadlessDisplay* screen = nullptr;
    Localizer* pack = nullptr;
    Box* root = nullptr;
    MenuEx* bar = nullptr;
    PopupMenu* file = nullptr;
    PopupMenu* view = nullptr;
    Heard heard, opened;
};

TEST_F(MenuBar, TakesItsParentsWidthAndMeasuresItsEntries) {
    // The minimum width is 0 and the preferred width is the parent's inner width, so the bar spans
    // the full 400 pixels. The entries follow each other with no gaps, each as tall as the bar.
    EXPECT_EQ(bar->getMinimumWidth(), 0);
    EXPECT_EQ(bar->getPreferredWidth(), root->getInnerWidth());
    EXPECT_EQ(bar->getWidth(), 400);
    ASSERT_EQ(bar->entryCount(), 3);
    int32_t left = 0;
    for (int32_t i = 0; i < 3; ++i) {
        plat::Rect r = bar->entryRect(i);
        EXPECT_EQ(r.left, left) << i;
        EXPECT_GT(r.right - r.left, 12) << "text and both paddings";
        EXPECT_EQ(r.bottom - r.top, bar->getHeight());
        left = r.right;
    }
    EXPECT_GT(bar->getHeight(), 6);
    // Setting the last entry at the right moves it to end at the bar's right edge, so x 398 hits
    // entry 2.
    bar->setLastEntryAtRight(true);
    EXPECT_EQ(bar->entryRect(2).right, 400);
    EXPECT_EQ(bar->entryAt(398, 2), 2);
}

TEST_F(MenuBar, HitsBetweenEntriesFallThrough) {
    struct Case {
        int32_t x;
        plat::LResult answer;
    };
    const plat::Rect last = bar->entryRect(2);
    // A point 2 pixels in lies on the first entry and counts as client area. A point 20 pixels
    // past the last entry is transparent, so the hit passes to the window below.
    for (const Case& c : {Case{2, plat::HTCLIENT}, Case{last.right + 20, plat::HTTRANSPARENT}}) {
        plat::Point p{c.x, 2};
        w::clientToScreen(bar->handle(), &p);
        EXPECT_EQ(w::sendMessage(bar->handle(), plat::WM_NCHITTEST, 0, plat::makeLParam(p.x, p.y)), c.answer)
            << c.x;
    }
}

// Click a title, follow the mouse to the next title, go back with Left, choose an item.
TEST_F(MenuBar, OpensOnClickSwitchesOnHoverAndWithArrowsAndReportsTheChoice) {
    std::vector<bool> seen;
    Script script;
    plat::Point file0 = entryCentre(0), view1 = entryCentre(1);
    script.steps = {
        [&] {
            screen->injectClick(file0.x, file0.y);
            return true;
        },
        [&] {
            // Each guard waits until the pop-up shows under the expected entry. Until then the
            // step returns false and is tried again on the next tick.
            if (!popupBelow(0) || !bar->popupWindow()) return false;
            seen.push_back(bar->isPopupOpen() && bar->hotIndex() == 0);
            // The screenshot of an open menu.
            w::pumpPending();
            w::present(root->handle());
            w::present(w::findWindow(plat::WC_POPUPMENU, nullptr));
            plat::Rect r = popupRect();
            EXPECT_TRUE(screen->writePng(guitest::screenshotPath("menu_bar_open"),
                                         plat::Rect{30, 30, std::max(r.right + 10, 450), r.bottom + 10}));
            screen->injectMouseMove(view1.x, view1.y);
            return true;
        },
        [&] {
            if (!popupBelow(1) || bar->hotIndex() != 1) return false;
            seen.push_back(bar->isPopupOpen());
            key(plat::VK_LEFT);
            return true;
        },
        [&] {
            if (!popupBelow(0) || bar->hotIndex() != 0) return false;
            key(plat::VK_RIGHT); // "Open" is no sub-menu: on to View
            return true;
        },
        [&] {
            if (!popupBelow(1) || bar->hotIndex() != 1) return false;
            // Two Down keys move to the second item of View, and Return chooses command 22.
            key(plat::VK_DOWN);
            key(plat::VK_DOWN);
            key(plat::VK_RETURN); // "Easy drag"
            return true;
        },
        [&] { return !heard.selected.empty(); },
    };
    script.run();
    EXPECT_TRUE(script.finished()) << "stalled at step " << script.stalledAt;
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(heard.selected, std::vector<int32_t>{22});
    EXPECT_EQ(opened.codes, (std::vector<int32_t>{1, 1, 1, 1})) << "File, View, File, View";
    // After the choice, the bar is closed, no entry is hot, and no pop-up window remains.
    EXPECT_FALSE(bar->isPopupOpen());
    EXPECT_EQ(bar->hotIndex(), -1);
    EXPECT_EQ(w::findWindow(plat::WC_POPUPMENU, nullptr), nullptr);
}

// A click on the open title closes its pop-up; the press that closed a pop-up does not
// open it again, a later one does.
TEST_F(MenuBar, ClosingClickDoesNotReopen) {
    // The fake clock stays at 10000 throughout the script, so the pop-up's close is recorded at
    // that time. The cases then show that a press 100 or 500 later is ignored and one 501 later
    // opens the pop-up.
    MenuEx::setClock(&fakeClock);
    fakeNow = 10000;
    plat::Point file0 = entryCentre(0);
    Script script;
    script.steps = {
        [&] {
            screen->injectClick(file0.x, file0.y);
            return true;
        },
        [&] {
            if (!popupBelow(0)) return false;
            screen->injectClick(file0.x, file0.y);
            return true;
        },
        [&] { return w::findWindow(plat::WC_POPUPMENU, nullptr) == nullptr && !bar->isPopupOpen(); },
    };
    script.run();
    ASSERT_TRUE(script.finished()) << "stalled at step " << script.stalledAt;
    EXPECT_EQ(opened.codes.size(), 1u);

    // The platform's own loop takes a click outside the pop-up; a bar that sees the press
    // anyway (as it would where the click is passed on) keeps the guard.
    struct Case {
        uint64_t after;
        bool opens;
    };
    for (const Case& c : {Case{100, false}, Case{500, false}, Case{501, true}}) {
        SCOPED_TRACE(c.after);
        fakeNow = 10000 + c.after;
        size_t before = opened.codes.size();
        Script again;
        again.steps = {
            [&] {
                // The mouse is moved over File and the button-down is sent straight to the bar.
                // This models a platform that passes the press on to the bar.
                screen->injectMouseMove(file0.x, file0.y);
                w::sendMessage(bar->handle(), plat::WM_LBUTTONDOWN, 0, 0);
                return true;
            },
            [&] {
                // When the press must not open anything, this step passes at once. Otherwise it
                // waits for the pop-up and closes it with Escape.
                if (!c.opens) return true;
                if (!popupBelow(0)) return false;
                key(plat::VK_ESCAPE);
                return true;
            },
            [&] { return w::findWindow(plat::WC_POPUPMENU, nullptr) == nullptr; },
        };
        again.run();
        // Each press gets its matching button-up before the next case starts.
        w::sendMessage(bar->handle(), plat::WM_LBUTTONUP, 0, 0);
        EXPECT_TRUE(again.finished()) << "stalled at step " << again.stalledAt;
        EXPECT_EQ(opened.codes.size() - before, c.opens ? 1u : 0u);
        if (c.opens) fakeNow = 20000; // the guard again from the close just recorded
    }
}

// Passing over an item entry closes the pop-up but keeps the bar open: the next pop-up
// entry opens again without a click.
TEST_F(MenuBar, AnItemEntryBetweenKeepsTheBarOpen) {
    plat::Point file0 = entryCentre(0), view1 = entryCentre(1), about2 = entryCentre(2);
    std::vector<bool> seen;
    Script script;
    script.steps = {
        [&] {
            screen->injectClick(file0.x, file0.y);
            return true;
        },
        [&] {
            if (!popupBelow(0)) return false;
            screen->injectMouseMove(about2.x, about2.y);
            return true;
        },
        [&] {
            // The step waits until About is hot and no pop-up window exists, then records that the
            // bar itself is still open.
            if (bar->hotIndex() != 2 || w::findWindow(plat::WC_POPUPMENU, nullptr)) return false;
            seen.push_back(bar->isPopupOpen());
            screen->injectMouseMove(view1.x, view1.y);
            return true;
        },
        [&] {
            if (!popupBelow(1)) return false;
            key(plat::VK_ESCAPE);
            return true;
        },
        [&] { return !bar->isPopupOpen() && w::findWindow(plat::WC_POPUPMENU, nullptr) == nullptr; },
    };
    script.run();
    EXPECT_TRUE(script.finished()) << "stalled at step " << script.stalledAt;
    EXPECT_EQ(seen, std::vector<bool>{true});
    // Only File and View are opened. Passing over the item entry does not count as an open.
    EXPECT_EQ(opened.codes.size(), 2u);
    EXPECT_TRUE(heard.selected.empty()) << "passing over an item does not choose it";
    EXPECT_EQ(bar->hotIndex(), -1);
}

TEST_F(MenuBar, SingleButtonBarIsItsFirstEntryEverywhere) {
    bar->setSingleButton(true);
    struct Case {
        int32_t x, y, entry;
    };
    // In single-button mode, any point within the bar's height is entry 0. Points at x -1 or at y
    // equal to the height lie outside the bar and give -1.
    for (const Case& c : {Case{1, 1, 0}, Case{390, 5, 0}, Case{-1, 5, -1}, Case{10, bar->getHeight(), -1}})
        EXPECT_EQ(bar->entryAt(c.x, c.y), c.entry) << c.x << "," << c.y;
}

TEST_F(MenuBar, ItemEntriesAreChosenByAClick) {
    plat::Point about = entryCentre(2);
    // An item entry is chosen without entering any pop-up loop, so one pump is enough to deliver
    // the event.
    screen->injectClick(about.x, about.y);
    w::pumpPending();
    EXPECT_EQ(heard.selected, std::vector<int32_t>{31});
    EXPECT_TRUE(opened.codes.empty());
    // A command that no entry holds is ignored.
    w::sendMessage(bar->handle(), plat::WM_COMMAND, plat::makeWParam(999, 0), 0);
    EXPECT_EQ(heard.selected.size(), 1u);
    // Command 12 is the "Exit" item in the File pop-up, and it is reported like a choice made from
    // the menu.
    w::sendMessage(bar->handle(), plat::WM_COMMAND, plat::makeWParam(12, 0), 0);
    EXPECT_EQ(heard.selected, (std::vector<int32_t>{31, 12}));
}

TEST_F(MenuBar, ChangeOfLanguageRelabelsTitlesAndItemsAndKeepsChecks) {
    Heard relabelled;
    bar->addLanguageListener(&relabelled);
    int32_t widthBefore = bar->entryRect(1).right - bar->entryRect(1).left;
    pack->selectLanguage(u"German");
    // The language listener hears exactly one event, with code 0.
    EXPECT_EQ(relabelled.codes, std::vector<int32_t>{0});
    const std::vector<std::u16string> titles = {u"Datei", u"Ansicht", u"Über"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::u16string(bar->labelAt(i)), titles[size_t(i)]);
    // "Ansicht" needs more room than "View", so entry 1 must have been measured again.
    EXPECT_GT(bar->entryRect(1).right - bar->entryRect(1).left, widthBefore) << "measured again";
    EXPECT_EQ(plat::controls::getMenuString(view->handle(), 0, plat::MF_BYPOSITION), u"Immer im Vordergrund");
    EXPECT_TRUE(bar->isChecked(21));
    // The check mark set when the menu was built survives the change of label.
    EXPECT_NE(plat::controls::getMenuState(view->handle(), 0, plat::MF_BYPOSITION) & plat::MF_CHECKED, 0);
    EXPECT_TRUE(bar->setChecked(21, false));
    EXPECT_FALSE(bar->isChecked(21));
    EXPECT_FALSE(bar->setChecked(31, true)) << "item entries are not searched";
}

// Put in a window, the bar follows the window's language pack; one given its own keeps it.
TEST(MenuBarInAWindow, TakesTheWindowsLanguagePackUnlessItHasOne) {
    plat::display::useHeadless();
    Localizer* pack = loadPack();
    Localizer* own = loadPack();
    s::gui::win::Window* window = s::thread::take<s::gui::win::Window>();
    ASSERT_NE(window, nullptr);
    window->setLocalizer(pack);
    // The localizer is set on the window before the bars are added. plain inherits it when added,
    // while given keeps the one it already has.
    MenuEx* plain = MenuEx::newMenuBar(100);
    MenuEx* given = MenuEx::newMenuBar(100);
    given->setLocalizer(own);
    window->add(plain); // attached on the window's thread
    window->add(given);
    EXPECT_NE(plain->handle(), nullptr);
    EXPECT_EQ(plain->localizer(), pack);
    EXPECT_EQ(given->localizer(), own);
    window->release(); // and the bars
    own->release();
    pack->release();
}

} // namespace
