/*
 * Tests the toolkit's Box against a headless screen. The GuiBox fixture gives each test a shown
 * 300 x 200 pop-up root box and helpers to paint it, read its native rectangles and reach the
 * headless display; TearDown releases the root and restores the system colours. The tests cover
 * how children get native windows and where they are placed, placement calls that change nothing,
 * bounds held while deferred, painting through transparent boxes, routing of hits, wheel and
 * hover, dropped files read through replaceable queries, size and centring rules, giving children
 * back to their pools, and how the toolkit's window class forwards control notifications and menu
 * messages.
 */
#include "gui/drawer/window/win/Thin.h"
#include "gui/layout/Vertical.h"
#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/display/Display.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/Canvas.h"
#include "tests/gui/Leaf.h"

using guitest::Leaf;
using plat::rgb;
using s::gui::IBox;
using s::gui::IComponent;
using s::gui::win::Box;
using s::gui::win::Toolkit;
namespace w = plat::window;

namespace {

// Records every event code in arrival order; onEvent runs after the code is recorded, so a
// callback can check state at the moment of each event.
struct Counter : s::gui::events::IEventListener {
    std::vector<int32_t> codes;
    std::function<void()> onEvent;
    void handleEvent(s::base::IObject*, int32_t code) override {
        codes.push_back(code);
        if (onEvent) onEvent();
    }
    int32_t count(int32_t code) const { return int32_t(std::count(codes.begin(), codes.end(), code)); }
};

// A box whose native window is a top-level window of the headless screen, as the main
// window gives its content.
class GuiBox : public ::testing::Test {
  protected:
    // Switches to the headless display before the window class is registered and the root is
    // created; screen() calls useHeadless again later to reach that same display.
    void SetUp() override {
        plat::display::useHeadless();
        ASSERT_TRUE(Toolkit::ensureWindowClass());
        root = s::thread::take<Box>();
        // The native window and the box's own bounds are both set to 0, 0, 300 x 200, so tests can
        // use either as the reference.
        ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                                   plat::Rect{0, 0, 300, 200}, nullptr, 0));
        root->setBounds(0, 0, 300, 200);
        root->setBackgroundColor(240, 240, 240, false);
        w::showWindow(root->handle(), plat::SW_SHOWNA);
    }
    // Releases the root back to its pool, handles any messages still queued, then restores the
    // system colours that the pale-background test changes.
    void TearDown() override {
        root->release();
        w::pumpPending();
        plat::gdi::resetSysColors();
    }
    plat::display::HeadlessDisplay* screen() const { return plat::display::useHeadless(); }
    // Invalidates, erases and repaints the root and all its children at once, then presents the
    // window; screen()->pixel reads only what has been presented.
    void paintNow() {
        w::redrawWindow(root->handle(), nullptr, nullptr,
                        plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);
        w::present(root->handle());
    }
    // Gives the screen rectangle of a component's native window; tests subtract the parent's
    // rectangle to get relative positions.
    plat::Rect nativeRect(const IComponent* c) const {
        plat::Rect r;
        w::getWindowRect(s::gui::win::nativeOf(c), &r);
        return r;
    }

    Box* root = nullptr;
};

// A pooled box with a fixed width and height; the caller still has to add it somewhere or release
// it.
Box* fixedBox(int32_t w, int32_t h) {
    Box* b = s::thread::take<Box>();
    b->setFixedWidth(w, false);
    b->setFixedHeight(h, false);
    return b;
}

} // namespace

// a and b are added while outer has no native window, so they have none either; attaching outer to
// the root gives all three windows before any layout pass.
TEST_F(GuiBox, ChildrenAddedBeforeAttachingAreAttachedWithTheMarginOrigin) {
    Box* outer = s::thread::take<Box>();
    outer->setMargins(5);
    outer->setFixedWidth(100, false);
    outer->setFixedHeight(80, false);
    Leaf* a = Leaf::make(10, 10, 30, 10);
    Leaf* b = Leaf::make(10, 10, 30, 10);
    outer->add(a);
    outer->add(b);
    EXPECT_EQ(s::gui::win::nativeOf(a), nullptr);
    // No layout pass runs while children are still being attached.
    Counter passes;
    // Runs on every layout pass of outer, checking that both children already have native windows
    // by then.
    passes.onEvent = [&] {
        EXPECT_NE(s::gui::win::nativeOf(a), nullptr);
        EXPECT_NE(s::gui::win::nativeOf(b), nullptr);
    };
    outer->addLayoutListener(&passes);
    root->add(outer);
    ASSERT_NE(s::gui::win::nativeOf(outer), nullptr);
    EXPECT_GE(passes.count(IBox::kLaidOut), 1);
    EXPECT_EQ(a->getParent(), outer);
    EXPECT_EQ(a->getOriginX(), 5);
    EXPECT_EQ(b->getOriginY(), 5);
    // Column: b sits under a, both inside the margins.
    plat::Rect ra = nativeRect(a), rb = nativeRect(b), ro = nativeRect(outer);
    // Column layout inside the 5-pixel margins: a starts at 5, b at 5 + a's preferred height 10 =
    // 15, and a is its preferred 30 pixels wide.
    EXPECT_EQ(ra.left - ro.left, 5);
    EXPECT_EQ(ra.top - ro.top, 5);
    EXPECT_EQ(rb.top - ro.top, 15);
    EXPECT_EQ(ra.width(), 30);
    EXPECT_TRUE(a->isShown());

    // Margins that go back to 0 move the children with the inner area.
    outer->setMargins(0);
    EXPECT_EQ(a->getOriginX(), 0);
}

// The builder thread makes the boxes, but adding b to the root hands the work to the root's owner
// thread and waits; the main thread therefore pumps messages until done is set, with a 10-second
// limit so a hang fails the test instead of blocking it.
TEST_F(GuiBox, ChildrenAreCreatedOnTheThreadThatOwnsTheBox) {
    Box* built = nullptr;
    std::atomic<bool> done{false};
    std::thread builder([&] {
        Box* b = fixedBox(50, 50);
        b->add(Leaf::make(10, 10, 10, 10));
        root->add(b); // sends to the owner thread and waits there
        built = b;
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        w::pumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    builder.join();
    ASSERT_TRUE(done);
    // Both b and its child must have native windows owned by the same thread as the root.
    uint32_t self = w::getWindowThreadId(root->handle());
    EXPECT_EQ(w::getWindowThreadId(s::gui::win::nativeOf(built)), self);
    EXPECT_EQ(w::getWindowThreadId(s::gui::win::nativeOf(built->getChild(0))), self);
}

namespace placing {
// previous holds the subclassed window's own procedure; countMoves counts WM_WINDOWPOSCHANGING and
// always forwards to it.
w::WndProc previous = nullptr;
int moves = 0;
plat::LResult countMoves(w::Hwnd h, uint32_t m, plat::WParam wp, plat::LParam lp) {
    if (m == plat::WM_WINDOWPOSCHANGING) ++moves;
    return previous(h, m, wp, lp);
}
} // namespace placing

TEST_F(GuiBox, AControlAlreadyInPlaceIsNotMovedAgain) {
    // A layout places every control each time; one that stands where it belongs is left
    // alone, one that does not is moved.
    Leaf* leaf = Leaf::make(0, 0, 0, 0);
    // With no layout manager the bounds set by hand are not overwritten by a layout pass.
    root->setLayoutManager(nullptr);
    root->add(leaf);
    leaf->setBounds(40, 30, 20, 10);
    placing::moves = 0;
    placing::previous = w::setWindowProc(s::gui::win::nativeOf(leaf), &placing::countMoves);
    struct Step {
        const char* what;
        std::function<void()> run;
        int moves;
        plat::Rect after;
    };
    // Each step's expected move count and native rectangle afterwards; setOrigin(2, 3) shifts the
    // window by the origin, so 41, 30 with size 20 x 11 becomes 43, 33, 63, 44.
    const Step steps[] = {
        {"the same bounds", [&] { leaf->setBounds(40, 30, 20, 10); }, 0, {40, 30, 60, 40}},
        {"the same place", [&] { leaf->setLocation(40, 30); }, 0, {40, 30, 60, 40}},
        {"the same size", [&] { leaf->setSize(20, 10); }, 0, {40, 30, 60, 40}},
        {"a new place", [&] { leaf->setLocation(41, 30); }, 1, {41, 30, 61, 40}},
        {"a new size", [&] { leaf->setSize(20, 11); }, 1, {41, 30, 61, 41}},
        {"a new origin", [&] { leaf->setOrigin(2, 3); }, 1, {43, 33, 63, 44}},
        {"the same origin", [&] { leaf->setOrigin(2, 3); }, 0, {43, 33, 63, 44}},
    };
    for (const Step& step : steps) {
        placing::moves = 0;
        step.run();
        EXPECT_EQ(placing::moves, step.moves) << step.what;
        EXPECT_EQ(nativeRect(leaf), step.after) << step.what;
    }
    // The original procedure is put back before the leaf's window can be destroyed with the root.
    w::setWindowProc(s::gui::win::nativeOf(leaf), placing::previous);

    // A top-level window hears of every placement, even to where it stands.
    placing::previous = w::setWindowProc(root->handle(), &placing::countMoves);
    placing::moves = 0;
    root->setBounds(0, 0, 300, 200);
    EXPECT_EQ(placing::moves, 1);
    w::setWindowProc(root->handle(), placing::previous);
}

TEST_F(GuiBox, BoundsAreRecordedWhileDeferredAndAppliedOnce) {
    Leaf* leaf = Leaf::make(0, 0, 0, 0);
    root->setLayoutManager(nullptr);
    root->add(leaf);
    // Between beginDefer and endDefer the new location and size are only recorded: the native
    // window keeps its old rectangle until endDefer applies 40, 30, 20 x 10 as 40, 30, 60, 40.
    leaf->beginDefer();
    leaf->setLocation(40, 30);
    leaf->setSize(20, 10);
    plat::Rect before = nativeRect(leaf);
    EXPECT_TRUE(leaf->isPending());
    EXPECT_EQ(nativeRect(leaf), before);
    leaf->endDefer();
    EXPECT_FALSE(leaf->isPending());
    EXPECT_EQ(nativeRect(leaf), (plat::Rect{40, 30, 60, 40}));

    // A box without a native window keeps its bounds pending until it gets one.
    Box* loose = s::thread::take<Box>();
    loose->setBounds(1, 2, 3, 4);
    EXPECT_TRUE(loose->isPending());
    Counter bounds;
    loose->addBoundsListener(&bounds);
    loose->setLocation(5, 6);
    loose->setOrigin(1, 1);
    EXPECT_EQ(bounds.count(IBox::kBoundsSet), 1);
    loose->release();
}

TEST_F(GuiBox, TransparentChildrenShowTheParentsBuffer) {
    // A Thin frame with a red border and a blue background is drawn behind everything in the root;
    // the glass box is transparent and covers the whole root.
    auto* frame = s::thread::take<s::gui::drawer::window::win::Thin>();
    frame->setBorder(200, 0, 0);
    frame->setBackground(0, 0, 200);
    root->setBackgroundDrawer(frame, true);
    root->setLayoutPile();
    Box* glass = fixedBox(300, 200); // transparent by default, over the whole root
    root->add(glass);
    Box* pane = fixedBox(100, 100);
    pane->setBackgroundColor(0, 200, 0, false);
    glass->add(pane);
    paintNow();
    // Pixels outside the green pane show the root's frame through the glass: the border at the
    // left and bottom edges, the background inside.
    EXPECT_EQ(screen()->pixel(0, 100), rgb(200, 0, 0));   // the frame, seen through the glass
    EXPECT_EQ(screen()->pixel(150, 199), rgb(200, 0, 0)); // its bottom line
    EXPECT_EQ(screen()->pixel(20, 150), rgb(0, 0, 200));  // its background
    EXPECT_EQ(screen()->pixel(10, 10), rgb(0, 200, 0));   // the opaque pane
    // Writes the whole 300 x 200 area of the headless screen as box_transparent.png.
    EXPECT_TRUE(screen()->writePng(guitest::screenshotPath("box_transparent"), plat::Rect{0, 0, 300, 200}));
}

// A box with no click listener answers WM_NCHITTEST with HTTRANSPARENT so clicks reach the box
// under it; adding a listener turns the answer into HTCLIENT.
TEST_F(GuiBox, HitsFallThroughUntilAClickListenerIsAdded) {
    Box* glass = fixedBox(300, 200);
    root->add(glass);
    w::Hwnd g = s::gui::win::nativeOf(glass);
    plat::LParam at = plat::makeLParam(50, 50);
    EXPECT_EQ(w::sendMessage(g, plat::WM_NCHITTEST, 0, at), plat::HTTRANSPARENT);
    // The press falls through the glass to the box under it.
    Counter rootClicks, clicks;
    root->addClickListener(&rootClicks);
    screen()->injectClick(50, 50);
    w::pumpPending();
    EXPECT_EQ(rootClicks.count(IBox::kClicked), 1);
    glass->addClickListener(&clicks);
    EXPECT_EQ(w::sendMessage(g, plat::WM_NCHITTEST, 0, at), plat::HTCLIENT);
    // The root took the capture while the pointer hovered it; moving off it gives it back.
    EXPECT_EQ(w::getCapture(), root->handle());
    // The point -5, -5 lies outside the root, so this move makes the root release the capture
    // before the second click.
    w::sendMessage(root->handle(), plat::WM_MOUSEMOVE, 0, plat::makeLParam(-5, -5));
    EXPECT_EQ(w::getCapture(), nullptr);
    screen()->injectClick(50, 50);
    w::pumpPending();
    EXPECT_EQ(clicks.count(IBox::kClicked), 1);
    EXPECT_EQ(rootClicks.count(IBox::kClicked), 1);
}

// The row puts left at x 0 to 99 and right at x 100 to 199, both 100 high; 250, 150 lies over the
// root itself.
TEST_F(GuiBox, WheelGoesToTheChildContainerUnderThePointerFirst) {
    root->setLayoutRow();
    Box* left = fixedBox(100, 100);
    Box* right = fixedBox(100, 100);
    root->add(left);
    root->add(right);
    Counter outer, inner;
    root->addWheelListener(&outer);
    left->addWheelListener(&inner);
    // The wheel delta goes in the high word of WParam; the cast to uint16_t keeps the bit pattern
    // of -120.
    auto wheel = [&](int32_t x, int32_t y, int16_t delta) {
        return w::sendMessage(root->handle(), plat::WM_MOUSEWHEEL, plat::makeWParam(0, uint16_t(delta)),
                              plat::makeLParam(x, y));
    };
    EXPECT_EQ(wheel(50, 50, -120), 0);
    EXPECT_EQ(inner.count(IBox::kWheel), 1);
    EXPECT_EQ(outer.count(IBox::kWheel), 0);
    // A negative delta gives a negative line count.
    EXPECT_LT(left->getWheelLines(), 0);
    // Over a child without listeners: it hands the wheel to the top-level window, which is
    // already busy with it, so nothing loops; the outer listeners then take it.
    EXPECT_EQ(wheel(150, 50, 120), 0);
    EXPECT_EQ(outer.count(IBox::kWheel), 1);
    EXPECT_GT(root->getWheelLines(), 0);
    EXPECT_EQ(wheel(250, 150, 120), 0);
    EXPECT_EQ(outer.count(IBox::kWheel), 2);
    EXPECT_EQ(inner.count(IBox::kWheel), 1);
}

namespace {

// Read by the drop query lambdas below, which capture nothing.
std::vector<std::u16string> fakeDrop;
int32_t finished = 0;

} // namespace

TEST_F(GuiBox, DroppedNamesAreReadWhole) {
    // A name of 5 + 400 + 9 = 414 characters, checked to come back complete.
    std::u16string longName = u"/tmp/" + std::u16string(400, u'a') + u"/clip.mkv";
    fakeDrop = {longName, u"/tmp/b.mp4"};
    finished = 0;
    Toolkit::DropQueries q;
    q.count = [](plat::WParam) { return uint32_t(fakeDrop.size()); };
    q.length = [](plat::WParam, uint32_t i) { return uint32_t(fakeDrop[i].size()); };
    // Copies at most capacity - 1 characters and always terminates the buffer, so a buffer sized
    // too small would give a cut name and fail the test.
    q.name = [](plat::WParam, uint32_t i, char16_t* buffer, uint32_t capacity) {
        uint32_t n = std::min<uint32_t>(capacity - 1, uint32_t(fakeDrop[i].size()));
        std::copy(fakeDrop[i].begin(), fakeDrop[i].begin() + n, buffer);
        buffer[n] = 0;
        return n;
    };
    // finish must be called exactly once per drop.
    q.finish = [](plat::WParam) { ++finished; };
    // The previous queries are saved and restored at the end so other tests see the real ones.
    Toolkit::DropQueries old = Toolkit::dropQueries();
    Toolkit::setDropQueries(q);

    root->setAcceptFiles(true);
    EXPECT_TRUE(w::getWindowLong(root->handle(), plat::GWL_EXSTYLE) & plat::WS_EX_ACCEPTFILES);
    Counter drops;
    root->addFileDropListener(&drops);
    // 77 stands in for the drop handle and is passed to every query as its WParam; the box handles
    // the message and returns 0.
    EXPECT_EQ(w::sendMessage(root->handle(), plat::WM_DROPFILES, 77, 0), 0);
    ASSERT_EQ(root->getDroppedFiles()->count(), 2u);
    EXPECT_EQ(std::u16string(root->getDroppedFiles()->at(0)->cStr()), longName);
    EXPECT_EQ(std::u16string(root->getDroppedFiles()->at(1)->cStr()), u"/tmp/b.mp4");
    EXPECT_EQ(drops.count(IBox::kFilesDropped), 1);
    EXPECT_EQ(finished, 1);
    Toolkit::setDropQueries(old);
}

TEST_F(GuiBox, SizeRulesOfBoxesAndControls) {
    root->setLayoutManager(s::thread::take<s::gui::layout::Vertical>()); // owned by the root
    Box* inner = s::thread::take<Box>();
    // An empty box with 3-pixel margins measures 3 + 3 = 6 in both directions.
    inner->setMargins(3);
    root->add(inner);
    // An empty box is just its margins; an explicit manager reports no content sizes.
    EXPECT_EQ(inner->getMinimumWidth(), 6);
    EXPECT_EQ(inner->getPreferredHeight(), 6);
    EXPECT_EQ(root->contentSizes().minWidth, 0);
    // Percentages: a box rounds halves away from zero, a control truncates.
    root->setBounds(0, 0, 101, 200);
    inner->setPercentWidth(50, false);
    EXPECT_EQ(inner->getPreferredWidth(), 51);
    Leaf* leaf = Leaf::make(60, 20, 80, 20);
    root->add(leaf);
    leaf->setPercentSize(50, -1);
    EXPECT_EQ(leaf->getPreferredWidth(), 50);
    leaf->setPercentSize(-1, -1);
    // setSizeClamped keeps the leaf between its minimum 60 x 20 and preferred 80 x 20, so 1000 x
    // 1000 gives 80 x 20 and 10 x 10 gives 60 x 20.
    leaf->setSizeClamped(1000, 1000);
    EXPECT_EQ(leaf->getWidth(), 80);
    EXPECT_EQ(leaf->getHeight(), 20);
    leaf->setSizeClamped(10, 10);
    EXPECT_EQ(leaf->getWidth(), 60);
    EXPECT_EQ(leaf->getHeight(), 20);
    // An explicit minimum width replaces the margins-based 6, and setZeroMinWidth(true) brings it
    // down to 0.
    inner->setExplicitMinWidth(40);
    EXPECT_EQ(inner->getMinimumWidth(), 40);
    inner->setZeroMinWidth(true);
    EXPECT_EQ(inner->getMinimumWidth(), 0);
}

// The pale background comes from the system's inactive-caption-text colour, each channel
// halfway to white (halves dropped), whatever colour the user's scheme gives it.
TEST_F(GuiBox, PaleBackgroundIsTheInactiveCaptionTextColourHalfwayToWhite) {
    // Each channel becomes 255 - (255 - c) / 2 with integer division: 67 gives 255 - 94 = 161, and
    // 0 gives 255 - 127 = 128.
    struct Case {
        plat::ColorRef system, pale;
    };
    const Case cases[] = {
        {rgb(0, 0, 255), rgb(128, 128, 255)},     {rgb(67, 78, 84), rgb(161, 167, 170)},
        {rgb(255, 255, 255), rgb(255, 255, 255)}, {rgb(0, 0, 0), rgb(128, 128, 128)},
        {rgb(1, 3, 254), rgb(128, 129, 255)},
    };
    Box* box = s::thread::take<Box>();
    root->add(box);
    // The box is made opaque first, and it must still be opaque after each pale background is set.
    box->setTransparent(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.system);
        plat::gdi::setSysColor(plat::gdi::COLOR_INACTIVECAPTIONTEXT, c.system);
        box->setBackgroundPale(false);
        EXPECT_EQ(box->getBackgroundColor(), c.pale);
        EXPECT_FALSE(box->isTransparent());
    }
    // After the reset the colour is back to its default, rgb(67, 78, 84).
    plat::gdi::resetSysColors();
    EXPECT_EQ(plat::gdi::getSysColor(plat::gdi::COLOR_INACTIVECAPTIONTEXT), rgb(67, 78, 84));
}

TEST_F(GuiBox, FixedWidthInAFlowLaysTheParentOutTwice) {
    Box* flow = fixedBox(200, 100);
    flow->setLayoutFlow();
    root->add(flow);
    Box* child = s::thread::take<Box>();
    flow->add(child);
    Counter passes;
    flow->addLayoutListener(&passes);
    // A fixed width set with layout on inside a flow box lays the flow box out exactly twice.
    child->setFixedWidth(150, true);
    EXPECT_EQ(passes.count(IBox::kLaidOut), 2);
    EXPECT_EQ(child->getWidth(), 150);
}

TEST_F(GuiBox, RemovingChildrenGivesThemBackAndLaysOut) {
    Counter passes;
    root->addLayoutListener(&passes);
    // Removing a component that is not a child still leads to one layout pass of the root; the
    // stranger is then released by hand.
    Leaf* stranger = Leaf::make(1, 1, 1, 1);
    root->remove(stranger, true);
    EXPECT_EQ(passes.count(IBox::kLaidOut), 1);
    stranger->release();

    // The pools' idle counts are read before removeAll: outer and nested must return to the box
    // pool (+2) and the leaf to the leaf pool (+1).
    auto& boxes = s::thread::poolOf<Box>();
    auto& leaves = s::thread::poolOf<Leaf>();
    Box* outer = s::thread::take<Box>();
    Box* nested = s::thread::take<Box>();
    nested->add(Leaf::make(1, 1, 1, 1));
    outer->add(nested);
    root->add(outer);
    w::Hwnd nestedWindow = s::gui::win::nativeOf(nested);
    ASSERT_NE(nestedWindow, nullptr);
    int32_t idleBoxes = boxes.idleCount(), idleLeaves = leaves.idleCount();
    root->removeAll(true);
    EXPECT_EQ(root->getChildCount(), 0);
    EXPECT_EQ(boxes.idleCount(), idleBoxes + 2);
    EXPECT_EQ(leaves.idleCount(), idleLeaves + 1);
    // The nested box's native window is destroyed when it is given back.
    EXPECT_FALSE(w::isWindow(nestedWindow));
}

TEST_F(GuiBox, LockedVisibilityIgnoresShowAndHide) {
    Box* a = fixedBox(10, 10);
    Box* b = fixedBox(10, 10);
    root->add(a);
    root->add(b);
    // showOnlyPage(1) hides a and locks it, so the setVisible call is ignored; showOnly(0) hides b
    // but cannot show the locked a, and only showOnlyPage(0) shows a again.
    root->showOnlyPage(1);
    EXPECT_FALSE(a->isShown());
    EXPECT_TRUE(b->isShown());
    a->setVisible(true, true);
    EXPECT_FALSE(a->isShown());
    root->showOnly(0); // a is still locked
    EXPECT_FALSE(a->isShown());
    EXPECT_FALSE(b->isShown());
    root->showOnlyPage(0);
    EXPECT_TRUE(a->isShown());
}

TEST_F(GuiBox, ANativeWindowThatCannotBeMadeIsReported) {
    static std::u16string reported;
    reported.clear();
    // The handler captures nothing, so it writes to a static; the old handler is put back
    // afterwards.
    auto old = Toolkit::setFailureHandler([](w::Hwnd, const char16_t* text) { reported = text; });
    Box* orphanParent = s::thread::take<Box>(); // has no native window
    Box* child = s::thread::take<Box>();
    // The parent has no native window, so the child's window cannot be made: setParent fails and
    // the handler receives the message text.
    EXPECT_FALSE(child->setParent(orphanParent));
    EXPECT_EQ(reported, u"Window Creation Failed!");
    EXPECT_EQ(s::gui::win::nativeOf(child), nullptr);
    Toolkit::setFailureHandler(old);
    // Detaching to no parent succeeds, and both boxes are released by hand since neither was added
    // to the root.
    EXPECT_TRUE(child->setParent(nullptr));
    child->release();
    orphanParent->release();
}

TEST(GuiToolkit, NotificationsAreReflectedToTheControlThatSentThem) {
    struct Reflection {
        bool notify;
        int32_t code;
        uint32_t message;
    } table[] = {{false, 0, plat::WM_APP + 4},
                 {false, 1, plat::WM_APP + 10},
                 {false, 0x300, plat::WM_APP + 12},
                 {true, -12, plat::WM_APP + 14},
                 {true, -551, plat::WM_APP + 11},
                 {true, -101, plat::WM_APP + 6},
                 {false, 2, 0},
                 {true, -1, 0}};
    for (const Reflection& r : table)
        EXPECT_EQ(Toolkit::reflectedMessage(r.notify, r.code), r.message) << r.code;

    plat::display::useHeadless();
    ASSERT_TRUE(Toolkit::ensureWindowClass());
    static std::vector<uint32_t> got;
    got.clear();
    w::WindowClass cls;
    cls.name = u"GuiReflectProbe";
    // The probe answers every message from WM_APP upward with 42 and records it, so both the
    // forwarded messages and the returned results can be checked.
    cls.proc = [](w::Hwnd h, uint32_t m, plat::WParam wp, plat::LParam lp) -> plat::LResult {
        if (m >= plat::WM_APP) {
            got.push_back(m);
            return 42;
        }
        return w::defWindowProc(h, m, wp, lp);
    };
    EXPECT_TRUE(w::registerClass(cls));
    w::Hwnd parent = w::createWindowEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, 0, 0, 50, 50,
                                       nullptr, 0, nullptr);
    w::Hwnd control =
        w::createWindowEx(0, u"GuiReflectProbe", u"", plat::WS_CHILD, 0, 0, 10, 10, parent, 7, nullptr);
    // A command with control id 7 and code 1 is reflected to the control as WM_APP + 10 and
    // returns its 42.
    EXPECT_EQ(w::sendMessage(parent, plat::WM_COMMAND, plat::makeWParam(7, 1), plat::LParam(control)), 42);
    s::gui::win::NotifyHeader header{control, 7, -101};
    // Code -101 reaches the control as WM_APP + 6, but the parent returns 0; code -12 reaches it
    // as WM_APP + 14 and returns 42.
    EXPECT_EQ(w::sendMessage(parent, plat::WM_NOTIFY, 7, reinterpret_cast<plat::LParam>(&header)), 0);
    header.code = -12;
    EXPECT_EQ(w::sendMessage(parent, plat::WM_NOTIFY, 7, reinterpret_cast<plat::LParam>(&header)), 42);
    EXPECT_EQ(got, (std::vector<uint32_t>{plat::WM_APP + 10, plat::WM_APP + 6, plat::WM_APP + 14}));
    w::destroyWindow(parent);
}

TEST_F(GuiBox, HoverPaintsTheHoverColourWhileThePointerIsOver) {
    root->setLayoutManager(nullptr);
    root->setLayoutPile();
    Box* button = fixedBox(60, 30);
    button->setBackgroundColor(0, 0, 200, false);
    button->setHoverColor(0, 200, 0);
    Counter clicks;
    // Without a click listener the box would not track hovering.
    button->addClickListener(&clicks); // hover tracking is for boxes that take hits
    root->add(button);
    paintNow();
    plat::Rect r = nativeRect(button);
    EXPECT_EQ(screen()->pixel(r.left + 5, r.top + 5), rgb(0, 0, 200));
    w::Hwnd h = s::gui::win::nativeOf(button);
    // A move inside the button starts hovering and captures the mouse; presenting again shows the
    // green hover colour.
    w::sendMessage(h, plat::WM_MOUSEMOVE, 0, plat::makeLParam(5, 5));
    EXPECT_TRUE(button->isHovering());
    EXPECT_EQ(w::getCapture(), h);
    w::present(root->handle());
    EXPECT_EQ(screen()->pixel(r.left + 5, r.top + 5), rgb(0, 200, 0));
    // Moves while the left button is down change nothing.
    w::sendMessage(h, plat::WM_MOUSEMOVE, plat::MK_LBUTTON, plat::makeLParam(500, 5));
    EXPECT_TRUE(button->isHovering());
    w::sendMessage(h, plat::WM_MOUSEMOVE, 0, plat::makeLParam(500, 5));
    EXPECT_FALSE(button->isHovering());
    EXPECT_EQ(w::getCapture(), nullptr);
    w::present(root->handle());
    EXPECT_EQ(screen()->pixel(r.left + 5, r.top + 5), rgb(0, 0, 200));
}

// Inner area 280 x 180: width 80 centres at (280 - 80) / 2 = 100; height 500 exceeds 180 and stays
// at 0; height 20 gives (180 - 20) / 2 = 80; width 81 gives 199 / 2 = 99 after truncation.
TEST_F(GuiBox, CentringUsesTheParentsInnerArea) {
    root->setMargins(10); // inner 280 x 180
    Leaf* leaf = Leaf::make(0, 0, 0, 0);
    root->setLayoutManager(nullptr);
    root->add(leaf);
    leaf->setSize(80, 500);
    leaf->centerInParent();
    EXPECT_EQ(leaf->getX(), 100);
    EXPECT_EQ(leaf->getY(), 0); // not smaller than the parent on this axis
    leaf->setSize(81, 20);
    leaf->centerVertically();
    EXPECT_EQ(leaf->getY(), 80);
    leaf->centerHorizontally();
    EXPECT_EQ(leaf->getX(), 99);
    // Inside the native window the leaf sits at the margins plus its position.
    plat::Rect r = nativeRect(leaf), o = nativeRect(root);
    EXPECT_EQ(r.left - o.left, 10 + 99);
    EXPECT_EQ(r.top - o.top, 10 + 80);
}

namespace {

// A native owner-drawn combo box inside a box, as the toolkit's combo box makes one: it
// measures and draws its own items when the requests come back to it.
struct OwnerDrawnCombo : plat::framework::Wnd {
    // itemHeight is the answer given to measure requests; drawn counts draw requests naming this
    // control, foreign those naming any other window.
    uint32_t itemHeight = 0;
    int32_t measured = 0, drawn = 0, foreign = 0;
    // Only measure and draw requests are handled, with result 1; everything else returns false and
    // goes to the default handling.
    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam, plat::LParam lParam) override {
        if (message == plat::WM_MEASUREITEM) {
            ++measured;
            reinterpret_cast<plat::controls::MeasureItemStruct*>(lParam)->itemHeight = itemHeight;
        } else if (message == plat::WM_DRAWITEM) {
            ++(reinterpret_cast<plat::controls::DrawItemStruct*>(lParam)->hwndItem == handle() ? drawn
                                                                                               : foreign);
        } else {
            return false;
        }
        result = 1;
        return true;
    }
    // A 140 x 24 drop-down list combo box at 10, y in the given parent, with the given id and
    // extra styles.
    bool make(w::Hwnd parent, intptr_t id, uint32_t style, int32_t y) {
        return createEx(0, plat::WC_COMBOBOX, u"",
                        plat::WS_CHILD | plat::WS_VISIBLE | plat::CBS_DROPDOWNLIST | style,
                        plat::Rect{10, y, 150, y + 24}, parent, id);
    }
};

} // namespace

TEST_F(GuiBox, OwnerDrawnControlsMeasureAndDrawTheirOwnItems) {
    ASSERT_TRUE(plat::controls::initCommonControls());
    const uint32_t ownerDrawn = plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS;
    OwnerDrawnCombo a, b, plain;
    a.itemHeight = 30;
    b.itemHeight = 18;
    plain.itemHeight = 44;
    ASSERT_TRUE(a.make(root->handle(), 5, ownerDrawn, 10));
    ASSERT_TRUE(b.make(root->handle(), 6, ownerDrawn, 50));
    // plain shares id 5 with a, so the requests must reach the right control by window handle, not
    // by id.
    ASSERT_TRUE(plain.make(root->handle(), 5, 0, 90)); // same id, but draws its items itself
    // Each owner-drawn box measured its list items and its field, with its own answers.
    EXPECT_EQ(a.measured, 2);
    EXPECT_EQ(b.measured, 2);
    EXPECT_EQ(plain.measured, 0);
    // The heights the combo boxes report are the ones each answered when measured.
    EXPECT_EQ(w::sendMessage(a.handle(), plat::CB_GETITEMHEIGHT, 0, 0), 30);
    EXPECT_EQ(w::sendMessage(b.handle(), plat::CB_GETITEMHEIGHT, 0, 0), 18);

    for (OwnerDrawnCombo* c : {&a, &b, &plain}) {
        w::sendMessage(c->handle(), plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LParam>(u"Auto"));
        w::sendMessage(c->handle(), plat::CB_SETCURSEL, 0, 0);
    }
    paintNow();
    EXPECT_GT(a.drawn, 0);
    EXPECT_GT(b.drawn, 0);
    EXPECT_EQ(plain.drawn, 0);
    // No draw request was delivered to a control other than the one it named.
    EXPECT_EQ(a.foreign + b.foreign + plain.foreign, 0) << "a drawing request reached another control";

    // A request naming the box itself or a control of another parent is not passed on.
    plat::controls::DrawItemStruct di;
    di.ctlType = plat::ODT_COMBOBOX;
    di.hwndItem = root->handle();
    EXPECT_EQ(w::sendMessage(root->handle(), plat::WM_DRAWITEM, 0, reinterpret_cast<plat::LParam>(&di)), 0);
    Box* other = fixedBox(50, 50);
    root->add(other);
    OwnerDrawnCombo stranger;
    ASSERT_TRUE(stranger.make(s::gui::win::nativeOf(other), 7, ownerDrawn, 0));
    int32_t before = stranger.drawn;
    // A control whose parent is another box, even with a matching id, gets nothing through the
    // root.
    di.hwndItem = stranger.handle();
    EXPECT_EQ(w::sendMessage(root->handle(), plat::WM_DRAWITEM, 7, reinterpret_cast<plat::LParam>(&di)), 0);
    EXPECT_EQ(stranger.drawn, before);
    stranger.destroyWindow();
}

// The toolkit window reads a window handle from the menu's data and forwards WM_INITMENUPOPUP to
// it with the same WParam and LParam.
TEST(GuiToolkit, PopupMenuInitialisationGoesToTheWindowInTheMenuData) {
    plat::display::useHeadless();
    ASSERT_TRUE(Toolkit::ensureWindowClass());
    static std::vector<std::pair<plat::WParam, plat::LParam>> got;
    got.clear();
    w::WindowClass cls;
    cls.name = u"GuiMenuPopupProbe";
    cls.proc = [](w::Hwnd h, uint32_t m, plat::WParam wp, plat::LParam lp) -> plat::LResult {
        if (m == plat::WM_INITMENUPOPUP) got.emplace_back(wp, lp);
        return w::defWindowProc(h, m, wp, lp);
    };
    EXPECT_TRUE(w::registerClass(cls));
    w::Hwnd toolkit = w::createWindowEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, 0, 0, 50, 50,
                                        nullptr, 0, nullptr);
    w::Hwnd filler =
        w::createWindowEx(0, u"GuiMenuPopupProbe", u"", plat::WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
    namespace pc = plat::controls;
    pc::Hmenu menu = pc::createPopupMenu();
    // Stores menuData in the popup menu, then sends the init message to the toolkit window with
    // LParam 2.
    auto initialise = [&](uintptr_t menuData) {
        pc::MenuInfo info;
        info.mask = plat::MIM_MENUDATA;
        info.menuData = menuData;
        pc::setMenuInfo(menu, info);
        w::sendMessage(toolkit, plat::WM_INITMENUPOPUP, reinterpret_cast<plat::WParam>(menu), 2);
    };
    initialise(reinterpret_cast<uintptr_t>(filler));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(reinterpret_cast<plat::WParam>(menu), plat::LParam(2)));
    // No window, the window itself, or one that is gone: nobody else is asked, nothing loops.
    initialise(0);
    initialise(reinterpret_cast<uintptr_t>(toolkit));
    w::destroyWindow(filler);
    initialise(reinterpret_cast<uintptr_t>(filler));
    w::sendMessage(toolkit, plat::WM_INITMENUPOPUP, 12345, 0); // not a menu
    EXPECT_EQ(got.size(), 1u);
    pc::destroyMenu(menu);
    w::destroyWindow(toolkit);
}
