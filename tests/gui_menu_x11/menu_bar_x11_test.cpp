// The menu bar on a real X server, used through xdotool: a click opens a title's pop-up,
// the pointer moving onto the next title switches pop-ups, Left and Right move between
// menus, and the chosen item arrives as its command. In a skinned top-level window the bar
// takes the skin's look, its menu opens over the window (screenshot menu_open_skinned.png)
// and a language chosen on another thread relabels the caption, the bar and its menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/Label.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Toolkit.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/controls/Controls.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Find.h"
#include "platform/window/Window.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"
#include "xml/Node.h"

using s::gui::menuitem::MenuItem;
using s::gui::win::Box;
using s::gui::win::MenuEx;
using s::gui::win::PopupMenu;
namespace w = plat::window;

namespace {

// Runs a client to its end, 5 seconds at most.
void run(const std::vector<std::string>& args) {
    // The outcome is dropped, so a client that fails or hangs shows up only as a later wait that
    // times out.
    kn::test::runFor(args, 5000);
}

// Registered during static initialisation, before any test runs; the screen is 1024x768 at 24 bits
// per pixel.
const auto* const server = kn::test::XServerEnvironment::add("1024x768x24");

// What the window's thread publishes for the driving thread: the entry whose pop-up is
// shown below it (-1: none) and the commands chosen.
std::atomic<int> shownBelow{-1};
// Zero means nothing has been chosen yet, and the waits test for a non-zero value, so every
// command id used here is non-zero (11 to 22).
std::atomic<int> chosen{0};
// publish and Chosen dereference this without a check, so it is set before the listener is added
// and before the timer is started.
MenuEx* watchedBar = nullptr;

struct Chosen : s::gui::events::IEventListener {
    void handleEvent(s::base::IObject* source, int32_t code) override {
        // Only code 0 from the watched bar counts as a choice; the id is read at that moment and
        // stored in an atomic so that the driving thread can read it safely.
        if (source == watchedBar && code == 0) chosen = watchedBar->getSelectedId();
    }
};

// Served by the pop-up's loop too: which entry the shown pop-up hangs from.
void publish(w::Hwnd, uint32_t, uintptr_t, uint32_t) {
    // An entry counts only when the visible pop-up's top-left corner exactly matches that entry's
    // bottom-left corner in screen coordinates. For example, an entry at {40,0,80,20} in the bar's
    // client area gives the client point (40,20), which is converted to screen coordinates before
    // the comparison; any other pop-up position leaves -1.
    int below = -1;
    w::Hwnd popup = w::findWindow(plat::WC_POPUPMENU, nullptr);
    plat::Rect r{};
    if (popup && w::isWindowVisible(popup) && w::getWindowRect(popup, &r))
        for (int32_t i = 0; i < watchedBar->entryCount(); ++i) {
            plat::Rect e = watchedBar->entryRect(i);
            plat::Point at{e.left, e.bottom};
            w::clientToScreen(watchedBar->handle(), &at);
            if (r.left == at.x && r.top == at.y) below = i;
        }
    // The result is stored once per tick, so the driving thread never sees a value from a scan
    // that is still in progress.
    shownBelow = below;
}

bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    // Polls every 10 ms for up to ms milliseconds and reports whether done became true in that
    // time.
    return kn::test::eventually(done, ms, 10);
}

TEST(MenuBarOnX11, ClickHoverArrowsAndChoice) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                               plat::Rect{100, 100, 500, 300}, nullptr, 0));
    root->setBounds(100, 100, 400, 200);
    root->setBackgroundColor(250, 250, 250, false);
    // SW_SHOWNA shows the window without activating it.
    w::showWindow(root->handle(), plat::SW_SHOWNA);

    MenuEx* bar = MenuEx::newMenuBar(100);
    PopupMenu* file = s::thread::take<PopupMenu>();
    file->setTitle(u"File");
    file->addItem(MenuItem::newTextItem(u"Open", 11));
    file->addItem(MenuItem::newTextItem(u"Exit", 12));
    PopupMenu* view = s::thread::take<PopupMenu>();
    view->setTitle(u"View");
    view->addItem(MenuItem::newTextItem(u"Keep on top", 21));
    view->addItem(MenuItem::newTextItem(u"Easy drag", 22));
    bar->addPopup(file);
    bar->addPopup(view);
    root->add(bar);
    watchedBar = bar;
    Chosen listener;
    bar->addListener(&listener);
    // Lets the bar finish laying out before centre reads its entry rectangles.
    w::pumpPending();

    // Gives the middle of entry i in screen coordinates as xdotool arguments. Both points are
    // computed here, before the user thread starts, so that thread never touches the bar.
    auto centre = [&](int32_t i) {
        plat::Rect r = bar->entryRect(i);
        plat::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        w::clientToScreen(bar->handle(), &p);
        return std::vector<std::string>{std::to_string(p.x), std::to_string(p.y)};
    };
    std::vector<std::string> fileAt = centre(0), viewAt = centre(1);
    // Only the user thread writes this; it is read after user.join(), which makes its contents
    // visible to this thread.
    std::vector<int> steps;
    std::atomic<bool> driverDone{false};
    // The user, on a thread of its own: the window's thread is inside the pop-up's loop.
    std::thread user([&] {
        // Gives the pump loop and the timer below time to start before the first click.
        usleep(300000);
        run({"xdotool", "mousemove", fileAt[0], fileAt[1], "click", "1"});
        // Each stage records 1 or 0 and the thread carries on, so the final vector shows which
        // stage failed instead of stopping at the first failure.
        steps.push_back(waitFor([] { return shownBelow == 0; }) ? 1 : 0);
        usleep(100000); // painted
        std::filesystem::create_directories(KN_SCREENSHOT_DIR);
        // The 420x220 crop at +90+90 frames the window (100,100 to 500,300) with 10 pixels to
        // spare on each side: 90+420 gives 510 and 90+220 gives 310.
        run({"import", "-window", "root", "-crop", "420x220+90+90",
             std::string(KN_SCREENSHOT_DIR) + "/menu_bar_open_x11.png"});
        run({"xdotool", "mousemove", viewAt[0], viewAt[1]});
        steps.push_back(waitFor([] { return shownBelow == 1; }) ? 1 : 0);
        run({"xdotool", "key", "Left"});
        steps.push_back(waitFor([] { return shownBelow == 0; }) ? 1 : 0);
        run({"xdotool", "key", "Right"}); // "Open" opens nothing: on to View
        steps.push_back(waitFor([] { return shownBelow == 1; }) ? 1 : 0);
        // Expected to land on the View item "Easy drag", whose command 22 is checked below.
        run({"xdotool", "key", "Down", "Down", "Return"});
        steps.push_back(waitFor([] { return chosen != 0; }) ? 1 : 0);
        driverDone = true;
    });
    // Every 15 ms on this thread, with no window attached, publish refreshes shownBelow for the
    // user thread's waits.
    uintptr_t timer = w::setTimer(nullptr, 0, 15, &publish);
    uint64_t end = plat::thread::tickMs64() + 30000;
    while (!driverDone && plat::thread::tickMs64() < end) {
        w::pumpPending();
        plat::thread::sleepMs(5);
        // From 28 seconds onwards, every pass asks any open menu to close, so the loop can still
        // end before its 30-second limit.
        if (plat::thread::tickMs64() > end - 2000) plat::controls::endMenu();
    }
    // Closes any pop-up still open before the join and before the isPopupOpen check.
    plat::controls::endMenu();
    user.join();
    // Stopped before the bar is released, so publish no longer reads watchedBar.
    w::killTimer(nullptr, timer);
    w::pumpPending();
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 1})) << "opened, hovered, left, right, chosen";
    EXPECT_EQ(chosen.load(), 22);
    EXPECT_FALSE(bar->isPopupOpen());
    root->release();
    w::pumpPending();
}

// Each entry maps an id to its text in each language; ids 1 to 7 label the menus and the label,
// and 500000 is the window title set below.
const char kPack[] = "<lang><languages>"
                     "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                     "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                     "</languages><entries>"
                     "<entry id=\"1\"><eng>File</eng><deu>Datei</deu></entry>"
                     "<entry id=\"2\"><eng>View</eng><deu>Ansicht</deu></entry>"
                     "<entry id=\"3\"><eng>Open a media file</eng><deu>Mediendatei öffnen</deu></entry>"
                     "<entry id=\"4\"><eng>Copy summary</eng><deu>Übersicht kopieren</deu></entry>"
                     "<entry id=\"5\"><eng>Exit</eng><deu>Beenden</deu></entry>"
                     "<entry id=\"6\"><eng>Keep on top</eng><deu>Immer im Vordergrund</deu></entry>"
                     "<entry id=\"7\"><eng>Drop a file here</eng><deu>Datei hierher ziehen</deu></entry>"
                     "<entry id=\"500000\"><eng>Viewer</eng><deu>Betrachter</deu></entry>"
                     "</entries></lang>";

TEST(MenuBarOnX11, OpenMenuInASkinnedWindowAndALanguageSwitchFromAnotherThread) {
    auto* pack = s::thread::take<s::lang::Localizer>();
    pack->setSystemLanguageName(u"English");
    auto* doc = s::thread::take<s::xml::Node>();
    // Subtracting one keeps the terminating NUL out of the parsed bytes.
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1);
    pack->load(doc);
    doc->release();
    pack->selectLanguage(u"English");
    s::gui::drawer::Skinner* skinner = s::gui::drawer::Skinner::newThinWindowSkinner();
    skinner->selectSkin(u"Khaki");

    auto* window = s::thread::take<s::gui::win::Window>();
    ASSERT_NE(window->handle(), nullptr);
    window->setBounds(150, 120, 420, 260);
    window->setLocalizer(pack);
    window->setTitleTextIds(500000, -1);
    window->setSkinner(skinner);
    Box* root = s::thread::take<Box>();
    root->setFullSize();
    root->setMargins(6);
    root->setVerticalGap(8);
    root->setTransparent(false);
    MenuEx* bar = MenuEx::newMenuBar(100);
    PopupMenu* file = s::thread::take<PopupMenu>();
    file->setLocalizer(pack);
    file->setTitleId(1);
    file->addItem(MenuItem::newMenuItem(3, pack, 11, false));
    file->addItem(MenuItem::newMenuItem(4, pack, 12, false));
    file->addItem(MenuItem::newSeparator());
    file->addItem(MenuItem::newMenuItem(5, pack, 13, false));
    PopupMenu* view = s::thread::take<PopupMenu>();
    view->setLocalizer(pack);
    view->setTitleId(2);
    view->addItem(MenuItem::newMenuItem(6, pack, 21, true));
    bar->addPopup(file);
    bar->addPopup(view);
    root->add(bar);
    auto* label = s::thread::take<s::gui::win::Label>();
    label->setTextId(7);
    root->add(label);
    window->add(root);
    window->show(true, true);
    // Only after show is the bar expected to draw with the skin's menu drawer.
    EXPECT_EQ(bar->drawerInForce(), skinner->getCurrent()->getMenu()) << "the bar took the window's skin";
    EXPECT_EQ(std::u16string(label->getText()), u"Drop a file here") << "the label took the window's pack";

    auto popupShown = [] {
        w::Hwnd p = w::findWindow(plat::WC_POPUPMENU, nullptr);
        return p && w::isWindowVisible(p);
    };
    plat::Rect e = bar->entryRect(0);
    plat::Point at{(e.left + e.right) / 2, (e.top + e.bottom) / 2};
    w::clientToScreen(bar->handle(), &at);
    usleep(300000);
    run({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    ASSERT_TRUE(waitFor(popupShown)) << "the File menu opened";
    usleep(200000); // painted
    plat::Rect popup{};
    w::getWindowRect(w::findWindow(plat::WC_POPUPMENU, nullptr), &popup);
    // The pop-up opens at or below the click point, so it does not cover its title.
    EXPECT_GE(popup.top, at.y);
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    // The crop reaches 10 pixels past whichever lies further out, the pop-up or the window edge
    // (150+420 = 570, 120+260 = 380), and it starts at 140,110. A pop-up ending at x 300 gives
    // 580, a width of 440.
    int32_t right = std::max(popup.right, 150 + 420) + 10, bottom = std::max(popup.bottom, 120 + 260) + 10;
    run({"import", "-window", "root", "-crop",
         std::to_string(right - 140) + "x" + std::to_string(bottom - 110) + "+140+110",
         std::string(KN_SCREENSHOT_DIR) + "/menu_open_skinned.png"});
    run({"xdotool", "key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return !popupShown(); })) << "Escape closed it";
    // The bar's own state must also clear, not just the pop-up window.
    EXPECT_TRUE(waitFor([&] { return !bar->isPopupOpen(); }));

    // The language chosen here, on the test's thread: all of it relabelled when the call
    // returns, on the window's thread.
    pack->selectLanguage(u"German");
    EXPECT_EQ(std::u16string(window->getTitle()), u"Betrachter");
    EXPECT_EQ(std::u16string(bar->labelAt(0)), u"Datei");
    EXPECT_EQ(std::u16string(bar->labelAt(1)), u"Ansicht");
    EXPECT_EQ(std::u16string(label->getText()), u"Datei hierher ziehen");
    // The lookup is by command 13 (Exit) rather than by position, so the separator before it does
    // not shift the index.
    EXPECT_EQ(plat::controls::getMenuString(file->handle(), 13, plat::MF_BYCOMMAND), u"Beenden");
    EXPECT_TRUE(view->isChecked(21));
    usleep(200000);
    run({"import", "-window", "root", "-crop", "440x280+140+110",
         std::string(KN_SCREENSHOT_DIR) + "/menu_bar_relabelled_x11.png"});

    // The window is released first, while the skinner and pack it was given still exist.
    window->release();
    skinner->release();
    pack->release();
}

} // namespace
