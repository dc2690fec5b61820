// Every drawer keeps its colours one way, a slot per colour its interface names: a colour set
// through its named setter comes back through its named getter, and no other colour moves.
#include "gui/drawer/button/win/Thin.h"
#include "gui/drawer/checkbox/win/Thin.h"
#include "gui/drawer/combo/win/Thin.h"
#include "gui/drawer/counter/win/Basic.h"
#include "gui/drawer/groupbox/win/Basic.h"
#include "gui/drawer/groupbox/win/Thin.h"
#include "gui/drawer/image/win/Basic.h"
#include "gui/drawer/listbox/win/Basic.h"
#include "gui/drawer/listbox/win/Thin.h"
#include "gui/drawer/listheader/win/Thin.h"
#include "gui/drawer/menu/win/Basic.h"
#include "gui/drawer/radiobutton/win/Thin.h"
#include "gui/drawer/scrollbar/win/Thin.h"
#include "gui/drawer/slider/win/Thin.h"
#include "gui/drawer/statusbar/win/Basic.h"
#include "gui/drawer/statusbar/win/BasicResizer.h"
#include "gui/drawer/statusbar/win/Thin.h"
#include "gui/drawer/tabbox/win/Thin.h"
#include "gui/drawer/window/win/Thin.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace dw = s::gui::drawer;
using plat::rgb;

// A colour of a drawer by its name: its setter, and how it reads back.
struct Named {
    // Label printed after a failing check, so a mismatch names the colour and not just its index.
    const char* what;
    // Writes one colour; the three components go to the drawer's own setter unchanged.
    std::function<void(uint8_t, uint8_t, uint8_t)> set;
    // Reads the same colour back packed with rgb, whichever way the drawer exposes it.
    std::function<uint32_t()> get;
};

template <class D, class I>
Named named(const char* what, D* d, void (I::*set)(uint8_t, uint8_t, uint8_t), uint32_t (I::*get)() const) {
    return Named{what, [d, set](uint8_t r, uint8_t g, uint8_t b) { (d->*set)(r, g, b); },
                 [d, get] { return (d->*get)(); }};
}

// A drawer taken from its pool with every colour it names.
struct Drawer {
    // The name SCOPED_TRACE attaches to every check made on this drawer.
    const char* what;
    // The drawer through its slot interface; slotColor, setSlotColor and release all go through
    // this pointer.
    dw::IColored* drawer;
    // The interface's kColorCount; the test requires exactly this many named colours.
    int32_t slots;
    // Listed in slot order: colors[i] must read the same as slotColor(i).
    std::vector<Named> colors;
};

// Shorthand for taking a drawer from the thread's pool; every drawer taken here is released by the
// test that uses it.
template <class D> D* take() {
    return s::thread::take<D>();
}

// A different colour per index, so a setter that writes into a neighbour's slot is caught. For
// example i = 0 gives rgb(10, 40, 200) and i = 5, the largest index any list here reaches, gives
// rgb(15, 55, 175), so no component wraps.
uint32_t colorFor(size_t i) {
    return rgb(uint8_t(10 + i), uint8_t(40 + 3 * i), uint8_t(200 - 5 * i));
}

// Builds one entry per drawer implementation, 19 in all; the two list boxes, three status bars and
// two group boxes share a lambda per interface.
std::vector<Drawer> everyDrawer() {
    std::vector<Drawer> all;
    {
        // The window border has no packed getter, so it is read through its three component
        // getters and packed with rgb.
        auto* d = take<dw::window::win::Thin>();
        all.push_back({"window",
                       d,
                       dw::IWindow::kColorCount,
                       {named("background", d, &dw::IWindow::setBackground, &dw::IWindow::getBackground),
                        {"border", [d](uint8_t r, uint8_t g, uint8_t b) { d->setBorder(r, g, b); },
                         [d] { return rgb(d->getBorderRed(), d->getBorderGreen(), d->getBorderBlue()); }}}});
    }
    {
        // The button's colours mix component getters with packed ones such as pressedBorder and
        // furtherColor; the order of the list is the slot order the slot check relies on.
        auto* d = take<dw::button::win::Thin>();
        all.push_back(
            {"button",
             d,
             dw::IButton::kColorCount,
             {{"normal border", [d](uint8_t r, uint8_t g, uint8_t b) { d->setNormalBorder(r, g, b); },
               [d] {
                   return rgb(d->getNormalBorderRed(), d->getNormalBorderGreen(), d->getNormalBorderBlue());
               }},
              {"disabled border", [d](uint8_t r, uint8_t g, uint8_t b) { d->setDisabledBorder(r, g, b); },
               [d] {
                   return rgb(d->getDisabledBorderRed(), d->getDisabledBorderGreen(),
                              d->getDisabledBorderBlue());
               }},
              {"pressed border", [d](uint8_t r, uint8_t g, uint8_t b) { d->setPressedBorder(r, g, b); },
               [d] { return d->pressedBorder(); }},
              {"pressed fill", [d](uint8_t r, uint8_t g, uint8_t b) { d->setPressedFill(r, g, b); },
               [d] {
                   return rgb(d->getPressedFillRed(), d->getPressedFillGreen(), d->getPressedFillBlue());
               }},
              {"further", [d](uint8_t r, uint8_t g, uint8_t b) { d->setFurtherColor(r, g, b); },
               [d] { return d->furtherColor(); }}}});
    }
    {
        auto* d = take<dw::scrollbar::win::Thin>();
        all.push_back({"scroll bar",
                       d,
                       dw::IScrollBar::kColorCount,
                       {{"line", [d](uint8_t r, uint8_t g, uint8_t b) { d->setLineColor(r, g, b); },
                         [d] { return d->lineColor(); }},
                        {"track", [d](uint8_t r, uint8_t g, uint8_t b) { d->setTrackColor(r, g, b); },
                         [d] { return d->trackColor(); }}}});
    }
    {
        auto* d = take<dw::checkbox::win::Thin>();
        using I = dw::ICheckBox;
        all.push_back({"check box",
                       d,
                       I::kColorCount,
                       {named("frame", d, &I::setFrameColor, &I::getFrameColor),
                        named("check", d, &I::setCheckColor, &I::getCheckColor),
                        named("disabled", d, &I::setDisabledColor, &I::getDisabledColor)}});
    }
    {
        auto* d = take<dw::radiobutton::win::Thin>();
        using I = dw::IRadioButton;
        all.push_back({"radio button",
                       d,
                       I::kColorCount,
                       {named("frame", d, &I::setFrameColor, &I::getFrameColor),
                        named("dot", d, &I::setDotColor, &I::getDotColor),
                        named("disabled", d, &I::setDisabledColor, &I::getDisabledColor)}});
    }
    {
        auto* d = take<dw::slider::win::Thin>();
        using I = dw::ISlider;
        all.push_back({"slider",
                       d,
                       I::kColorCount,
                       {named("line", d, &I::setLineColor, &I::getLineColor),
                        named("fill", d, &I::setFillColor, &I::getFillColor),
                        named("disabled", d, &I::setDisabledColor, &I::getDisabledColor)}});
    }
    {
        auto* d = take<dw::counter::win::Basic>();
        using I = dw::ICounter;
        all.push_back({"counter",
                       d,
                       I::kColorCount,
                       {named("bar", d, &I::setBarColor, &I::getBarColor),
                        named("mark", d, &I::setMarkColor, &I::getMarkColor)}});
    }
    {
        auto* d = take<dw::listheader::win::Thin>();
        using I = dw::IListHeader;
        all.push_back({"list header",
                       d,
                       I::kColorCount,
                       {named("line", d, &I::setLineColor, &I::getLineColor),
                        named("fill", d, &I::setFillColor, &I::getFillColor)}});
    }
    // Taking the drawer as IListBox* lets named bind the interface's member pointers for both list
    // box implementations.
    auto listBox = [&all](const char* what, dw::IListBox* d) {
        using I = dw::IListBox;
        all.push_back({what,
                       d,
                       I::kColorCount,
                       {named("back", d, &I::setBackColor, &I::getBackColor),
                        named("text", d, &I::setTextColor, &I::getTextColor),
                        named("selection", d, &I::setSelectionColor, &I::getSelectionColor),
                        named("selection text", d, &I::setSelectionTextColor, &I::getSelectionTextColor),
                        named("frame", d, &I::setFrameColor, &I::getFrameColor),
                        named("difference", d, &I::setDifferenceColor, &I::getDifferenceColor)}});
    };
    listBox("list box (thin)", take<dw::listbox::win::Thin>());
    listBox("list box (basic)", take<dw::listbox::win::Basic>());
    // One colour slot each; used for the thin, the basic and the grip status bar drawers.
    auto statusBar = [&all](const char* what, dw::IStatusBar* d) {
        all.push_back({what,
                       d,
                       dw::IStatusBar::kColorCount,
                       {named("colour", d, &dw::IStatusBar::setColor, &dw::IStatusBar::getColor)}});
    };
    statusBar("status bar (thin)", take<dw::statusbar::win::Thin>());
    statusBar("status bar (basic)", take<dw::statusbar::win::Basic>());
    statusBar("grip", take<dw::statusbar::win::BasicResizer>());
    {
        auto* d = take<dw::menu::win::Basic>();
        using I = dw::IMenu;
        all.push_back({"menu",
                       d,
                       I::kColorCount,
                       {named("text", d, &I::setTextColor, &I::getTextColor),
                        named("line", d, &I::setLineColor, &I::getLineColor),
                        named("back", d, &I::setBackColor, &I::getBackColor),
                        named("item text", d, &I::setItemTextColor, &I::getItemTextColor),
                        named("item line", d, &I::setItemLineColor, &I::getItemLineColor),
                        named("item mark", d, &I::setItemMarkColor, &I::getItemMarkColor)}});
    }
    {
        auto* d = take<dw::combo::win::Thin>();
        using I = dw::ICombo;
        all.push_back({"combo",
                       d,
                       I::kColorCount,
                       {named("glyph", d, &I::setGlyphColor, &I::getGlyphColor),
                        named("line", d, &I::setLineColor, &I::getLineColor)}});
    }
    auto groupBox = [&all](const char* what, dw::IGroupBox* d) {
        all.push_back({what,
                       d,
                       dw::IGroupBox::kColorCount,
                       {named("line", d, &dw::IGroupBox::setLineColor, &dw::IGroupBox::getLineColor)}});
    };
    groupBox("group box (thin)", take<dw::groupbox::win::Thin>());
    groupBox("group box (basic)", take<dw::groupbox::win::Basic>());
    {
        auto* d = take<dw::tabbox::win::Thin>();
        all.push_back({"tab box",
                       d,
                       dw::ITabBox::kColorCount,
                       {named("line", d, &dw::ITabBox::setLineColor, &dw::ITabBox::getLineColor)}});
    }
    {
        auto* d = take<dw::image::win::Basic>();
        using I = dw::IImage;
        all.push_back({"image",
                       d,
                       I::kColorCount,
                       {named("frame", d, &I::setFrameColor, &I::getFrameColor),
                        named("background", d, &I::setBackground, &I::getBackground)}});
    }
    return all;
}

// For every drawer: write all named colours, read each back by name and by slot, write to the
// slots just outside the range, then check that nothing moved.
TEST(GuiDrawerColours, EachNamedColourHasASlotOfItsOwn) {
    std::vector<Drawer> all = everyDrawer();
    // 19 is the number of entries everyDrawer pushes; a drawer added there must raise this count.
    EXPECT_EQ(all.size(), 19u);
    for (const Drawer& d : all) {
        SCOPED_TRACE(d.what);
        // A drawer with an unnamed slot, or a name beyond its slots, fails here before any colour
        // is written; ASSERT ends the whole test, not only this drawer's checks.
        ASSERT_EQ(int32_t(d.colors.size()), d.slots) << "a name for every slot";
        // All colours are written before any is read, so a setter that also writes into another
        // slot spoils a value that is checked afterwards.
        for (size_t i = 0; i < d.colors.size(); ++i) {
            uint32_t c = colorFor(i);
            d.colors[i].set(plat::redOf(c), plat::greenOf(c), plat::blueOf(c));
        }
        for (size_t i = 0; i < d.colors.size(); ++i) {
            EXPECT_EQ(d.colors[i].get(), colorFor(i)) << d.colors[i].what;
            // The named accessors and the numeric slot must agree: the colour set through the i-th
            // name is the i-th slot.
            EXPECT_EQ(d.drawer->slotColor(int32_t(i)), colorFor(i)) << d.colors[i].what;
        }
        // Slots the drawer does not have are ignored and read as 0; nothing else moves.
        for (int32_t outside : {-1, d.slots, d.slots + 1}) {
            d.drawer->setSlotColor(outside, 1, 2, 3);
            EXPECT_EQ(d.drawer->slotColor(outside), 0u) << outside;
        }
        // The out-of-range writes of (1, 2, 3) must have left every real slot as colorFor set it.
        for (size_t i = 0; i < d.colors.size(); ++i)
            EXPECT_EQ(d.colors[i].get(), colorFor(i)) << d.colors[i].what;
        d.drawer->release();
    }
}

// What some drawers do besides keeping the colour.
TEST(GuiDrawerColours, ABackgroundTurnsFillingOnAndTheScrollBarsLineIsItsButtonsBorder) {
    // Fresh window and image drawers both start without filling.
    auto* window = take<dw::window::win::Thin>();
    auto* image = take<dw::image::win::Basic>();
    EXPECT_TRUE(window->isNoFill());
    EXPECT_TRUE(image->isNoFill());
    window->setBorder(1, 2, 3);
    image->setFrameColor(1, 2, 3);
    EXPECT_TRUE(window->isNoFill()) << "only the background turns filling on";
    EXPECT_TRUE(image->isNoFill()) << "only the background turns filling on";
    // Only the background clears isNoFill, for both drawers alike.
    window->setBackground(4, 5, 6);
    image->setBackground(4, 5, 6);
    EXPECT_FALSE(window->isNoFill());
    EXPECT_FALSE(image->isNoFill());
    window->release();
    image->release();

    // The scroll bar owns a button drawer, reached through getButtonDrawer.
    auto* bar = take<dw::scrollbar::win::Thin>();
    dw::IButton* button = bar->getButtonDrawer();
    // The track colour leaves the button's normal border at its starting rgb(120, 120, 120).
    bar->setTrackColor(9, 9, 9);
    EXPECT_EQ(
        rgb(button->getNormalBorderRed(), button->getNormalBorderGreen(), button->getNormalBorderBlue()),
        rgb(120, 120, 120));
    // The line colour is forwarded to the button drawer's normal border, so the bar's line and
    // that border stay one colour.
    bar->setLineColor(7, 8, 9);
    EXPECT_EQ(
        rgb(button->getNormalBorderRed(), button->getNormalBorderGreen(), button->getNormalBorderBlue()),
        rgb(7, 8, 9));
    bar->release();
}

// A drawer given back to its pool comes out again with its reset colours.
TEST(GuiDrawerColours, ResetGivesBackTheResetColours) {
    // One drawer type: how to take it and, in slot order, the colours its slots hold when fresh;
    // slots beyond the list are not checked.
    struct Case {
        const char* what;
        std::function<dw::IColored*()> take;
        std::vector<uint32_t> reset;
    };
    const Case cases[] = {
        {"window", [] { return take<dw::window::win::Thin>(); }, {rgb(255, 255, 255), rgb(120, 120, 120)}},
        {"image", [] { return take<dw::image::win::Basic>(); }, {rgb(120, 120, 120), rgb(255, 255, 255)}},
        {"group box", [] { return take<dw::groupbox::win::Basic>(); }, {rgb(208, 208, 191)}},
        {"status bar", [] { return take<dw::statusbar::win::Thin>(); }, {rgb(255, 255, 255)}},
        // Bars in fixed tones keep the colour they are given but start from none.
        {"status bar (basic)", [] { return take<dw::statusbar::win::Basic>(); }, {0}},
        {"grip", [] { return take<dw::statusbar::win::BasicResizer>(); }, {0}},
        {"scroll bar",
         [] { return take<dw::scrollbar::win::Thin>(); },
         {rgb(120, 120, 120), rgb(255, 255, 255)}},
        {"button",
         [] { return take<dw::button::win::Thin>(); },
         {rgb(120, 120, 120), rgb(120, 120, 120), rgb(120, 120, 120), rgb(120, 120, 120),
          rgb(213, 235, 107)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case takes from the pool, so it may get a drawer an earlier release gave back; its
        // colours must already be the reset ones.
        dw::IColored* d = c.take();
        for (size_t i = 0; i < c.reset.size(); ++i) {
            EXPECT_EQ(d->slotColor(int32_t(i)), c.reset[i]) << "new, slot " << i;
            // Overwrite each checked slot with (1, 2, 3) so that reset has something to undo.
            d->setSlotColor(int32_t(i), 1, 2, 3);
        }
        d->reset();
        for (size_t i = 0; i < c.reset.size(); ++i)
            EXPECT_EQ(d->slotColor(int32_t(i)), c.reset[i]) << "after reset, slot " << i;
        d->release();
    }
}

} // namespace
