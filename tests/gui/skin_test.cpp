/*
 * Exercises the skinner that builds a family of skins: the names and order of each family, the
 * colour schemes that reach every skin's drawers, selection by name with listener notification,
 * the chosen name kept in a settings store, and the skins going back to their pool when the
 * skinner is released. The helpers around the tests do the shared work. Recorder collects
 * notifications, SkinnerHolder ties a ThinWindow skinner to a scope, schemeOf flattens a skin's
 * drawer colours into one comparable array, and TempDir gives the settings store a fresh folder. A
 * skinner from take() has no skins until setFamily and populate are called.
 */
#include "gui/IFontSetting.h"
#include "gui/drawer/IButton.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/button/win/Thin.h"
#include "gui/drawer/counter/win/Basic.h"
#include "gui/drawer/groupbox/win/Thin.h"
#include "gui/drawer/listbox/win/Thin.h"
#include "gui/drawer/scrollbar/win/Thin.h"
#include "gui/drawer/skin/ThinWindow.h"
#include "gui/drawer/text/win/Basic.h"
#include "gui/drawer/window/win/Thin.h"
#include "gui/events/IEventListener.h"
#include "settings/xml/MappedData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using plat::rgb;
using s::gui::drawer::ISkin;
using s::gui::drawer::Skinner;
namespace dw = s::gui::drawer;

namespace {

// Keeps every (source, code) pair it is handed, in arrival order, so a test can count
// notifications and check which object sent them.
struct Recorder : s::gui::events::IEventListener {
    std::vector<std::pair<s::base::IObject*, int32_t>> events;
    void handleEvent(s::base::IObject* source, int32_t code) override { events.emplace_back(source, code); }
};

// Holds a ThinWindow-family skinner for one scope and calls release() in its destructor, so the
// skinner is given back even when an ASSERT leaves the test early. The raw pointer s stays public
// so a test can compare it with an event's source.
struct SkinnerHolder {
    Skinner* s = Skinner::newThinWindowSkinner();
    ~SkinnerHolder() { s->release(); }
    Skinner* operator->() const { return s; }
};

// The fifteen scheme colours as the skin's drawers carry them.
std::array<uint32_t, 15> schemeOf(const ISkin* skin) {
    // The static_casts do no checking, so schemeOf must only be given skins whose drawers really
    // are these win::Thin and Basic types, as the ThinWindow skins tested here are.
    auto* window = static_cast<dw::window::win::Thin*>(skin->getWindow());
    auto* button = static_cast<dw::button::win::Thin*>(skin->getButton());
    auto* text = skin->getText();
    auto* bar = static_cast<dw::scrollbar::win::Thin*>(skin->getScrollBar());
    auto* list = static_cast<dw::listbox::win::Thin*>(skin->getListBox());
    auto* counter = static_cast<dw::counter::win::Basic*>(skin->getCounter());
    // The button keeps its colours as separate channels, so they are packed with rgb to compare
    // with the packed values the other drawers return.
    auto rgbOf = [](uint8_t r, uint8_t g, uint8_t b) { return rgb(r, g, b); };
    // The entry order fixes the C1..C15 numbering used when the "II" schemes are compared: index 5
    // (C6) is the text colour of text style 1.
    return {
        window->getBackground(),
        window->getBorder(),
        rgbOf(button->getDisabledBorderRed(), button->getDisabledBorderGreen(),
              button->getDisabledBorderBlue()),
        rgbOf(button->getNormalBorderRed(), button->getNormalBorderGreen(), button->getNormalBorderBlue()),
        skin->getGroupBox()->getLineColor(),
        text->getStyle(1)->getTextColor(),
        text->getStyle(1)->getEffectColor(),
        bar->trackColor(),
        rgbOf(button->getPressedFillRed(), button->getPressedFillGreen(), button->getPressedFillBlue()),
        button->getSecondCaptionStyle1()->getTextColor(),
        list->getBackColor(),
        list->getTextColor(),
        list->getFrameColor(),
        counter->getBarColor(),
        counter->getMarkColor()};
}

// mkdtemp replaces the XXXXXX in the writable array and creates the folder; the path is copied
// into the string before the array goes out of scope.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/kn_skin_XXXXXX";
        path = mkdtemp(tmpl);
    }
    // remove_all deletes the folder together with whatever the settings store wrote into it.
    ~TempDir() { std::filesystem::remove_all(path); }
    // Each byte is widened to one char16_t to give the store the UTF-16 folder path it takes.
    std::u16string wide() const { return std::u16string(path.begin(), path.end()); }
};

} // namespace

// The name list and the skins agree index by index, every skin has the ThinWindow class name, and
// building the family selects nothing.
TEST(GuiSkinner, ThinWindowFamilyListsItsSixteenSkinsInOrder) {
    SkinnerHolder s;
    const char16_t* expected[] = {u"White",       u"Ivory",          u"Black",      u"Black II",
                                  u"Black Black", u"Black Black II", u"Classic LG", u"Beige",
                                  u"Sky Blue",    u"Pink",           u"Salmon Red", u"Yellow",
                                  u"Green",       u"Orange",         u"Khaki",      u"Indigo"};
    // These are ASSERTs so the loop never indexes past the end when the count is wrong.
    ASSERT_EQ(s->getNames()->count(), 16u);
    ASSERT_EQ(s->getSkinCount(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(std::u16string(s->getNames()->at(i)->cStr()), expected[i]);
        EXPECT_EQ(std::u16string(s->getSkin(i)->getName()), expected[i]);
        EXPECT_EQ(std::u16string(s->getSkin(i)->getClassName()), u"s_gui_drawer_skin_ThinWindow");
    }
    EXPECT_EQ(s->getCurrent(), nullptr);
}

TEST(GuiSkinner, ThinFamilyAndUnknownFamilies) {
    // A skinner taken from the thread pool has no family. The family has to be set and populate
    // called before it holds any skins.
    Skinner* s = s::thread::take<Skinner>();
    s->setFamily(u"Thin");
    s->populate();
    ASSERT_EQ(s->getSkinCount(), 13u);
    EXPECT_EQ(std::u16string(s->getSkin(0)->getName()), u"White");
    EXPECT_EQ(std::u16string(s->getSkin(7)->getName()), u"Green2");
    EXPECT_EQ(std::u16string(s->getSkin(12)->getName()), u"Salmon Red");
    EXPECT_EQ(std::u16string(s->getSkin(0)->getClassName()), u"s_gui_drawer_skin_Thin");
    // "Khaki": K1 62,92,0 background, K2 146,185,65 lines, K3 white text.
    ISkin* khaki = s->getSkin(10);
    EXPECT_EQ(static_cast<dw::window::win::Thin*>(khaki->getWindow())->getBackground(), rgb(62, 92, 0));
    EXPECT_EQ(static_cast<dw::window::win::Thin*>(khaki->getWindow())->getBorder(), rgb(146, 185, 65));
    EXPECT_EQ(khaki->getText()->getStyle(1)->getTextColor(), rgb(255, 255, 255));
    // The list frame is a light grey that is not one of the three scheme colours noted above.
    EXPECT_EQ(static_cast<dw::listbox::win::Thin*>(khaki->getListBox())->getFrameColor(), rgb(243, 243, 243));
    s->release();

    // With a family that has no skins, populate leaves the count at zero, and selectSkin has no
    // first skin to fall back to, so nothing becomes current.
    Skinner* none = s::thread::take<Skinner>();
    none->setFamily(u"Thick");
    none->populate();
    EXPECT_EQ(none->getSkinCount(), 0u);
    none->selectSkin(u"White");
    EXPECT_EQ(none->getCurrent(), nullptr);
    none->release();
}

TEST(GuiSkinner, SchemesReachTheDrawers) {
    SkinnerHolder s;
    int32_t i = -1;
    // indexOfName matches the exact name and writes the index through the pointer. A miss writes
    // -1, as the last lines of the next test show.
    ASSERT_TRUE(s->indexOfName(u"Classic LG", &i));
    // The expected colours are listed in schemeOf's order, five per row.
    std::array<uint32_t, 15> classic = {
        rgb(116, 116, 116), rgb(17, 17, 17),    rgb(86, 86, 86),    rgb(17, 17, 17),  rgb(17, 17, 17),
        rgb(255, 255, 255), rgb(51, 51, 51),    rgb(116, 116, 116), rgb(25, 25, 25),  rgb(255, 255, 255),
        rgb(49, 49, 49),    rgb(191, 191, 191), rgb(56, 56, 56),    rgb(195, 234, 0), rgb(25, 25, 25)};
    EXPECT_EQ(schemeOf(s->getSkin(uint32_t(i))), classic);

    // The "II" schemes differ from their originals in the text colour only.
    for (auto [base, second] : {std::pair{u"Black", u"Black II"}, {u"Black Black", u"Black Black II"}}) {
        int32_t a = -1, b = -1;
        ASSERT_TRUE(s->indexOfName(base, &a));
        ASSERT_TRUE(s->indexOfName(second, &b));
        std::array<uint32_t, 15> x = schemeOf(s->getSkin(uint32_t(a))), y = schemeOf(s->getSkin(uint32_t(b)));
        // All fifteen entries are compared. Only C6, the text colour, may differ: it is white in
        // the original scheme and grey 221 in the "II" scheme.
        for (int32_t c = 0; c < 15; ++c) {
            if (c == 5) {
                EXPECT_EQ(x[c], rgb(255, 255, 255));
                EXPECT_EQ(y[c], rgb(221, 221, 221));
            } else {
                // The message gives the 1-based entry name, for example C3 when c is 2.
                EXPECT_EQ(x[c], y[c]) << "C" << c + 1;
            }
        }
    }
    // The button factory's flags: second 1, first 0, third (press offset) 1.
    auto* button = static_cast<dw::button::win::Thin*>(s->getSkin(0)->getButton());
    EXPECT_EQ(button->flag(0), 0);
    EXPECT_EQ(button->flag(1), 1);
    EXPECT_EQ(button->flag(2), 1);
    // Skin 0's scroll bar drawer reports a size of 15.
    EXPECT_EQ(s->getSkin(0)->getScrollBar()->getSize(), 15);
}

// Every listener is told each time the current skin changes, with the skinner as the source and
// code 0. Selecting the current skin again tells no one, and a removed listener hears nothing
// more.
TEST(GuiSkinner, SelectingNotifiesListenersOnlyOnAChange) {
    SkinnerHolder s;
    Recorder a, b;
    s->addListener(&a);
    s->addListener(&b);
    s->selectSkin(u"white"); // names compare exactly: an unknown name selects the first skin
    EXPECT_EQ(std::u16string(s->getCurrent()->getName()), u"White");
    ASSERT_EQ(a.events.size(), 1u);
    // The source is compared as an IObject* because that is the type that handleEvent receives.
    EXPECT_EQ(a.events[0].first, static_cast<s::base::IObject*>(s.s));
    EXPECT_EQ(a.events[0].second, 0);
    s->selectSkin(u"Black");
    EXPECT_EQ(std::u16string(s->getCurrent()->getName()), u"Black");
    EXPECT_EQ(a.events.size(), 2u);
    EXPECT_EQ(b.events.size(), 2u);
    // Black is already current, so this call sends no event.
    s->selectSkin(u"Black");
    EXPECT_EQ(a.events.size(), 2u);
    s->removeListener(&a);
    // A null name falls back to the first skin like an unknown name does. White differs from
    // Black, so b gets its third event, while the removed a stays at two.
    s->selectSkin(nullptr);
    EXPECT_EQ(a.events.size(), 2u);
    EXPECT_EQ(b.events.size(), 3u);
    EXPECT_EQ(std::u16string(s->getCurrent()->getName()), u"White");
    // index starts at 7 to show that a failed lookup overwrites it with -1. The trailing space
    // makes the name unknown.
    int32_t index = 7;
    EXPECT_FALSE(s->indexOfName(u"Black ", &index));
    EXPECT_EQ(index, -1);
}

TEST(GuiSkinner, RemembersTheChosenSkinUnderSkin) {
    // The mapped store writes into this fresh folder, which is removed when the test ends.
    TempDir dir;
    s::xml::MappedData* store = s::xml::MappedData::openInFolder(dir.wide().c_str());
    ASSERT_NE(store, nullptr);
    SkinnerHolder s;
    const char16_t* section = u"AboutWindow";
    // Nothing has been stored yet, so readSkinName returns the default it was given.
    EXPECT_EQ(std::u16string(s->readSkinName(store, section, u"Classic LG")), u"Classic LG");
    s->selectStoredSkin(store, section, u"Classic LG");
    EXPECT_EQ(std::u16string(s->getCurrent()->getName()), u"Classic LG");

    // chooseSkin writes the name under the "Skin" key of the caller's section and returns true.
    EXPECT_TRUE(s->chooseSkin(store, section, u"Pink"));
    EXPECT_EQ(std::u16string(store->getString(section, u"Skin", u"")), u"Pink");
    EXPECT_EQ(std::u16string(s->readSkinName(store, section, u"Classic LG")), u"Pink");

    // A stored name that no skin has falls back to the default.
    store->setString(section, u"Skin", u"pink");
    // The lowercase "pink" matches no skin, because names compare exactly.
    EXPECT_EQ(std::u16string(s->readSkinName(store, section, u"Classic LG")), u"Classic LG");
    store->setString(section, u"Skin", u"");
    EXPECT_EQ(std::u16string(s->readSkinName(store, section, u"Classic LG")), u"Classic LG");
    // The store is released here, before TempDir's destructor deletes its folder.
    store->release();
}

// Releasing a skinner gives all sixteen ThinWindow skins back to their pool, and a skinner taken
// afterwards holds no family, no skins and no current skin.
TEST(GuiSkinner, GivingTheSkinnerBackGivesEverySkinBack) {
    auto& skins = s::thread::poolOf<s::gui::drawer::skin::ThinWindow>();
    Skinner* s = Skinner::newThinWindowSkinner();
    s->selectSkin(u"Pink");
    // The count is read after the skinner is built, while its sixteen skins are out of the pool,
    // so the release must add exactly sixteen.
    int32_t before = skins.idleCount();
    s->release();
    EXPECT_EQ(skins.idleCount(), before + 16);
    // Whatever skinner the pool hands out next must start empty.
    Skinner* again = s::thread::take<Skinner>();
    EXPECT_EQ(again->getSkinCount(), 0u);
    EXPECT_EQ(again->getCurrent(), nullptr);
    EXPECT_EQ(std::u16string(again->getFamily()), u"");
    again->release();
}
