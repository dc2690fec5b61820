// The status bar: its parts (text area left, grip in the bottom-right corner), its height
// from the drawer, the grip resizing the top-level window, and every skin's look.
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/statusbar/win/Basic.h"
#include "gui/drawer/statusbar/win/Thin.h"
#include "gui/win/ResizeGrip.h"
#include "gui/win/StatusBar.h"

#include <gtest/gtest.h>

#include "tests/gui/Canvas.h"
#include "tests/gui/Window.h"

using plat::rgb;
using s::gui::win::Box;
using s::gui::win::ResizeGrip;
using s::gui::win::StatusBar;
namespace w = plat::window;
namespace dw = s::gui::drawer;

namespace {

Box* swatch(uint8_t r, uint8_t g, uint8_t b, int32_t width, int32_t height) {
    Box* box = s::thread::take<Box>();
    box->setBackgroundColor(r, g, b, false);
    box->setFixedWidth(width, false);
    box->setFixedHeight(height, false);
    return box;
}

// A window 300 x 120 with the status bar at its bottom, as the top-level window places it.
struct BarWindow {
    Box* root = nullptr;
    StatusBar* bar = nullptr;
    BarWindow(int32_t x, int32_t y) {
        root = guitest::topBox(x, y, 300, 120);
        root->setLayoutPile();
        root->alignBottom();
        root->setBackgroundColor(250, 250, 250, false);
        bar = StatusBar::newStatusBar();
        bar->add(swatch(200, 40, 40, 40, 10));
        bar->add(swatch(40, 40, 200, 30, 14));
        root->add(bar);
        root->doLayout();
    }
    ~BarWindow() {
        root->release();
        w::pumpPending();
    }
};

} // namespace

TEST(StatusBar, PartsSitLeftAndGripInTheCorner) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    BarWindow win(0, 300);
    StatusBar* bar = win.bar;
    // The classic drawer sets the height; its own grip is off (the bar has a grip button).
    EXPECT_EQ(bar->getHeight(), 23);
    EXPECT_FALSE(bar->getOwnDrawer()->getGrip());
    plat::Rect b = guitest::screenRect(bar);
    EXPECT_EQ(b, (plat::Rect{0, 300 + 97, 300, 420}));
    plat::Rect g = guitest::screenRect(bar->getGrip());
    EXPECT_EQ(g, (plat::Rect{288, 408, 300, 420}));
    // The text area's children left to right, in the middle of the bar.
    plat::Rect first = guitest::screenRect(bar->getTextArea()->getChild(0));
    plat::Rect second = guitest::screenRect(bar->getTextArea()->getChild(1));
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(second.left, 40);
    EXPECT_EQ(first.top, b.top + (23 - 10) / 2);
    guitest::paintAll(win.root);
    EXPECT_EQ(screen->pixel(5, b.top + 11), rgb(200, 40, 40));
    EXPECT_EQ(screen->pixel(45, b.top + 11), rgb(40, 40, 200));
    // The classic grip's dots in the corner, the bar's colour elsewhere.
    EXPECT_EQ(screen->pixel(296, 416), rgb(184, 181, 161));
    EXPECT_EQ(screen->pixel(298, 418), rgb(255, 255, 255));
    EXPECT_EQ(screen->pixel(150, b.top + 2), bar->getBackgroundColor());
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("statusbar_classic"), plat::Rect{0, 300, 300, 420}));
}

TEST(StatusBar, GripDragResizesTheWindowByWhatItGained) {
    plat::display::useHeadless();
    BarWindow win(0, 0);
    ResizeGrip* grip = win.bar->getGrip();
    guitest::mouse(grip, plat::WM_LBUTTONDOWN, 5, 5, plat::MK_LBUTTON);
    EXPECT_TRUE(grip->isDragging());
    // Each move grows the window by the pointer's travel since the last point it reached.
    struct Step {
        int32_t x, y, width, height;
    };
    // The grip stays where it is (nothing relayouts the window here), so client points map to
    // fixed screen points: the press is at (293, 113).
    const Step steps[] = {{15, 25, 310, 140},
                          {25, 25, 320, 140},
                          {20, 15, 315, 130},
                          // Shrunk to its smallest, the window stops; the anchor moved only by what it lost,
                          // so the pointer must come back past the corner before the window grows again.
                          {-400, -200, 1, 1},
                          {-390, -190, 1, 1}};
    for (const Step& s : steps) {
        guitest::mouse(grip, plat::WM_MOUSEMOVE, s.x, s.y, plat::MK_LBUTTON);
        plat::Rect r = guitest::screenRect(win.root);
        EXPECT_EQ(r.width(), s.width) << s.x << "," << s.y;
        EXPECT_EQ(r.height(), s.height) << s.x << "," << s.y;
    }
    guitest::mouse(grip, plat::WM_LBUTTONUP, -390, -190);
    EXPECT_FALSE(grip->isDragging());
    EXPECT_EQ(w::getCapture(), nullptr);
    // Without a press, moves only hover.
    guitest::mouse(grip, plat::WM_MOUSEMOVE, 30, 30);
    EXPECT_EQ(guitest::screenRect(win.root).width(), 1);
}

TEST(StatusBar, FollowsEverySkin) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    const auto n = int32_t(skinner->getSkinCount());
    // One bar per skin, stacked, each with a swatch in its text area.
    Box* root = guitest::topBox(0, 600, 300, n * 26);
    root->setVerticalGap(3);
    root->setBackgroundColor(128, 128, 128, false);
    for (int32_t i = 0; i < n; ++i) {
        StatusBar* bar = StatusBar::newStatusBar();
        bar->add(swatch(uint8_t(i * 15), 120, 60, 40, 10));
        root->add(bar);
        bar->setSkin(skinner->getSkin(uint32_t(i)));
    }
    root->doLayout();
    guitest::paintAll(root);
    ASSERT_TRUE(
        screen->writePng(guitest::screenshotPath("statusbar_skins"), plat::Rect{0, 600, 300, 600 + n * 26}));
    for (int32_t i = 0; i < n; ++i) {
        dw::ISkin* skin = skinner->getSkin(uint32_t(i));
        auto* bar = static_cast<StatusBar*>(root->getChild(i));
        EXPECT_EQ(bar->getDrawer(), skin->getStatusBar());
        plat::Rect b = guitest::screenRect(bar);
        EXPECT_EQ(b.height(), skin->getStatusBar()->getHeight()) << i;
        if (auto* thin = dynamic_cast<dw::statusbar::win::Thin*>(skin->getStatusBar())) {
            EXPECT_EQ(screen->pixel(150, b.top), thin->getColor()) << i;
        }
        // The skin's grip glyph replaces the classic dots.
        EXPECT_NE(screen->pixel(296, b.bottom - 4), rgb(184, 181, 161)) << i;
        EXPECT_EQ(screen->pixel(5, b.top + 11), rgb(uint8_t(i * 15), 120, 60)) << i;
    }
    // Back to its own drawer.
    auto* first = static_cast<StatusBar*>(root->getChild(0));
    first->setSkin(nullptr);
    EXPECT_EQ(first->getDrawer(), first->getOwnDrawer());
    root->release();
    skinner->release();
    w::pumpPending();
}
