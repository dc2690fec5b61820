// The scroll box: bars only for the axes the content overflows, scrolling kept within the
// content and carried out by moving the content's origin, the bar's parts (arrows, track,
// thumb) with their repeat timers, drag-scrolling and click-to-centre, anchoring, the wheel,
// switching scrolling off and on, and every skin's bars.
#include "gui/drawer/IScrollBar.h"
#include "gui/drawer/ISkin.h"
#include "gui/drawer/Skinner.h"
#include "gui/drawer/scrollbar/win/Layout.h"
#include "gui/drawer/scrollbar/win/Thin.h"
#include "gui/scrollbar/win/ScrollInfo.h"
#include "gui/win/ScrollBar.h"
#include "gui/win/ScrollBox.h"
#include "platform/window/Scroll.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/gui/Canvas.h"
#include "tests/gui/Window.h"

using plat::rgb;
using s::gui::scrollbar::win::ScrollInfo;
using s::gui::win::Box;
using s::gui::win::ScrollBar;
using s::gui::win::ScrollBox;
namespace w = plat::window;
namespace dw = s::gui::drawer;

namespace {

// Content: a pale field with a dark 20 x 20 marker at (200, 100).
Box* field(int32_t width, int32_t height) {
    // The fixed size makes the overflow depend only on the arguments. The pile layout with left
    // and top margins puts the marker where the comment above says.
    Box* area = s::thread::take<Box>();
    area->setBackgroundColor(230, 240, 250, false);
    area->setFixedWidth(width, false);
    area->setFixedHeight(height, false);
    area->setLayoutPile();
    area->setMarginLeft(200);
    area->setMarginTop(100);
    Box* marker = s::thread::take<Box>();
    marker->setBackgroundColor(20, 20, 120, false);
    marker->setFixedWidth(20, false);
    marker->setFixedHeight(20, false);
    area->add(marker);
    return area;
}

struct ScrollWindow {
    Box* root = nullptr;
    ScrollBox* box = nullptr;
    ScrollWindow(int32_t contentW, int32_t contentH, int32_t x = 0, int32_t y = 0) {
        // A 300 x 200 top window whose pile layout gives the scroll box the whole window.
        root = guitest::topBox(x, y, 300, 200);
        root->setLayoutPile();
        box = ScrollBox::newScrollBox(100, 100);
        box->add(field(contentW, contentH));
        root->add(box);
        root->doLayout();
    }
    ~ScrollWindow() {
        // Pending messages are pumped after the release, so the destroyed windows' queued messages
        // are handled before the next case.
        root->release();
        w::pumpPending();
    }
    ScrollInfo* h() const { return box->getHorizontalBar()->getInfo(); }
    ScrollInfo* v() const { return box->getVerticalBar()->getInfo(); }
    s::gui::IComponent* content() const { return box->getViewport()->getChild(0); }
    // Where the content's top-left corner is, relative to the viewport.
    plat::Point contentPlace() const {
        plat::Rect c = guitest::screenRect(content()), vp = guitest::screenRect(box->getViewport());
        // While scrolled, the content's corner sits at the negated scroll positions, for example
        // (-100, -50) after scrolling by (100, 50).
        return {c.left - vp.left, c.top - vp.top};
    }
};

} // namespace

TEST(ScrollBox, BarsOnlyForTheAxesTheContentOverflows) {
    plat::display::useHeadless();
    struct Case {
        int32_t w, h;
        bool horizontal, vertical;
    };
    // The window is 300 x 200: 100 x 50 fits, 600 wide overflows horizontally only, 400 high
    // vertically only, and 600 x 400 overflows both ways.
    const Case cases[] = {
        {100, 50, false, false}, {600, 50, true, false}, {100, 400, false, true}, {600, 400, true, true}};
    for (const Case& c : cases) {
        ScrollWindow win(c.w, c.h);
        EXPECT_EQ(win.h()->isShown(), c.horizontal) << c.w << "x" << c.h;
        EXPECT_EQ(win.v()->isShown(), c.vertical) << c.w << "x" << c.h;
        EXPECT_EQ(win.box->getHorizontalBar()->isShown(), c.horizontal);
        EXPECT_EQ(win.box->isScrolling(), c.horizontal || c.vertical);
        // The viewport gives up what the shown bars take.
        plat::Rect vp = guitest::screenRect(win.box->getViewport());
        EXPECT_EQ(vp.width(), 300 - win.box->getVisibleVerticalBarThickness()) << c.w << "x" << c.h;
        EXPECT_EQ(vp.height(), 200 - win.box->getVisibleHorizontalBarThickness()) << c.w << "x" << c.h;
        // The page is the viewport's height only while the vertical bar shows, and 0 otherwise.
        // The horizontal total is the content width in every case.
        EXPECT_EQ(win.v()->getPage(), c.vertical ? vp.height() : 0);
        EXPECT_EQ(win.h()->getTotal(), c.w);
    }
}

TEST(ScrollBox, ScrollingStaysWithinTheContentAndMovesItsOrigin) {
    plat::display::useHeadless();
    ScrollWindow win(600, 400);
    // 285 x 185 is the viewport left once both bars are shown, so these are the largest scroll
    // positions.
    const int32_t maxX = 600 - 285, maxY = 400 - 185;
    struct Step {
        int32_t dx, dy, x, y;
    };
    const Step steps[] = {
        {100, 50, 100, 50}, {1000, 1000, maxX, maxY}, {-1000, 0, 0, maxY}, {5, -7, 5, maxY - 7}};
    for (const Step& s : steps) {
        win.box->scrollBy(s.dx, s.dy);
        EXPECT_EQ(win.h()->getPosition(), s.x);
        EXPECT_EQ(win.v()->getPosition(), s.y);
        EXPECT_EQ(win.h()->getOffset(), -s.x);
        EXPECT_EQ(win.contentPlace(), (plat::Point{-s.x, -s.y}));
    }
    // A layout pass keeps the place.
    win.root->doLayout();
    EXPECT_EQ(win.contentPlace(), (plat::Point{-5, -(maxY - 7)}));
}

TEST(ScrollBox, ArrowsTrackAndTheirRepeatTimers) {
    plat::display::useHeadless();
    ScrollWindow win(600, 1000);
    ScrollBar* bar = win.box->getVerticalBar();
    const int32_t page = win.v()->getPage(), len = bar->getHeight(), mid = bar->getWidth() / 2;
    // Press the second arrow: a line; the timers repeat the step while held.
    guitest::mouse(bar, plat::WM_LBUTTONDOWN, mid, len - 3, plat::MK_LBUTTON);
    EXPECT_EQ(win.v()->getPosition(), 60);
    EXPECT_EQ(bar->getPressedPart(), dw::IScrollBar::kSecondArrow);
    plat::Point cursor{mid, len - 3};
    // The screen cursor is placed over the held arrow before the timer messages are sent.
    w::clientToScreen(s::gui::win::nativeOf(bar), &cursor);
    w::setCursorPos(cursor.x, cursor.y);
    w::sendMessage(s::gui::win::nativeOf(bar), plat::WM_TIMER, ScrollBar::kFirstRepeat, 0);
    w::sendMessage(s::gui::win::nativeOf(bar), plat::WM_TIMER, ScrollBar::kRepeat, 0);
    EXPECT_EQ(win.v()->getPosition(), 180);
    guitest::mouse(bar, plat::WM_LBUTTONUP, mid, len - 3);
    EXPECT_EQ(bar->getPressedPart(), dw::IScrollBar::kNone);
    // After the release the timers step no more.
    w::sendMessage(s::gui::win::nativeOf(bar), plat::WM_TIMER, ScrollBar::kRepeat, 0);
    EXPECT_EQ(win.v()->getPosition(), 180);
    // The first arrow, then the track after and before the thumb.
    struct Click {
        int32_t y, position;
    };
    // The first arrow goes back to 120, the track below the thumb adds a page, and the track above
    // it takes the page away again.
    const Click clicks[] = {{3, 120}, {len - 20, 120 + page}, {20, 120}};
    for (const Click& c : clicks) {
        guitest::mouse(bar, plat::WM_LBUTTONDOWN, mid, c.y, plat::MK_LBUTTON);
        guitest::mouse(bar, plat::WM_LBUTTONUP, mid, c.y);
        EXPECT_EQ(win.v()->getPosition(), c.position) << c.y;
    }
    EXPECT_EQ(win.contentPlace().y, -120);
}

TEST(ScrollBox, ThumbDragFollowsThePointer) {
    plat::display::useHeadless();
    ScrollWindow win(600, 1000);
    ScrollBar* bar = win.box->getVerticalBar();
    const plat::Rect r{0, 0, bar->getWidth(), bar->getHeight()};
    auto thumb = [&] {
        // Recomputes the thumb from the bar's current scroll info with the drawer's own layout.
        // Thumb moves are compared with pointer travel to within a pixel of rounding.
        return dw::scrollbar::win::Layout::of(r, false, win.v()->getTotal(), win.v()->getPage(),
                                              win.v()->getPosition(), false)
            .thumb;
    };
    plat::Rect t0 = thumb();
    int32_t x = r.width() / 2, y = t0.top + 3;
    guitest::mouse(bar, plat::WM_LBUTTONDOWN, x, y, plat::MK_LBUTTON);
    EXPECT_TRUE(bar->isDraggingThumb());
    for (int32_t travel : {10, 40, 25, 0}) {
        guitest::mouse(bar, plat::WM_MOUSEMOVE, x, y + travel, plat::MK_LBUTTON);
        EXPECT_NEAR(thumb().top, t0.top + travel, 1) << travel;
    }
    // Far beyond the end: the last position.
    guitest::mouse(bar, plat::WM_MOUSEMOVE, x, y + 5000, plat::MK_LBUTTON);
    // Dragging 5000 pixels down clamps to total minus page.
    EXPECT_EQ(win.v()->getPosition(), 1000 - win.v()->getPage());
    guitest::mouse(bar, plat::WM_LBUTTONUP, x, y + 5000);
    EXPECT_FALSE(bar->isDraggingThumb());
    EXPECT_EQ(w::getCapture(), nullptr);
}

TEST(ScrollBox, DragScrollsAndAClickCentresThePoint) {
    plat::display::useHeadless();
    ScrollWindow win(600, 400);
    win.box->setDragScroll(true);
    guitest::mouse(win.box, plat::WM_LBUTTONDOWN, 100, 100, plat::MK_LBUTTON);
    guitest::mouse(win.box, plat::WM_MOUSEMOVE, 80, 90, plat::MK_LBUTTON);
    guitest::mouse(win.box, plat::WM_MOUSEMOVE, 60, 70, plat::MK_LBUTTON);
    guitest::mouse(win.box, plat::WM_LBUTTONUP, 60, 70);
    // The drag travels from (100, 100) to (60, 70), that is (-40, -30), so the content follows by
    // the same amount.
    EXPECT_EQ(win.contentPlace(), (plat::Point{-40, -30}));
    EXPECT_FALSE(win.box->isDragging());
    // A click without travel: the clicked point of the content comes to the viewport's middle.
    plat::Point before = win.contentPlace();
    guitest::mouse(win.box, plat::WM_LBUTTONDOWN, 200, 120, plat::MK_LBUTTON);
    guitest::mouse(win.box, plat::WM_LBUTTONUP, 200, 120);
    int32_t contentX = 200 - before.x, contentY = 120 - before.y;
    // Worked: before is (-40, -30), so the clicked content point is (240, 150). With the middle at
    // (142, 92) from integer halves, the content lands at (-98, -58).
    EXPECT_EQ(win.contentPlace(), (plat::Point{285 / 2 - contentX, 185 / 2 - contentY}));
}

TEST(ScrollBox, AnchoredKeepsThePointInTheMiddleWhenResized) {
    plat::display::useHeadless();
    ScrollWindow win(600, 400);
    win.box->setAnchored(true);
    // Anchoring takes the content point at the viewport's middle, here the centre (300, 200) of
    // the 600 x 400 content.
    EXPECT_EQ(win.box->getAnchorX(), 300);
    EXPECT_EQ(win.box->getAnchorY(), 200);
    EXPECT_EQ(win.h()->getPosition(), 158); // 300 - 142.5, halves away from zero
    win.box->scrollBy(40, 20);
    EXPECT_EQ(win.box->getAnchorX(), 340);
    for (int32_t width : {200, 280, 250}) {
        win.root->setBounds(0, 0, width, 200);
        win.root->doLayout();
        int32_t page = win.h()->getPage();
        // Each width gives another page, and the position stays the anchor minus half the page,
        // rounded the same way as the 158 above.
        EXPECT_EQ(win.h()->getPosition(), int32_t(std::lround(340 - page / 2.0))) << width;
        EXPECT_EQ(win.contentPlace().x, -win.h()->getPosition());
    }
}

TEST(ScrollBox, ScrollingOffPutsTheContentBackAndOnRestoresIt) {
    plat::display::useHeadless();
    ScrollWindow win(600, 400);
    win.box->scrollBy(70, 30);
    // Switching off puts the content back at the origin and hides the bars. Switching on restores
    // the earlier (70, 30) scroll, because the scrollBy made while off changes nothing.
    win.box->setScrollable(false);
    EXPECT_EQ(win.contentPlace(), (plat::Point{0, 0}));
    EXPECT_FALSE(win.box->getVerticalBar()->isShown());
    EXPECT_FALSE(win.box->isScrolling());
    win.box->scrollBy(10, 10); // ignored while off
    win.box->setScrollable(true);
    EXPECT_TRUE(win.box->isScrolling());
    EXPECT_EQ(win.contentPlace(), (plat::Point{-70, -30}));
}

TEST(ScrollBox, WheelScrollsTheVerticalBarOrTellsItsListeners) {
    plat::display::useHeadless();
    // The window sits at y 250, and the wheel message carries screen coordinates, so (100, 300)
    // falls inside the scroll box.
    ScrollWindow win(600, 400, 0, 250);
    uint32_t lines = 3;
    // lines starts at 3 and is then replaced by the system's wheel setting. One notch scrolls
    // lines times kWheelStep.
    w::systemParametersInfo(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int32_t step = int32_t(lines) * ScrollBox::kWheelStep;
    auto turn = [&](int32_t x, int32_t y, int16_t delta) {
        return w::sendMessage(s::gui::win::nativeOf(win.box), plat::WM_MOUSEWHEEL,
                              plat::WParam(uint16_t(delta)) << 16, plat::makeLParam(x, y));
    };
    // A delta of -120 is one notch towards the user. It scrolls down and records the line count as
    // negative.
    EXPECT_EQ(turn(100, 300, -120), 0); // towards the user: down
    EXPECT_EQ(win.v()->getPosition(), step);
    EXPECT_EQ(win.box->getWheelLines(), -int32_t(lines));
    // Over the horizontal bar, that bar scrolls.
    EXPECT_EQ(turn(100, 250 + 195, -120), 0);
    EXPECT_EQ(win.h()->getPosition(), step);
    // x 500 lies outside the 300-wide window, so the message is left unhandled and the result is
    // 1.
    EXPECT_EQ(turn(500, 300, -120), 1); // outside: not handled
    struct Listener : s::gui::events::IEventListener {
        int32_t events = 0;
        void handleEvent(s::base::IObject*, int32_t code) override { events += code == ScrollBox::kWheel; }
    } listener;
    win.box->addWheelListener(&listener);
    // With a wheel listener, the notch is passed to the listener instead, and the vertical
    // position stays where it was.
    turn(100, 300, 120);
    EXPECT_EQ(listener.events, 1);
    EXPECT_EQ(win.v()->getPosition(), step);
}

TEST(ScrollBox, FollowsEverySkin) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    const auto n = int32_t(skinner->getSkinCount());
    // Four 160 x 110 cells per row, with as many rows as the skin count needs. Each 156 x 106 box
    // is scrolled by a different amount, so the screenshot shows several thumb positions.
    Box* root = guitest::topBox(0, 0, 4 * 160, ((n + 3) / 4) * 110);
    root->setLayoutFlow();
    root->setBackgroundColor(128, 128, 128, false);
    for (int32_t i = 0; i < n; ++i) {
        ScrollBox* box = ScrollBox::newScrollBox();
        box->setFixedSize(156, 106);
        box->add(field(300, 300));
        box->setSkin(skinner->getSkin(uint32_t(i)));
        root->add(box);
        box->scrollBy(40 + 10 * i, 20 * i);
    }
    root->doLayout();
    root->doLayout();
    guitest::paintAll(root);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("scrollbox_skins"),
                                 plat::Rect{0, 0, 640, ((n + 3) / 4) * 110}));
    for (int32_t i = 0; i < n; ++i) {
        auto* box = static_cast<ScrollBox*>(root->getChild(i));
        auto* drawer = skinner->getSkin(uint32_t(i))->getScrollBar();
        // Each vertical bar must draw with its own skin's drawer, and the reserved thickness must
        // equal that drawer's size.
        EXPECT_EQ(box->getVerticalBar()->getDrawer(), drawer);
        EXPECT_EQ(box->getVisibleVerticalBarThickness(), drawer->getSize());
        EXPECT_TRUE(box->isScrolling()) << i;
    }
    root->release();
    skinner->release();
    w::pumpPending();
}

// The hover look: the bar follows the part under the pointer (arrows and thumb, not the
// tracks), repaints as the pointer enters, moves between parts and leaves, and drops the
// look while a part is pressed. Every skin draws it (screenshot scrollbar_hover).
TEST(ScrollBox, HoverLookFollowsThePointerOverArrowsAndThumb) {
    plat::display::HeadlessDisplay* screen = plat::display::useHeadless();
    dw::Skinner* skinner = dw::Skinner::newThinWindowSkinner();
    const auto n = int32_t(skinner->getSkinCount());
    Box* root = guitest::topBox(0, 0, 4 * 160, ((n + 3) / 4) * 110);
    root->setLayoutFlow();
    root->setBackgroundColor(128, 128, 128, false);
    for (int32_t i = 0; i < n; ++i) {
        ScrollBox* box = ScrollBox::newScrollBox();
        box->setFixedSize(156, 106);
        box->add(field(300, 600));
        box->setSkin(skinner->getSkin(uint32_t(i)));
        root->add(box);
    }
    root->doLayout();
    root->doLayout();
    // Each box's vertical bar under the pointer at another part: first arrow, thumb, second
    // arrow, thumb.
    const int32_t parts[] = {dw::IScrollBar::kFirstArrow, dw::IScrollBar::kThumb,
                             dw::IScrollBar::kSecondArrow, dw::IScrollBar::kThumb};
    for (int32_t i = 0; i < n; ++i) {
        ScrollBar* bar = static_cast<ScrollBox*>(root->getChild(i))->getVerticalBar();
        const int32_t mid = bar->getWidth() / 2, len = bar->getHeight();
        const int32_t thickness = bar->getDrawer()->getSize();
        const int32_t part = parts[i % 4];
        // Arrows are hit 3 pixels from either end. Unscrolled, the thumb starts right after the
        // first arrow, so thickness + 4 lands on it.
        const int32_t y = part == dw::IScrollBar::kFirstArrow    ? 3
                          : part == dw::IScrollBar::kSecondArrow ? len - 3
                                                                 : thickness + 4;
        EXPECT_EQ(bar->getHoverPart(), dw::IScrollBar::kNone);
        guitest::mouse(bar, plat::WM_MOUSEMOVE, mid, y);
        EXPECT_EQ(bar->getHoverPart(), part) << i;
    }
    guitest::paintAll(root);
    ASSERT_TRUE(screen->writePng(guitest::screenshotPath("scrollbar_hover"),
                                 plat::Rect{0, 0, 640, ((n + 3) / 4) * 110}));
    // The first box's bar in the default skin's own drawer: the hovered arrow is filled.
    ScrollBar* bar = static_cast<ScrollBox*>(root->getChild(0))->getVerticalBar();
    plat::Rect r = guitest::screenRect(bar);
    auto* thin = dynamic_cast<dw::scrollbar::win::Thin*>(bar->getDrawer());
    ASSERT_NE(thin, nullptr);
    // Pixel (2, 2) of the bar lies inside the first arrow, which is hovered in box 0.
    EXPECT_EQ(screen->pixel(r.left + 2, r.top + 2), thin->hoverColor());
    // Onto the track: no hover; onto the second arrow; off the bar: none, repainted.
    const int32_t mid = bar->getWidth() / 2, len = bar->getHeight();
    // Halfway down plus 20 is on the track, which never takes the hover look.
    guitest::mouse(bar, plat::WM_MOUSEMOVE, mid, len / 2 + 20);
    EXPECT_EQ(bar->getHoverPart(), dw::IScrollBar::kNone);
    guitest::mouse(bar, plat::WM_MOUSEMOVE, mid, len - 3);
    EXPECT_EQ(bar->getHoverPart(), dw::IScrollBar::kSecondArrow);
    // x -5 lies left of the bar, so the pointer has left it.
    guitest::mouse(bar, plat::WM_MOUSEMOVE, -5, len - 3);
    EXPECT_EQ(bar->getHoverPart(), dw::IScrollBar::kNone);
    guitest::paintAll(root);
    EXPECT_NE(screen->pixel(r.left + 2, r.top + 2), thin->hoverColor()) << "the look went with the pointer";
    // A press takes the place of the hover look.
    guitest::mouse(bar, plat::WM_MOUSEMOVE, mid, 3);
    guitest::mouse(bar, plat::WM_LBUTTONDOWN, mid, 3, plat::MK_LBUTTON);
    EXPECT_EQ(bar->getHoverPart(), dw::IScrollBar::kNone);
    EXPECT_EQ(bar->getPressedPart(), dw::IScrollBar::kFirstArrow);
    guitest::mouse(bar, plat::WM_LBUTTONUP, mid, 3);
    root->release();
    skinner->release();
    w::pumpPending();
}

// On a plain box without a skinned bar, the vertical axis uses the native window scroll bar.
TEST(ScrollInfo, WithoutASkinnedBarTheComponentsOwnScrollBarShowsTheAxis) {
    plat::display::useHeadless();
    Box* root = guitest::topBox(0, 0, 200, 150);
    root->setLayoutPile();
    Box* view = s::thread::take<Box>();
    view->setFullSize();
    view->setZeroMinWidth(true);
    view->setZeroMinHeight(true);
    view->add(field(180, 500));
    root->add(view);
    root->doLayout();
    auto* info = s::thread::take<ScrollInfo>();
    info->setOrientation(ScrollInfo::kVertical);
    info->setScrollable(view, true);
    w::Hwnd h = s::gui::win::nativeOf(view);
    auto style = [&] { return uint32_t(w::getWindowLong(h, plat::GWL_STYLE)); };
    EXPECT_TRUE(info->isShown());
    EXPECT_NE(style() & plat::WS_VSCROLL, 0u);
    plat::Rect client;
    w::getClientRect(h, &client);
    EXPECT_EQ(info->getPage(), client.height());
    w::ScrollInfo si;
    si.mask = plat::SIF_ALL;
    ASSERT_TRUE(w::getScrollInfo(h, plat::SB_VERT, &si));
    // The native range ends at the content height of 500, and its page matches the info's page,
    // which is the client height.
    EXPECT_EQ(si.max, 500);
    EXPECT_EQ(int32_t(si.page), info->getPage());
    EXPECT_EQ(info->getThickness(), w::getSystemMetrics(plat::SM_CXVSCROLL));
    // Scrolling by 120 moves the native position and shifts the content 120 up within the box.
    info->scrollBy(view, 120);
    EXPECT_EQ(w::getScrollPos(h, plat::SB_VERT), 120);
    EXPECT_EQ(guitest::screenRect(view->getChild(0)).top - guitest::screenRect(view).top, -120);
    // Off: the bar goes, the content returns to its place.
    info->setScrollable(view, false);
    EXPECT_EQ(style() & plat::WS_VSCROLL, 0u);
    EXPECT_EQ(info->getVisibleThickness(), 0);
    EXPECT_EQ(guitest::screenRect(view->getChild(0)).top, guitest::screenRect(view).top);
    info->release();
    root->release();
    w::pumpPending();
}
