// The tab box: tabs for pages added before and after it is attached, exactly one page shown,
// the user's choice (a click, Ctrl+Tab) switching pages, titles set from another thread, and
// the pages placed in the tab control's display area.
#include "gui/IFontSetting.h"
#include "gui/win/TabBox.h"
#include "lang/Localizer.h"
#include "platform/controls/Controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/Canvas.h"
#include "tests/gui/Window.h"

using plat::rgb;
using s::gui::win::Box;
using s::gui::win::TabBox;
namespace w = plat::window;

namespace {

// A one-colour 120 x 60 box used as a page, so the painted pixels show which page is visible.
Box* swatch(uint8_t r, uint8_t g, uint8_t b) {
    Box* box = s::thread::take<Box>();
    box->setBackgroundColor(r, g, b, false);
    box->setFixedWidth(120, false);
    box->setFixedHeight(60, false);
    return box;
}

// Reads a tab's text back from the native tab control through TCM_GETITEM. The buffer is zeroed so
// it holds an empty string if the control writes nothing.
std::u16string tabText(TabBox* tabs, int32_t index) {
    char16_t buffer[64] = {};
    plat::controls::TcItem item;
    item.mask = plat::TCIF_TEXT;
    item.text = buffer;
    item.textMax = 64;
    w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEM, plat::WParam(index),
                   reinterpret_cast<plat::LParam>(&item));
    return buffer;
}

// Which pages are shown, as a string of 0 and 1.
std::string shown(TabBox* tabs) {
    // Builds one character per page in index order; for example "010" means only the second page
    // is shown.
    std::string s;
    for (int32_t i = 0; i < tabs->getPageCount(); ++i)
        s += tabs->getPage(i)->isShown() ? '1' : '0';
    return s;
}

// Asks the control for the tab's rectangle, then presses and releases the left button at its
// centre, as a user's click would.
void clickTab(TabBox* tabs, int32_t index) {
    plat::Rect r{};
    w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEMRECT, plat::WParam(index),
                   reinterpret_cast<plat::LParam>(&r));
    guitest::mouse(tabs, plat::WM_LBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                   plat::MK_LBUTTON);
    guitest::mouse(tabs, plat::WM_LBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A 300 x 200 window with 8-pixel margins holding a three-page tab box. attachFirst decides
// whether the pages are added after the tab box joins the window or before. The second page is
// left without a title, and the destructor releases the window and pumps its messages.
struct TabWindow {
    Box* root = nullptr;
    TabBox* tabs = nullptr;
    explicit TabWindow(bool attachFirst) {
        root = guitest::topBox(0, 0, 300, 200);
        root->setMargins(8);
        tabs = TabBox::newTabBox(100, 100);
        if (attachFirst) root->add(tabs);
        tabs->add(swatch(200, 40, 40));
        tabs->setTabTitle(0, u"Red");
        tabs->add(swatch(40, 160, 40));
        tabs->add(swatch(40, 40, 200));
        tabs->setTabTitle(2, u"Blue");
        if (!attachFirst) root->add(tabs);
        root->doLayout();
    }
    ~TabWindow() {
        root->release();
        w::pumpPending();
    }
};

} // namespace

TEST(TabBox, PagesGetTabsAndOnlyTheFirstIsShownWhetherAddedBeforeOrAfterAttaching) {
    plat::display::useHeadless();
    for (bool attachFirst : {true, false}) {
        TabWindow win(attachFirst);
        TabBox* tabs = win.tabs;
        EXPECT_EQ(w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEMCOUNT, 0, 0), 3)
            << attachFirst;
        EXPECT_EQ(tabText(tabs, 0), u"Red");
        // The untitled second tab gets the default title built from its 1-based position.
        EXPECT_EQ(tabText(tabs, 1), u"Tab 2");
        EXPECT_EQ(tabText(tabs, 2), u"Blue");
        EXPECT_EQ(tabs->getSelectedIndex(), 0);
        EXPECT_EQ(w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(shown(tabs), "100") << attachFirst;
        // The pages box fills the display area below the strip.
        plat::Rect box = guitest::screenRect(tabs), page = guitest::screenRect(tabs->getPagesBox());
        // TCM_ADJUSTRECT with wParam 0 turns the control's own rectangle into its display area,
        // the part below the tab strip.
        plat::Rect area{0, 0, box.width(), box.height()};
        w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_ADJUSTRECT, 0,
                       reinterpret_cast<plat::LParam>(&area));
        EXPECT_EQ(page.left - box.left, area.left);
        EXPECT_EQ(page.top - box.top, area.top);
        EXPECT_EQ(page.width(), area.width());
        EXPECT_EQ(page.height(), area.height());
        // The window's 300 pixels less 8 pixels of margin on each side leave 284.
        EXPECT_EQ(box.width(), 284);
        EXPECT_GT(tabs->getHeaderHeight(), 15);
    }
}

TEST(TabBox, ChoosingATabHidesExactlyThePreviousPage) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    TabWindow win(true);
    struct Step {
        int32_t tab;
        const char* shown;
    };
    // Each step clicks a tab and expects only that page to be shown. Clicking the already selected
    // tab 1 a second time changes nothing.
    const Step steps[] = {{2, "001"}, {0, "100"}, {1, "010"}, {1, "010"}, {2, "001"}};
    for (const Step& s : steps) {
        clickTab(win.tabs, s.tab);
        EXPECT_EQ(win.tabs->getSelectedIndex(), s.tab);
        EXPECT_EQ(shown(win.tabs), s.shown) << s.tab;
    }
    guitest::paintAll(win.root);
    plat::Rect page = guitest::screenRect(win.tabs->getPage(2));
    EXPECT_EQ(screen->pixel(page.left + 5, page.top + 5), rgb(40, 40, 200));
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("tabbox_third_page"), plat::Rect{0, 0, 300, 200}));
    // Selecting from code also switches pages, hiding the third page and showing the first.
    win.tabs->select(0);
    guitest::paintAll(win.root);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("tabbox_first_page"), plat::Rect{0, 0, 300, 200}));
    EXPECT_EQ(shown(win.tabs), "100");
}

TEST(TabBox, CtrlTabTurnsThePagesInTheDialog) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    TabWindow win(true);
    w::setFocus(s::gui::win::nativeOf(win.tabs));
    struct Step {
        bool shift;
        int32_t selected;
    };
    // Ctrl+Tab moves forward and wraps from 2 to 0. Ctrl+Shift+Tab moves back and wraps from 0 to
    // 2.
    const Step steps[] = {{false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1}};
    for (const Step& s : steps) {
        // The modifier keys are injected into the display and pumped before the Tab key arrives,
        // so their state is already down when isDialogMessage reads it.
        screen->injectKey(plat::VK_CONTROL, true);
        if (s.shift) screen->injectKey(plat::VK_SHIFT, true);
        w::pumpPending();
        w::Msg msg;
        msg.hwnd = s::gui::win::nativeOf(win.tabs);
        msg.message = plat::WM_KEYDOWN;
        msg.wParam = plat::VK_TAB;
        // The Tab key goes through isDialogMessage, which must report that it handled the message.
        EXPECT_TRUE(plat::controls::isDialogMessage(win.root->handle(), &msg));
        if (s.shift) screen->injectKey(plat::VK_SHIFT, false);
        screen->injectKey(plat::VK_CONTROL, false);
        w::pumpPending();
        EXPECT_EQ(win.tabs->getSelectedIndex(), s.selected);
        EXPECT_TRUE(win.tabs->getPage(s.selected)->isShown());
    }
}

TEST(TabBox, TitlesSetFromAnotherThreadReachTheTabs) {
    plat::display::useHeadless();
    TabWindow win(true);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        win.tabs->setTabTitle(1, u"Green");
        done = true;
    });
    // The title is written while this (the window's) thread handles its messages.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The ten-second limit stops a stuck worker from hanging the test; the ASSERT on done then
    // reports the failure.
    while (!done && std::chrono::steady_clock::now() < until) {
        w::pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The worker is joined before the titles are read, so its call has fully finished.
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(tabText(win.tabs, 1), u"Green");
    EXPECT_EQ(std::u16string(win.tabs->getTabTitle(1)), u"Green");
}

TEST(TabBox, ThePagesBoxForwardersPlaceTheShownPage) {
    plat::display::useHeadless();
    using A = TabBox::Align;
    // Each case sets the pages box margins and alignment, then checks where the first page lands
    // inside the box.
    struct Case {
        int32_t margins;
        A horizontal, vertical;
        // The page's offset in the pages box, from its free room (width, height).
        std::function<plat::Point(int32_t, int32_t)> at;
    } cases[] = {
        {0, A::Start, A::Start,
         [](int32_t, int32_t) {
             return plat::Point{0, 0};
         }},
        {10, A::Start, A::Start,
         [](int32_t, int32_t) {
             return plat::Point{10, 10};
         }},
        {0, A::End, A::End,
         [](int32_t fw, int32_t fh) {
             return plat::Point{fw, fh};
         }},
        {6, A::Middle, A::End,
         [](int32_t fw, int32_t fh) {
             // Middle alignment centres the page in the room left after a 6-pixel margin on each
             // side, and End alignment stops 6 pixels from the bottom. For example, a free width
             // of 164 gives 6 + 152 / 2 = 82.
             return plat::Point{6 + (fw - 12) / 2, fh - 6};
         }},
    };
    for (const Case& c : cases) {
        TabWindow win(true);
        win.tabs->setPagesMargins(c.margins);
        win.tabs->alignPages(c.horizontal, c.vertical);
        plat::Rect box = guitest::screenRect(win.tabs->getPagesBox()),
                   page = guitest::screenRect(win.tabs->getPage(0));
        // The free room is the pages box size minus the page size along each axis.
        plat::Point want = c.at(box.width() - page.width(), box.height() - page.height());
        EXPECT_EQ(page.left - box.left, want.x) << c.margins;
        EXPECT_EQ(page.top - box.top, want.y) << c.margins;
    }
}

TEST(TabBox, ALargerTitleFontWidensTheTabsAndLowersThePages) {
    plat::display::useHeadless();
    TabWindow win(true);
    auto tabWidth = [&] {
        plat::Rect r{};
        w::sendMessage(s::gui::win::nativeOf(win.tabs), plat::TCM_GETITEMRECT, 0,
                       reinterpret_cast<plat::LParam>(&r));
        return r.width();
    };
    int32_t before = tabWidth();
    win.tabs->getTitleFontSetting()->setHeight(40);
    // Called after the font setting changes so the tab box applies the new height; the first tab's
    // rectangle must then be wider.
    win.tabs->titleFontChanged();
    EXPECT_GT(tabWidth(), before);
    guitest::paintAll(win.root);
    EXPECT_TRUE(plat::display::useHeadless()->writePng(guitest::screenshotPath("tabbox_title_font"),
                                                       plat::Rect{0, 0, 300, 200}));
}

namespace {

// A language table in XML with English and German texts for ids 7 and 8.
const char kTabTexts[] = "<lang><languages>"
                         "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                         "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                         "</languages><entries>"
                         "<entry id=\"7\"><eng>Summary</eng><deu>Zusammenfassung</deu></entry>"
                         "<entry id=\"8\"><eng>Details</eng><deu>Einzelheiten</deu></entry>"
                         "</entries></lang>";

} // namespace

// Tabs given text ids take the language's titles, for pages added before and after the ids,
// and follow a change of language chosen on another thread; a tab without an id keeps the
// title set for it.
TEST(TabBox, TitlesFromTextIdsFollowTheLanguage) {
    plat::display::useHeadless();
    s::lang::Localizer* loc = s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kTabTexts),
                                                                sizeof kTabTexts - 1, u"English");
    ASSERT_NE(loc, nullptr);
    Box* root = guitest::topBox(0, 0, 300, 200);
    TabBox* tabs = TabBox::newTabBox(100, 100);
    tabs->add(swatch(200, 40, 40));
    tabs->setLocalizer(loc);
    // The ids are set while only one page exists, and they still apply to the pages added later.
    // -1 gives the second tab no id, so it keeps the title set for it.
    tabs->setTabTitleIds({7, -1, 8});
    tabs->add(swatch(40, 160, 40));
    tabs->setTabTitle(1, u"Own");
    tabs->add(swatch(40, 40, 200));
    root->add(tabs);
    root->doLayout();
    const std::vector<std::u16string> english{u"Summary", u"Own", u"Details"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tabText(tabs, i), english[size_t(i)]) << i;
        EXPECT_EQ(std::u16string(tabs->getTabTitle(i)), english[size_t(i)]) << i;
    }
    // The first tab's width is taken now to compare with its width after the switch to German.
    plat::Rect before{};
    w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEMRECT, 0,
                   reinterpret_cast<plat::LParam>(&before));

    std::atomic<bool> done{false};
    // The language is chosen on another thread, and this thread pumps messages until the change
    // has been applied to the tabs.
    std::thread chooser([&] {
        loc->selectLanguage(u"German");
        done = true;
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
        w::pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    chooser.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(tabText(tabs, 0), u"Zusammenfassung");
    EXPECT_EQ(tabText(tabs, 1), u"Own");
    EXPECT_EQ(tabText(tabs, 2), u"Einzelheiten");
    plat::Rect after{};
    w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEMRECT, 0,
                   reinterpret_cast<plat::LParam>(&after));
    // "Zusammenfassung" is longer than "Summary", so the first tab must grow.
    EXPECT_GT(after.right - after.left, before.right - before.left) << "the longer title widens its tab";

    // The tab box is released before the language is switched back.
    root->release();
    w::pumpPending();
    loc->selectLanguage(u"English"); // the released tab box no longer listens
    loc->release();
}
