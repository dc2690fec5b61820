// The top-level window's wiring on the headless display: its language pack and skinner
// taken by the components attached to it, a change of language carried to the window's own
// thread, its pop-up and tray menus, its wheel event, the clipboard-viewer chain and the
// pointer options (following, hiding).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "gui/drawer/ISkin.h"
#include "gui/drawer/IText.h"
#include "gui/drawer/Skinner.h"
#include "gui/events/IEventListener.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/Button.h"
#include "gui/win/Label.h"
#include "gui/win/LanguageRelay.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/TextField.h"
#include "gui/win/Toolkit.h"
#include "gui/win/UIThread.h"
#include "gui/win/Window.h"
#include "lang/ILangListener.h"
#include "lang/Localizer.h"
#include "platform/controls/Menu.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/shell/Shell.h"
#include "platform/thread/Thread.h"
#include "platform/window/Find.h"
#include "xml/Node.h"

using s::gui::IWindow;
using s::gui::menuitem::MenuItem;
using s::gui::win::Box;
using s::gui::win::Label;
using s::gui::win::MenuEx;
using s::gui::win::PopupMenu;
using s::gui::win::Window;
namespace w = plat::window;

namespace {

const char kPack[] = "<lang><languages>"
                     "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                     "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                     "</languages><entries>"
                     "<entry id=\"1\"><eng>File</eng><deu>Datei</deu></entry>"
                     "<entry id=\"2\"><eng>Open</eng><deu>Öffnen</deu></entry>"
                     "<entry id=\"3\"><eng>Exit</eng><deu>Beenden</deu></entry>"
                     "<entry id=\"4\"><eng>Name</eng><deu>Name des Films</deu></entry>"
                     "<entry id=\"5\"><eng>Restore</eng><deu>Wiederherstellen</deu></entry>"
                     "<entry id=\"500000\"><eng>Viewer</eng><deu>Betrachter</deu></entry>"
                     "</entries></lang>";

s::lang::Localizer* loadPack() {
    auto* l = s::thread::take<s::lang::Localizer>();
    l->setSystemLanguageName(u"English");
    auto* doc = s::thread::take<s::xml::Node>();
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1);
    l->load(doc);
    doc->release();
    l->selectLanguage(u"English");
    return l;
}

bool eventually(const std::function<bool()>& done, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Records the events it hears and the threads they arrived on.
struct Heard : s::gui::events::IEventListener, s::lang::ILangListener {
    std::mutex mutex;
    std::vector<int32_t> codes;
    std::set<uint32_t> threads;
    std::function<void(s::base::IObject*, int32_t)> also;
    // `also` runs first: what it records is there once the event is counted.
    void handleEvent(s::base::IObject* source, int32_t code) override {
        if (also) also(source, code);
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
        threads.insert(plat::thread::currentThreadId());
    }
    void languageChanged(s::lang::Localizer*, int32_t code) override { handleEvent(nullptr, code); }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return codes.size();
    }
    size_t countOf(int32_t code) {
        std::lock_guard<std::mutex> lock(mutex);
        return size_t(std::count(codes.begin(), codes.end(), code));
    }
};

class WindowWiring : public ::testing::Test {
  protected:
    void SetUp() override {
        screen = plat::display::useHeadless();
        screen->setTrayAvailable(true);
        window = s::thread::take<Window>();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->handle(), nullptr);
        window->setBounds(100, 100, 400, 300);
    }
    void TearDown() override {
        if (window) window->release();
        if (pack) pack->release();
        w::pumpPending();
    }
    uint32_t windowThread() const { return window->uiThread()->threadId(); }
    // The pop-up menu shown on the screen (placed and visible), or null.
    static w::Hwnd popupWindow() {
        w::Hwnd p = w::findWindow(plat::WC_POPUPMENU, nullptr);
        return p && w::isWindowVisible(p) ? p : nullptr;
    }
    void key(uint32_t vk) {
        screen->injectKey(vk, true);
        screen->injectKey(vk, false);
    }
    // Waits until the thread of `target` has handled every message posted to it before this
    // call: a job posted behind them runs after them (posted messages keep their order).
    bool drained(w::Hwnd target) {
        const int before = drains;
        return w::postMessage(target, s::gui::win::TKM_RUN, 0, reinterpret_cast<plat::LParam>(&drainJob)) &&
               eventually([&] { return drains.load() > before; });
    }

    plat::display::HeadlessDisplay* screen = nullptr;
    Window* window = nullptr;
    s::lang::Localizer* pack = nullptr;
    std::atomic<int> drains{0};
    const std::function<void()> drainJob = [this] { ++drains; };
};

// A change of language chosen on this thread reaches the caption, the menu bar with its
// pop-up, and the controls on the window's own thread, and leaves the marks of the menu.
TEST_F(WindowWiring, ALanguageSwitchFromAnotherThreadRelabelsEverythingOnTheWindowThread) {
    pack = loadPack();
    window->setLocalizer(pack);
    window->setTitleTextIds(500000, -1);

    Box* root = s::thread::take<Box>();
    root->setFullSize();
    MenuEx* bar = MenuEx::newMenuBar(100);
    auto* file = s::thread::take<PopupMenu>();
    file->setLocalizer(pack);
    file->setTitleId(1);
    file->addItem(MenuItem::newMenuItem(2, pack, 11, true));
    file->addItem(MenuItem::newMenuItem(3, pack, 12, false));
    bar->addPopup(file);
    Heard barHeard;
    bar->addLanguageListener(&barHeard);
    root->add(bar);
    // A label without a pack of its own takes the window's; a field keeps its own text.
    auto* label = s::thread::take<Label>();
    label->setTextId(4);
    root->add(label);
    auto* field = s::thread::take<s::gui::win::TextField>();
    field->setText(u"typed by the user", false);
    root->add(field);
    window->add(root);
    window->show(true, false);

    EXPECT_EQ(std::u16string(label->getText()), u"Name") << "attached, the label took the window's pack";
    EXPECT_EQ(std::u16string(window->getTitle()), u"Viewer");

    Heard probe;
    ASSERT_TRUE(s::gui::win::LanguageRelay::add(&window->languageRelay(), &probe));
    Heard changed;
    window->addListener(IWindow::kLanguageChanged, &changed);

    pack->selectLanguage(u"German");

    // All of it has happened when the switch returns, each part on the window's thread.
    EXPECT_EQ(std::u16string(window->getTitle()), u"Betrachter");
    EXPECT_EQ(std::u16string(bar->labelAt(0)), u"Datei");
    EXPECT_EQ(plat::controls::getMenuString(file->handle(), 11, plat::MF_BYCOMMAND), u"Öffnen");
    EXPECT_TRUE(file->isChecked(11));
    EXPECT_EQ(plat::controls::getMenuState(file->handle(), 11, plat::MF_BYCOMMAND) &
                  int32_t(plat::MF_CHECKED),
              int32_t(plat::MF_CHECKED))
        << "the check mark survives the relabelling";
    EXPECT_EQ(std::u16string(label->getText()), u"Name des Films");
    EXPECT_EQ(std::u16string(field->getText()), u"typed by the user");
    EXPECT_GT(label->getPreferredWidth(), 0);
    for (Heard* h : {&barHeard, &probe, &changed}) {
        EXPECT_EQ(h->count(), 1u);
        EXPECT_EQ(h->threads, std::set<uint32_t>{windowThread()}) << "relabelled on the window's thread";
    }
    EXPECT_NE(windowThread(), plat::thread::currentThreadId());

    // Detached, a component no longer hears of the window's changes.
    size_t before = window->languageRelay().listenerCount();
    s::gui::win::LanguageRelay::remove(&window->languageRelay(), &probe);
    EXPECT_EQ(window->languageRelay().listenerCount(), before - 1);
    pack->selectLanguage(u"English");
    EXPECT_EQ(probe.count(), 1u);
    EXPECT_EQ(std::u16string(label->getText()), u"Name");
    EXPECT_EQ(std::u16string(bar->labelAt(0)), u"File");
    window->release();
    window = nullptr;
}

// A control with a pack of its own follows that pack directly; a removed control leaves the
// window's relay.
TEST_F(WindowWiring, ControlsWithTheirOwnPackFollowItAndRemovedOnesLeaveTheRelay) {
    pack = loadPack();
    s::lang::Localizer* other = loadPack();
    window->setLocalizer(pack);
    auto* mine = s::thread::take<Label>();
    mine->setLocalizer(other);
    mine->setTextId(2);
    auto* taken = s::thread::take<Label>();
    taken->setTextId(3);
    size_t before = window->languageRelay().listenerCount();
    window->add(mine);
    window->add(taken);
    EXPECT_EQ(window->languageRelay().listenerCount(), before + 1) << "only the label without a pack";
    other->selectLanguage(u"German");
    EXPECT_EQ(std::u16string(mine->getText()), u"Öffnen");
    EXPECT_EQ(std::u16string(taken->getText()), u"Exit");
    pack->selectLanguage(u"German");
    EXPECT_EQ(std::u16string(taken->getText()), u"Beenden");
    // Removed (and released) on the window's thread, where the tree is laid out.
    s::gui::win::Toolkit::runOnThreadOf(window->handle(), [&] { window->remove(taken, false); });
    EXPECT_EQ(window->languageRelay().listenerCount(), before);
    window->release();
    window = nullptr;
    other->release();
}

// Attached to a skinned window, controls take its skin: the button its drawer, the label
// the skin's text colour; a change of skin reaches them.
TEST_F(WindowWiring, ControlsTakeTheWindowsSkinner) {
    s::gui::drawer::Skinner* skinner = s::gui::drawer::Skinner::newThinWindowSkinner();
    ASSERT_GE(skinner->getSkinCount(), 2u);
    skinner->selectSkin(skinner->getSkin(0)->getName());
    window->setSkinner(skinner);
    auto* button = s::thread::take<s::gui::win::Button>();
    button->setText(u"Copy");
    auto* label = s::thread::take<Label>();
    label->setText(u"Width");
    // A label whose caller chose its colour (black on a card of its own) keeps it.
    auto* black = s::thread::take<Label>();
    black->setText(u"Version");
    black->getFontSetting()->setTextColor(0, 0, 0);
    black->keepTextColour(true);
    window->add(button);
    window->add(label);
    window->add(black);
    auto textColour = [&](s::gui::drawer::ISkin* skin) {
        return skin->getText()->getStyle(1)->getTextColor();
    };
    EXPECT_EQ(button->getDrawer(), skinner->getCurrent()->getButton());
    EXPECT_EQ(label->getFontSetting()->getTextColor(), textColour(skinner->getCurrent()));
    EXPECT_EQ(black->getFontSetting()->getTextColor(), 0u);
    // A skin that names a face for its texts gives it to the controls.
    s::gui::drawer::ISkin* next = skinner->getSkin(1);
    next->getText()->getStyle(1)->setFaceName(u"DejaVu Serif");
    skinner->selectSkin(next->getName());
    EXPECT_EQ(button->getDrawer(), next->getButton());
    EXPECT_EQ(label->getFontSetting()->getTextColor(), textColour(next));
    EXPECT_EQ(black->getFontSetting()->getTextColor(), 0u);
    EXPECT_EQ(std::u16string(label->getFontSetting()->getFaceName()), u"DejaVu Serif");
    EXPECT_EQ(std::u16string(button->getFontSetting()->getFaceName()), u"DejaVu Serif");
    // One that names none leaves the controls' faces as they are.
    skinner->selectSkin(skinner->getSkin(2)->getName());
    EXPECT_EQ(std::u16string(label->getFontSetting()->getFaceName()), u"DejaVu Serif");
    window->release();
    window = nullptr;
    skinner->release();
}

// A right click in the window opens its pop-up menu below the pointer (events 3 and 19);
// the chosen item arrives at the menu's listeners on the window's thread.
TEST_F(WindowWiring, RightClickOpensThePopupMenuAndTheChoiceArrives) {
    auto* menu = s::thread::take<PopupMenu>();
    menu->addItem(MenuItem::newTextItem(u"Copy", 41));
    menu->addItem(MenuItem::newTextItem(u"Paste", 42));
    Heard chosen;
    menu->addListener(&chosen);
    window->setPopupMenu(menu, true);
    Heard events;
    window->addListener(IWindow::kRightDown, &events);
    window->addListener(IWindow::kPopupOpening, &events);
    window->show(true, false);
    screen->injectClick(250, 200, 1);
    ASSERT_TRUE(eventually([] { return popupWindow() != nullptr; }));
    plat::Rect r{};
    w::getWindowRect(popupWindow(), &r);
    EXPECT_EQ(r.left, 250);
    EXPECT_EQ(r.top, 200);
    key(plat::VK_DOWN);
    key(plat::VK_DOWN);
    key(plat::VK_RETURN);
    ASSERT_TRUE(eventually([&] { return chosen.count() == 1; }));
    EXPECT_EQ(menu->getSelectedId(), 42);
    EXPECT_EQ(chosen.threads, std::set<uint32_t>{windowThread()});
    EXPECT_EQ(events.codes, (std::vector<int32_t>{IWindow::kRightDown, IWindow::kPopupOpening}));
    EXPECT_TRUE(eventually([] { return popupWindow() == nullptr; }));
}

// A right click on the tray icon raises event 18 and opens the tray menu above the pointer,
// also while the window is hidden in the tray; its command reaches the menu.
TEST_F(WindowWiring, TrayIconRightClickOpensTheTrayMenu) {
    auto* menu = s::thread::take<PopupMenu>();
    menu->addItem(MenuItem::newTextItem(u"Restore", 51));
    menu->addItem(MenuItem::newTextItem(u"Exit", 52));
    Heard chosen;
    menu->addListener(&chosen);
    window->setTrayMenu(menu);
    Heard tray;
    window->addListener(IWindow::kTrayRightClick, &tray);
    window->show(true, false);
    window->iconizeToTray();
    ASSERT_TRUE(window->isInTray());
    auto icons = screen->trayIcons();
    ASSERT_EQ(icons.size(), 1u);
    screen->injectMouseMove(600, 700);
    ASSERT_TRUE(screen->injectTrayInput(icons[0].key, plat::WM_RBUTTONDOWN));
    ASSERT_TRUE(eventually([] { return popupWindow() != nullptr; }));
    plat::Rect r{};
    w::getWindowRect(popupWindow(), &r);
    EXPECT_EQ(r.bottom, 700) << "above the pointer";
    EXPECT_EQ(tray.count(), 1u);
    EXPECT_FALSE(w::isWindowVisible(window->handle())) << "the window stays in the tray";
    // A hidden window has no keyboard focus: the user clicks the first item.
    screen->injectClick(r.left + 12, r.top + 8);
    ASSERT_TRUE(eventually([&] { return chosen.count() == 1; }));
    EXPECT_EQ(menu->getSelectedId(), 51);
    window->release();
    window = nullptr;
    menu->release();
}

// The wheel over the window raises event 14 with the signed number of lines; without
// listeners the window leaves it alone.
TEST_F(WindowWiring, WheelRaisesEvent14WithTheLines) {
    window->show(true, false);
    screen->injectMouseMove(200, 200);
    std::atomic<int32_t> lines{0};
    Heard wheel;
    wheel.also = [&](s::base::IObject*, int32_t) { lines = window->getWheelLines(); };
    EXPECT_EQ(w::sendMessage(window->handle(), plat::WM_MOUSEWHEEL,
                             plat::WParam(uint32_t(uint16_t(-120)) << 16), plat::makeLParam(200, 200)),
              1)
        << "nobody listens";
    window->addListener(IWindow::kWheel, &wheel);
    uint32_t setting = 3;
    w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &setting, 0);
    screen->injectWheel(-120);
    ASSERT_TRUE(eventually([&] { return wheel.count() == 1; }));
    EXPECT_EQ(lines.load(), -int32_t(setting)) << "towards the user";
    screen->injectWheel(120);
    ASSERT_TRUE(eventually([&] { return wheel.count() == 2; }));
    EXPECT_EQ(lines.load(), int32_t(setting));
}

// Windows in the clipboard-viewer chain each hear of every change of the clipboard (event
// 27), also after one of them left the chain.
TEST_F(WindowWiring, ClipboardViewersHearEveryChangeAlongTheChain) {
    Window* second = s::thread::take<Window>();
    Heard first, other;
    window->addListener(IWindow::kClipboardChanged, &first);
    second->addListener(IWindow::kClipboardChanged, &other);
    window->setClipboardViewer(true);
    ASSERT_TRUE(eventually([&] { return first.count() == 1; })) << "joining tells the viewer once";
    second->setClipboardViewer(true);
    ASSERT_TRUE(eventually([&] { return other.count() == 1; }));
    // The newcomer heads the chain and passes what it hears on to the first.
    ASSERT_TRUE(eventually([&] { return first.count() == 2; }));
    auto copy = [](const std::u16string& text) {
        ASSERT_TRUE(plat::shell::openClipboard(nullptr));
        plat::shell::emptyClipboard();
        EXPECT_TRUE(plat::shell::setClipboardData(
            plat::shell::CF_UNICODETEXT, plat::shell::globalFromBytes(text.c_str(), (text.size() + 1) * 2)));
        plat::shell::closeClipboard();
    };
    copy(u"one");
    EXPECT_TRUE(eventually([&] { return first.count() == 3 && other.count() == 2; }));
    EXPECT_EQ(first.threads, std::set<uint32_t>{windowThread()});
    second->setClipboardViewer(false);
    EXPECT_FALSE(second->isClipboardViewer());
    copy(u"two");
    EXPECT_TRUE(eventually([&] { return first.count() == 4; })) << "the chain was mended";
    // The first viewer hears of it before it passes it on: once its thread is done with what
    // it was posted, and the second's with what reached it by then, the second would have
    // heard of it.
    ASSERT_TRUE(drained(window->handle()));
    ASSERT_TRUE(drained(second->handle()));
    EXPECT_EQ(other.count(), 2u);
    second->release();
    window->setClipboardViewer(false);
    copy(u"three"); // the change is posted to the head of the chain before this returns
    ASSERT_TRUE(drained(window->handle()));
    EXPECT_EQ(first.count(), 4u);
}

// A window that follows the pointer is centred under it and keeps up as it moves; with
// hide cursor the pointer disappears over the window and comes back over the tray icon.
TEST_F(WindowWiring, FollowCursorCentresTheWindowAndHideCursorHidesThePointer) {
    window->show(true, false);
    screen->injectMouseMove(300, 300);
    window->setFollowCursor(true);
    auto centredAt = [&](int32_t x, int32_t y) {
        plat::Rect r{};
        w::getWindowRect(window->handle(), &r);
        return r.left + r.width() / 2 == x && r.top + r.height() / 2 == y;
    };
    EXPECT_TRUE(eventually([&] { return centredAt(300, 300); }));
    screen->injectMouseMove(700, 500); // off the window: the timer catches up
    EXPECT_TRUE(eventually([&] { return centredAt(700, 500); }));
    window->setFollowCursor(false);
    Heard moved;
    window->addListener(IWindow::kMouseMoved, &moved);
    screen->injectMouseMove(650, 480); // over the window, which would recentre on it
    ASSERT_TRUE(drained(window->handle()));
    EXPECT_GE(moved.count(), 1u) << "the window saw the pointer move";
    EXPECT_TRUE(centredAt(700, 500)) << "no longer following";

    window->setHideCursor(true);
    screen->injectMouseMove(700, 505);
    EXPECT_TRUE(eventually([] { return w::getCursor() == nullptr; }));
    window->setShowTrayIcon(true);
    auto icons = screen->trayIcons();
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_TRUE(screen->injectTrayInput(icons[0].key, plat::WM_MOUSEMOVE));
    EXPECT_TRUE(eventually([] { return w::getCursor() == w::loadCursor(plat::IDC_ARROW); }));
    window->release(); // before the listener goes
    window = nullptr;
}

} // namespace
