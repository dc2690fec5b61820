/*
 * Checks that a popup menu keeps its own item list and the native menu entries in step. The
 * fixture builds a "View" menu from a small two-language pack and nests a "Language" menu of
 * literal texts in it, and each test reads the native entries back by position. Texts follow the
 * pack's selected language, and check, grey and radio marks survive relabelling. Commands given to
 * the outer menu also reach the nested one, unknown ids change nothing, and a released menu stops
 * listening to the pack.
 */
#include "gui/menuitem/MenuItem.h"
#include "gui/win/PopupMenu.h"
#include "lang/Localizer.h"
#include "platform/controls/Menu.h"
#include "platform/display/Display.h"
#include "xml/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using s::gui::menuitem::MenuItem;
using s::gui::win::PopupMenu;
using s::lang::Localizer;
namespace pc = plat::controls;

namespace {

// Language pack in the form Localizer::load reads: languages by tag with an English and a native
// name, then entries by numeric id with one text per tag. Ids 1 to 5 are the text ids that the
// fixture and the tests pass to setTitleId, newMenuItem and setItemTextId.
const char kPack[] = "<lang><languages>"
                     "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                     "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                     "</languages><entries>"
                     "<entry id=\"1\"><eng>View</eng><deu>Ansicht</deu></entry>"
                     "<entry id=\"2\"><eng>Keep on top</eng><deu>Immer oben</deu></entry>"
                     "<entry id=\"3\"><eng>Easy drag</eng><deu>Leicht ziehen</deu></entry>"
                     "<entry id=\"4\"><eng>Export</eng><deu>Exportieren</deu></entry>"
                     "<entry id=\"5\"><eng>Language</eng><deu>Sprache</deu></entry>"
                     "</entries></lang>";

// The parsed length is sizeof kPack - 1, which leaves out the terminating NUL. The document is
// released right after load, so the tests rely on the localizer keeping what it needs. The caller
// releases the returned localizer.
Localizer* loadPack() {
    Localizer* l = s::thread::take<Localizer>();
    l->setSystemLanguageName(u"English");
    s::xml::Node* doc = s::thread::take<s::xml::Node>();
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1);
    l->load(doc);
    doc->release();
    // Languages are selected by their engName, as the first test does with "German" rather than
    // "Deutsch".
    l->selectLanguage(u"English");
    return l;
}

struct Listener : s::gui::events::IEventListener {
    std::vector<std::pair<s::base::IObject*, int32_t>> heard;
    // Stores every call in order, so a test can count events and check each one's source and code.
    void handleEvent(s::base::IObject* source, int32_t code) override { heard.emplace_back(source, code); }
};

// The menu of the window options: "View" with two checkable items, a greyed one and a
// separator; "Language" with literal names carrying a radio mark.
class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        // The headless display comes first, so the menus can create native entries without a
        // screen.
        plat::display::useHeadless();
        pack = loadPack();
        view = s::thread::take<PopupMenu>();
        view->setLocalizer(pack);
        view->setTitleId(1);
        // The flag is the item's starting check mark: 101 starts checked and 102 does not.
        view->addItem(MenuItem::newMenuItem(2, pack, 101, true));
        view->addItem(MenuItem::newMenuItem(3, pack, 102, false));
        // The separator takes native position 2, so 103 sits at 3 and the sub-menu added last sits
        // at 4, as the row table below expects.
        view->addItem(MenuItem::newSeparator());
        view->addItem(MenuItem::newMenuItem(4, pack, 103, false));
        view->setEnabled(103, false);
        language = s::thread::take<PopupMenu>();
        language->setLocalizer(pack);
        language->setTitleId(5);
        language->addItem(MenuItem::newTextItem(u"English", 201));
        language->addItem(MenuItem::newTextItem(u"Deutsch", 202));
        language->addItem(MenuItem::newTextItem(u"Français", 203));
        language->checkRadioById(202);
        // TearDown releases only view, so from here on the sub-menu goes with its parent.
        view->addSubmenu(language);
    }
    void TearDown() override {
        view->release(); // and its sub-menu
        pack->release();
    }
    // Both helpers address native entries by position, so the separator counts.
    static std::u16string text(pc::Hmenu m, uint32_t pos) {
        return pc::getMenuString(m, pos, plat::MF_BYPOSITION);
    }
    static uint32_t state(pc::Hmenu m, uint32_t pos) {
        return uint32_t(pc::getMenuState(m, pos, plat::MF_BYPOSITION));
    }

    Localizer* pack = nullptr;
    PopupMenu* view = nullptr;
    PopupMenu* language = nullptr;
};

TEST_F(Menus, ChangeOfLanguageRelabelsAndKeepsMarks) {
    pack->selectLanguage(u"German");
    struct Row {
        pc::Hmenu menu;
        uint32_t pos;
        std::u16string text;
        uint32_t mustHave, mustLack;
    };
    const uint32_t grey = plat::MF_GRAYED;
    // Each row must show all of its mustHave bits and none of its mustLack bits. For "Exportieren"
    // that means greyed and not checked; a mustHave of 0 always passes.
    const std::vector<Row> rows = {
        {view->handle(), 0, u"Immer oben", plat::MF_CHECKED, grey},
        {view->handle(), 1, u"Leicht ziehen", 0, plat::MF_CHECKED | grey},
        {view->handle(), 3, u"Exportieren", grey, plat::MF_CHECKED},
        {view->handle(), 4, u"Sprache", plat::MF_POPUP, 0},
        {language->handle(), 0, u"English", 0, plat::MF_CHECKED},
        {language->handle(), 1, u"Deutsch", plat::MF_CHECKED | plat::MFT_RADIOCHECK, 0},
        {language->handle(), 2, u"Français", 0, plat::MF_CHECKED},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(text(r.menu, r.pos), r.text);
        EXPECT_EQ(state(r.menu, r.pos) & r.mustHave, r.mustHave);
        EXPECT_EQ(state(r.menu, r.pos) & r.mustLack, 0u);
    }
    EXPECT_EQ(std::u16string(view->getTitle()), u"Ansicht");
    EXPECT_TRUE(view->isChecked(101));
    EXPECT_TRUE(language->findItem(202)->isRadioMarked());
    EXPECT_FALSE(language->findItem(201)->isRadioMarked());
}

// Ids 999 and tag 77 exist in neither menu. The setters report false, the removals and the radio
// call do nothing, and no listener hears an event.
TEST_F(Menus, UnknownCommandsChangeNothing) {
    const int32_t count = view->count();
    Listener l;
    view->addListener(&l);
    EXPECT_FALSE(view->setChecked(999, true));
    EXPECT_FALSE(view->setEnabled(999, false));
    EXPECT_FALSE(view->setItemText(999, u"x"));
    EXPECT_FALSE(view->setItemTextId(999, 2));
    EXPECT_FALSE(view->containsId(999));
    EXPECT_FALSE(view->isChecked(999));
    view->removeById(999);
    view->removeByTag(77);
    view->checkRadioById(999);
    EXPECT_EQ(view->count(), count);
    EXPECT_EQ(pc::getMenuItemCount(view->handle()), count);
    EXPECT_TRUE(l.heard.empty());
}

TEST_F(Menus, SubmenusAreSearched) {
    // 203 belongs to the nested language menu, yet the outer menu finds it, checks it and greys
    // 201 there.
    EXPECT_TRUE(view->containsId(203));
    EXPECT_TRUE(view->setChecked(203, true));
    EXPECT_TRUE(view->isChecked(203));
    EXPECT_NE(state(language->handle(), 2) & plat::MF_CHECKED, 0u);
    EXPECT_TRUE(view->setEnabled(201, false));
    EXPECT_NE(state(language->handle(), 0) & plat::MF_GRAYED, 0u);
    // Greying the sub-menu's entry at position 4 keeps its text and its link to the same native
    // sub-menu.
    view->setSubmenuEnabled(language, false);
    EXPECT_NE(state(view->handle(), 4) & plat::MF_GRAYED, 0u);
    EXPECT_EQ(text(view->handle(), 4), u"Language");
    EXPECT_EQ(pc::getSubMenu(view->handle(), 4), language->handle());
}

// Texts replaced one at a time keep the marks too (the platform drops them).
TEST_F(Menus, TextChangesKeepMarks) {
    EXPECT_TRUE(view->setItemText(202, u"German"));
    EXPECT_EQ(text(language->handle(), 1), u"German");
    EXPECT_NE(state(language->handle(), 1) & plat::MF_CHECKED, 0u);
    // 101 carries text id 2, so the literal text is stored but the pack's text stays on screen.
    EXPECT_TRUE(view->setItemText(101, u"ignored"));
    EXPECT_EQ(text(view->handle(), 0), u"Keep on top") << "the text id wins";
    EXPECT_TRUE(view->setItemTextId(101, 3));
    EXPECT_EQ(text(view->handle(), 0), u"Easy drag");
    EXPECT_NE(state(view->handle(), 0) & plat::MF_CHECKED, 0u);
    EXPECT_TRUE(view->setItemTextId(201, 5)) << "a literal item takes the menu's language pack";
    EXPECT_EQ(text(language->handle(), 0), u"Language");
}

TEST_F(Menus, RadioMarksFollowPositionsAndTags) {
    struct Case {
        const char* name;
        int32_t position;
        std::vector<bool> marked;
    };
    const std::vector<Case> cases = {
        {"first", 0, {true, false, false}},
        {"last", 2, {false, false, true}},
        {"none", -1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With -1 no position gets the mark, so all three are cleared.
        language->checkRadioAt(c.position);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(language->findItem(201 + i)->isRadioMarked(), c.marked[size_t(i)]) << i;
    }
    language->findItem(203)->setTag(9);
    language->checkRadioByTag(9);
    EXPECT_TRUE(language->findItem(203)->isRadioMarked());
    // The call marks position 0 and clears the rest of positions 0 to 1. 203, marked by tag just
    // before, lies outside that range and keeps its mark.
    language->checkRadioRange(0, 0, 1);
    EXPECT_TRUE(language->findItem(201)->isRadioMarked());
    EXPECT_FALSE(language->findItem(202)->isRadioMarked());
    EXPECT_TRUE(language->findItem(203)->isRadioMarked()) << "outside the range";
}

TEST_F(Menus, InsertAndRemoveKeepItemsAndEntriesInStep) {
    MenuItem* first = MenuItem::newTextItem(u"Open", 100);
    first->setTag(5);
    // Inserting at 0 moves 101 to index 1 in both lists.
    view->insertItem(0, first);
    EXPECT_EQ(text(view->handle(), 0), u"Open");
    int32_t index = -1;
    ASSERT_TRUE(view->indexOfId(101, &index));
    EXPECT_EQ(index, 1);
    view->removeByTag(5);
    EXPECT_EQ(text(view->handle(), 0), u"Keep on top");
    view->removeAt(0);
    EXPECT_EQ(view->findItem(101), nullptr);
    EXPECT_EQ(text(view->handle(), 0), u"Easy drag");
    // removeAll empties both lists, but the native menu handle stays valid.
    view->removeAll();
    EXPECT_EQ(view->count(), 0);
    EXPECT_EQ(pc::getMenuItemCount(view->handle()), 0);
    EXPECT_TRUE(pc::isMenu(view->handle()));
}

TEST_F(Menus, SelectTellsEveryListener) {
    Listener a, b;
    view->addListener(&a);
    view->addListener(&b);
    // Both listeners hear exactly one event, with the menu as source and code 0.
    view->select(102);
    EXPECT_EQ(view->getSelectedId(), 102);
    for (Listener* l : {&a, &b}) {
        ASSERT_EQ(l->heard.size(), 1u);
        EXPECT_EQ(l->heard[0].first, view);
        EXPECT_EQ(l->heard[0].second, 0);
    }
}

// A menu given back to its pool (and the sub-menu it holds) no longer listens to the pack:
// the pack would otherwise call into an object its next user owns.
TEST_F(Menus, ReleasedMenuLeavesTheLocalizer) {
    const int32_t listening = pack->listenerCount();
    PopupMenu* extra = s::thread::take<PopupMenu>();
    extra->setLocalizer(pack);
    extra->addItem(MenuItem::newMenuItem(2, pack, 7, false));
    PopupMenu* sub = s::thread::take<PopupMenu>();
    sub->setLocalizer(pack);
    sub->setTitleId(5);
    extra->addSubmenu(sub);
    // Each menu given the pack adds one listener to it, so extra and its sub-menu add two.
    // Releasing extra must take both away again, and the pack must still relabel view.
    ASSERT_EQ(pack->listenerCount(), listening + 2) << "each menu follows the pack";
    extra->release();
    EXPECT_EQ(pack->listenerCount(), listening) << "the released menus still listen";
    pack->selectLanguage(u"German");
    EXPECT_EQ(std::u16string(view->findItem(101)->displayText()), u"Immer oben");
}

} // namespace
