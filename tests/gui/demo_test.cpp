// A demo window built the way dialogs are built: rows, columns, a flow and a pile of boxes,
// transparent boxes over a drawn background, and every skin's frame and colours. Writes
// screenshots to <build>/screenshots/ and checks the places that show the layout worked.
#include "gui/IFontSetting.h"
#include "gui/drawer/IButton.h"
#include "gui/drawer/IGroupBox.h"
#include "gui/drawer/IScrollBar.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/IStatusBar.h"
#include "gui/drawer/IText.h"
#include "gui/drawer/IWindow.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/window/win/Thin.h"
#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/Canvas.h"

using plat::rgb;
using s::gui::win::Box;
namespace w = plat::window;
namespace dw = s::gui::drawer;

namespace {

Box* colored(uint8_t r, uint8_t g, uint8_t b, int32_t width, int32_t height) {
    Box* box = s::thread::take<Box>();
    box->setBackgroundColor(r, g, b, false);
    if (width >= 0) box->setFixedWidth(width, false);
    if (height >= 0) box->setFixedHeight(height, false);
    return box;
}

plat::Rect screenRect(const s::gui::IComponent* c) {
    plat::Rect r;
    w::getWindowRect(s::gui::win::nativeOf(c), &r);
    return r;
}

} // namespace

TEST(GuiDemo, LayoutsOverADrawnBackground) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                               plat::Rect{0, 0, 640, 480}, nullptr, 0));
    w::showWindow(root->handle(), plat::SW_SHOWNA);
    // The background: a framed window with rounded top corners.
    auto* frame = s::thread::take<dw::window::win::Thin>();
    frame->setBorder(17, 17, 17);
    frame->setBackground(236, 233, 216);
    frame->setTopCornerStyle(2);
    root->setBackgroundDrawer(frame, true);
    root->setMargins(10);
    root->setVerticalGap(8);

    // A row: fixed, growing and fixed boxes, centred vertically.
    Box* row = s::thread::take<Box>();
    row->setLayoutRow();
    row->setHorizontalGap(6);
    row->alignMiddle();
    row->setFixedHeight(60, false);
    row->setPercentWidth(100, false); // a column gives children their preferred width
    row->add(colored(200, 60, 60, 80, 40));
    Box* grow = colored(60, 160, 60, -1, 50);
    grow->setPercentWidth(50, false);
    row->add(grow);
    row->add(colored(60, 60, 200, 80, 20));
    root->add(row);

    // A flow of twelve tiles that wraps.
    Box* flow = s::thread::take<Box>();
    flow->setLayoutFlow();
    flow->setHorizontalGap(4);
    flow->setVerticalGap(4);
    flow->alignCenter();
    flow->setBackgroundColor(255, 255, 255, false);
    flow->setMargins(4);
    flow->setPercentWidth(100, false);
    for (int32_t i = 0; i < 12; ++i)
        flow->add(colored(uint8_t(40 + i * 15), 120, uint8_t(220 - i * 15), 90, 24));
    root->add(flow);

    // A pile: a panel with a transparent glass box over it holding a centred badge.
    Box* pile = s::thread::take<Box>();
    pile->setLayoutPile();
    pile->setFixedHeight(120, false);
    pile->setPercentWidth(100, false);
    pile->alignCenter();
    pile->alignMiddle();
    pile->add(colored(250, 200, 80, 300, 100));
    Box* glass = s::thread::take<Box>(); // transparent: shows the root's drawn background
    glass->setFixedWidth(200, false);
    glass->setFixedHeight(60, false);
    glass->setLayoutPile();
    glass->alignCenter();
    glass->alignMiddle();
    glass->add(colored(120, 40, 160, 40, 20));
    pile->add(glass);
    root->add(pile);

    root->setBounds(0, 0, 640, 480);
    // Twice, as after any size change with a flow inside: the flow's height depends on the
    // width the first pass gives it.
    root->doLayout();
    root->doLayout();
    w::redrawWindow(root->handle(), nullptr, nullptr,
                    plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);
    w::present(root->handle());
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("demo_layouts"), plat::Rect{0, 0, 640, 480}));

    // The row: 620 inner pixels, the growing box takes half of them.
    EXPECT_EQ(screenRect(row).left, 10);
    EXPECT_EQ(screenRect(row).width(), 620);
    EXPECT_EQ(screenRect(grow).width(), 310);
    EXPECT_EQ(screenRect(row->getChild(0)).top, 10 + 10); // (60 - 40) / 2 below the row's top
    EXPECT_EQ(screen->pixel(20, 30), rgb(200, 60, 60));
    // The flow wraps six tiles a line: (612 - 6 * 90 - 5 * 4) / 2 = 26 on each side.
    plat::Rect first = screenRect(flow->getChild(0)), seventh = screenRect(flow->getChild(6));
    EXPECT_EQ(first.left, 10 + 4 + 26);
    EXPECT_EQ(seventh.left, first.left);
    EXPECT_EQ(seventh.top, first.top + 28);
    // The glass shows the root's background, the badge sits in its middle.
    plat::Rect g = screenRect(glass), badge = screenRect(glass->getChild(0));
    EXPECT_EQ(screen->pixel(g.left + 2, g.top + 2), rgb(236, 233, 216));
    EXPECT_EQ(badge.left - g.left, 80);
    EXPECT_EQ(badge.top - g.top, 20);
    EXPECT_EQ(screen->pixel(badge.left + 5, badge.top + 5), rgb(120, 40, 160));
    // The rounded corner of the frame.
    EXPECT_EQ(screen->pixel(4, 1), rgb(17, 17, 17));
    root->release();
    w::pumpPending();
}

TEST(GuiDemo, EverySkinsFrameAndColours) {
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    const int32_t tileW = 200, tileH = 130;
    guitest::Canvas sheet(4 * tileW, 4 * tileH, rgb(128, 128, 128));
    for (uint32_t i = 0; i < skinner->getSkinCount(); ++i) {
        dw::ISkin* skin = skinner->getSkin(i);
        int32_t x = int32_t(i % 4) * tileW, y = int32_t(i / 4) * tileH;
        plat::gdi::Hdc dc = sheet.dc;
        skin->getWindow()->paint(dc, x, y, x + tileW - 4, y + tileH - 4);
        skin->getText()->paint(dc, x + 8, y + 4, x + tileW - 12, y + 22, skin->getName(), 1);
        skin->getButton()->paint(dc, x + 8, y + 26, x + 70, y + 48, 0, true, u"OK", nullptr, true, false,
                                 false);
        skin->getButton()->paint(dc, x + 76, y + 26, x + 98, y + 48, 0, true, u"#X", nullptr, true, true,
                                 false);
        skin->getButton()->paint(dc, x + 104, y + 26, x + 126, y + 48, 0, true, u"#Play", nullptr, false,
                                 false, false);
        skin->getGroupBox()->paint(dc, x + 8, y + 58, x + 120, y + 110, nullptr, nullptr, 0, 0);
        skin->getScrollBar()->paint(dc, plat::Rect{x + 130, y + 26, x + 145, y + 120}, false, 100, 30, 20,
                                    false, dw::IScrollBar::kNone, 0, dw::IScrollBar::kNone);
        skin->getStatusBar()->paint(dc, x + 2, y + 118, x + tileW - 6, y + 125);
    }
    ASSERT_TRUE(sheet.screenshot("demo_skins"));
    // Each tile: the frame in C2 and the background in C1.
    for (uint32_t i = 0; i < skinner->getSkinCount(); ++i) {
        auto* window = static_cast<dw::window::win::Thin*>(skinner->getSkin(i)->getWindow());
        int32_t x = int32_t(i % 4) * tileW, y = int32_t(i / 4) * tileH;
        EXPECT_EQ(sheet.at(x + 100, y), window->getBorder()) << i;
        EXPECT_EQ(sheet.at(x + 190, y + 60), window->getBackground()) << i;
    }
    skinner->release();
}

TEST(GuiDemo, AWindowFollowsTheSkinItsSkinnerSelects) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                               plat::Rect{700, 0, 900, 100}, nullptr, 0));
    root->setBounds(700, 0, 200, 100);
    w::showWindow(root->handle(), plat::SW_SHOWNA);

    // The window's listener takes the current skin's window drawer as its background.
    struct Follower : s::gui::events::IEventListener {
        Box* box = nullptr;
        int32_t changes = 0;
        void handleEvent(s::base::IObject* source, int32_t code) override {
            if (code != dw::Skinner::kSkinChanged) return;
            ++changes;
            box->setBackgroundDrawer(static_cast<dw::Skinner*>(source)->getCurrent()->getWindow(), false);
        }
    } follower;
    follower.box = root;
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    skinner->addListener(&follower);
    for (const char16_t* name : {u"Classic LG", u"Pink", u"Indigo"}) {
        skinner->selectSkin(name);
        w::present(root->handle());
        auto* drawer = static_cast<dw::window::win::Thin*>(skinner->getCurrent()->getWindow());
        EXPECT_EQ(screen->pixel(700, 50), drawer->getBorder());
        EXPECT_EQ(screen->pixel(800, 50), drawer->getBackground());
    }
    EXPECT_EQ(follower.changes, 3);
    skinner->removeListener(&follower);
    root->setBackgroundDrawer(nullptr, false);
    root->release();
    skinner->release();
    w::pumpPending();
}
