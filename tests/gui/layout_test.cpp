/*
 * Table-driven tests of the row, column, flow and pile layout functions. Each case builds a box of
 * a given inner size with Leaf children of set minimum and preferred sizes, runs one layout, then
 * compares every child's bounds and the reported ContentSizes. Further tests cover an empty
 * container, the rule that children are moved only when a deferred pass ends, the shared
 * layout-manager objects, and the default manager each container kind answers.
 */
#include "gui/layout/FlowH.h"
#include "gui/layout/Layouts.h"
#include "gui/layout/Pile.h"
#include "gui/layout/Vertical.h"
#include "gui/win/Box.h"
#include "gui/win/GroupBox.h"
#include "gui/win/ScrollBox.h"
#include "gui/win/StatusBar.h"
#include "gui/win/TabBox.h"
#include "gui/win/Window.h"
#include "platform/display/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/gui/Leaf.h"

using guitest::Leaf;
using s::gui::layout::ContentSizes;
using s::gui::layout::Layouts;
using s::gui::win::Box;

namespace {

// The minimum and preferred width and height of one leaf. A false visible flag makes the leaf
// hidden.
struct Kid {
    int32_t minW, minH, prefW, prefH;
    bool visible = true;
};

struct Bounds {
    int32_t x, y, w, h;
    bool operator==(const Bounds&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Bounds& b) {
    return o << "(" << b.x << "," << b.y << " " << b.w << "x" << b.h << ")";
}

enum Kind { Row, Column, Flow, Pile };

// An hAlign or vAlign of 0, 1 or 2 means left/top, centre/middle or right/bottom. gap separates
// children along the layout's axis, and vGap separates flow rows. sizes holds the expected minimum
// width, minimum height, preferred width and preferred height, in that order.
struct Case {
    const char* name;
    Kind kind;
    int32_t hAlign, vAlign, gap, vGap, innerW, innerH;
    std::vector<Kid> kids;
    std::vector<Bounds> expected;
    ContentSizes sizes;
};

// The box's size is the space the layout shares out. Each kid becomes a Leaf child, added in the
// given order.
Box* containerOf(int32_t innerW, int32_t innerH, const std::vector<Kid>& kids) {
    Box* box = s::thread::take<Box>();
    box->setSize(innerW, innerH);
    for (const Kid& k : kids)
        box->add(Leaf::make(k.minW, k.minH, k.prefW, k.prefH, k.visible));
    return box;
}

// A leaf with a minimum of 10 × 10 and a preferred size of 20 × 10.
const Kid k10{10, 10, 20, 10};
const Kid flowKid{20, 10, 20, 10};
const Kid hiddenFlowKid{20, 10, 20, 10, false};

} // namespace

TEST(GuiLayouts, TableOfLayoutsGivesTheExpectedRectangles) {
    // The first row case shows how the sizes are derived: three k10 leaves with gap 5 need 3 × 10
    // + 10 = 40 at minimum and 3 × 20 + 10 = 70 as preferred. At width 55, the 15 pixels beyond
    // the minimum are split 5 each, giving widths of 15. At width 100, the leaves take their
    // preferred 20, leaving 30 spare; centring moves them by 15, and a 10-high leaf centred in 20
    // sits at y 5.
    const Case cases[] = {
        {"row without extra space",
         Row,
         0,
         0,
         5,
         0,
         40,
         20,
         {k10, k10, k10},
         {{0, 0, 10, 10}, {15, 0, 10, 10}, {30, 0, 10, 10}},
         {40, 10, 70, 10}},
        {"row sharing 15 pixels at ratio 0.5",
         Row,
         0,
         0,
         5,
         0,
         55,
         20,
         {k10, k10, k10},
         {{0, 0, 15, 10}, {20, 0, 15, 10}, {40, 0, 15, 10}},
         {40, 10, 70, 10}},
        {"row centred and middle",
         Row,
         1,
         1,
         5,
         0,
         100,
         20,
         {k10, k10, k10},
         {{15, 5, 20, 10}, {40, 5, 20, 10}, {65, 5, 20, 10}},
         {40, 10, 70, 10}},
        {"row right and bottom",
         Row,
         2,
         2,
         5,
         0,
         100,
         20,
         {k10, k10, k10},
         {{30, 10, 20, 10}, {55, 10, 20, 10}, {80, 10, 20, 10}},
         {40, 10, 70, 10}},
        {"row: a minimum above the preferred size wins",
         Row,
         0,
         0,
         0,
         0,
         35,
         10,
         {{30, 10, 20, 10}, k10},
         {{0, 0, 30, 10}, {30, 0, 10, 10}},
         {40, 10, 50, 10}},
        {"row: the rest goes to the first child that can take it",
         Row,
         0,
         0,
         0,
         0,
         24,
         10,
         {{10, 10, 13, 10}, {10, 10, 13, 10}},
         {{0, 0, 12, 10}, {12, 0, 12, 10}},
         {20, 10, 26, 10}},
        {"column at preferred heights",
         Column,
         0,
         0,
         4,
         0,
         50,
         100,
         {{10, 10, 30, 20}, {10, 10, 30, 20}},
         {{0, 0, 30, 20}, {0, 24, 30, 20}},
         {10, 24, 30, 44}},
        {"column sharing 10 pixels",
         Column,
         0,
         0,
         4,
         0,
         50,
         34,
         {{10, 10, 30, 20}, {10, 10, 30, 20}},
         {{0, 0, 30, 15}, {0, 19, 30, 15}},
         {10, 24, 30, 44}},
        {"column: last child of height 0 still sits a gap below",
         Column,
         1,
         0,
         5,
         0,
         50,
         50,
         {{10, 10, 10, 10}, {10, 0, 10, 0}},
         {{20, 0, 10, 10}, {20, 15, 10, 0}},
         {10, 10, 10, 10}},
        {"column middle and right",
         Column,
         2,
         1,
         0,
         0,
         50,
         40,
         {{10, 10, 10, 10}},
         {{40, 15, 10, 10}},
         {10, 10, 10, 10}},
        {"flow wrapping into two rows",
         Flow,
         0,
         0,
         5,
         3,
         50,
         23,
         {flowKid, flowKid, flowKid, flowKid},
         {{0, 0, 20, 10}, {25, 0, 20, 10}, {0, 13, 20, 10}, {25, 13, 20, 10}},
         {20, 23, 95, 23}},
        {"flow aligned right",
         Flow,
         2,
         0,
         5,
         3,
         50,
         23,
         {flowKid, flowKid, flowKid, flowKid},
         {{5, 0, 20, 10}, {30, 0, 20, 10}, {5, 13, 20, 10}, {30, 13, 20, 10}},
         {20, 23, 95, 23}},
        {"flow of hidden children: widths wrap, no gaps",
         Flow,
         0,
         0,
         5,
         3,
         50,
         23,
         {hiddenFlowKid, hiddenFlowKid, hiddenFlowKid, hiddenFlowKid},
         {{0, 0, 20, 10}, {20, 0, 20, 10}, {0, 13, 20, 10}, {20, 13, 20, 10}},
         {20, 23, 80, 23}},
        {"flow centred in the middle of extra height",
         Flow,
         1,
         1,
         0,
         0,
         50,
         30,
         {flowKid, flowKid},
         {{5, 10, 20, 10}, {25, 10, 20, 10}},
         {20, 10, 40, 10}},
        {"flow growing toward preferred heights",
         Flow,
         0,
         0,
         0,
         0,
         40,
         30,
         {{20, 10, 20, 30}, {20, 10, 20, 20}},
         {{0, 0, 20, 30}, {20, 0, 20, 20}},
         {20, 10, 40, 30}},
        {"pile centred and at the bottom",
         Pile,
         1,
         2,
         0,
         0,
         60,
         40,
         {{10, 10, 20, 15}, {30, 5, 30, 5}},
         {{20, 25, 20, 15}, {15, 35, 30, 5}},
         {30, 10, 30, 15}},
        {"pile leaves hidden children alone",
         Pile,
         0,
         0,
         0,
         0,
         60,
         40,
         {{10, 10, 20, 15}, {30, 5, 30, 5, false}},
         {{0, 0, 20, 15}, {0, 0, 0, 0}},
         {10, 10, 20, 15}},
    };
    for (const Case& c : cases) {
        Box* box = containerOf(c.innerW, c.innerH, c.kids);
        // Every field starts at -1, so any field a layout fails to write shows up as -1.
        ContentSizes sizes{-1, -1, -1, -1};
        switch (c.kind) {
        case Row:
            // Row and column take a single gap, flow takes both gaps, and pile takes none.
            Layouts::row(box, c.hAlign, c.vAlign, c.gap, &sizes);
            break;
        case Column:
            Layouts::column(box, c.hAlign, c.vAlign, c.gap, &sizes);
            break;
        case Flow:
            Layouts::flow(box, c.hAlign, c.vAlign, c.gap, c.vGap, &sizes);
            break;
        case Pile:
            Layouts::pile(box, c.hAlign, c.vAlign, &sizes);
            break;
        }
        // Only the expected children are compared. A hidden child in a pile is left at 0, 0 with
        // size 0 × 0.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            s::gui::IComponent* k = box->getChild(int32_t(i));
            EXPECT_EQ((Bounds{k->getX(), k->getY(), k->getWidth(), k->getHeight()}), c.expected[i])
                << c.name << ", child " << i;
        }
        EXPECT_EQ(sizes.minWidth, c.sizes.minWidth) << c.name;
        EXPECT_EQ(sizes.minHeight, c.sizes.minHeight) << c.name;
        EXPECT_EQ(sizes.prefWidth, c.sizes.prefWidth) << c.name;
        EXPECT_EQ(sizes.prefHeight, c.sizes.prefHeight) << c.name;
        box->release();
    }
}

TEST(GuiLayouts, EmptyContainerPlacesNothingAndReportsZero) {
    Box* box = containerOf(100, 100, {});
    for (int kind = 0; kind < 4; ++kind) {
        ContentSizes sizes{-1, -1, -1, -1};
        if (kind == 0) Layouts::row(box, 0, 0, 5, &sizes);
        if (kind == 1) Layouts::column(box, 0, 0, 5, &sizes);
        if (kind == 2) Layouts::flow(box, 0, 0, 5, 5, &sizes);
        if (kind == 3) Layouts::pile(box, 0, 0, &sizes);
        // Each of the four layouts, given no children, must write zero to all four sizes.
        EXPECT_EQ(sizes.minWidth + sizes.minHeight + sizes.prefWidth + sizes.prefHeight, 0) << kind;
    }
    box->release();
}

TEST(GuiLayouts, ChildrenMoveOnceAtTheEndOfAPass) {
    Box* box = containerOf(55, 20, {k10, k10, k10});
    // The sizes pointer is optional, so null is accepted here. After one pass, every leaf has
    // ended its deferral exactly once and has nothing left pending.
    Layouts::row(box, 0, 0, 5, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        auto* leaf = static_cast<Leaf*>(box->getChild(i));
        EXPECT_EQ(leaf->endDefers, 1);
        EXPECT_FALSE(leaf->isDeferred());
        EXPECT_FALSE(leaf->isPending());
    }
    // A container that is itself deferred leaves the ending to the outer pass.
    box->beginDefer();
    Layouts::row(box, 0, 0, 5, nullptr);
    EXPECT_TRUE(box->getChild(0)->isDeferred());
    EXPECT_TRUE(static_cast<Leaf*>(box->getChild(0))->isPending());
    box->endDefer();
    EXPECT_FALSE(box->getChild(0)->isDeferred());
    EXPECT_EQ(static_cast<Leaf*>(box->getChild(0))->endDefers, 2);
    box->release();
}

TEST(GuiLayoutManagers, PlaceFlushLeftAndTopWithoutGaps) {
    using s::gui::layout::FlowH;
    using s::gui::layout::Pile;
    using s::gui::layout::Vertical;
    EXPECT_EQ(std::u16string(FlowH::shared()->getClassName()), u"s_gui_layout_FlowH");
    EXPECT_EQ(std::u16string(Vertical::shared()->getClassName()), u"s_gui_layout_Vertical");
    EXPECT_EQ(std::u16string(Pile::shared()->getClassName()), u"s_gui_layout_Pile");
    // shared() returns the same instance on every call.
    EXPECT_EQ(FlowH::shared(), FlowH::shared());

    Box* box = containerOf(50, 23, {flowKid, flowKid, flowKid});
    box->setLayoutFlow();
    box->setHorizontalGap(5);
    box->setVerticalGap(3);
    // With right alignment, two 20-wide children and a gap of 5 take 45 of the 50 pixels, so the
    // first child starts at x 5. The third child wraps to y = 10 + 3 = 13. The preferred width is
    // 3 × 20 + 2 × 5 = 70.
    box->alignRight();
    box->doLayout();
    EXPECT_EQ(box->getChild(0)->getX(), 5);
    EXPECT_EQ(box->getChild(2)->getY(), 13);
    EXPECT_EQ(box->contentSizes().prefWidth, 70);

    // Calling the shared FlowH directly ignores the box's gaps and alignment. Two 20-wide children
    // fit flush left in 50 pixels, and the third wraps to y 10.
    FlowH::shared()->layoutContainer(box);
    EXPECT_EQ(box->getChild(0)->getX(), 0);
    EXPECT_EQ(box->getChild(1)->getX(), 20);
    EXPECT_EQ(box->getChild(2)->getX(), 0);
    EXPECT_EQ(box->getChild(2)->getY(), 10);

    // Vertical stacks the children flush left with no gap, so child 1 starts where the 10-high
    // child 0 ends.
    Vertical::shared()->layoutContainer(box);
    EXPECT_EQ(box->getChild(1)->getY(), 10);
    EXPECT_EQ(box->getChild(1)->getX(), 0);
    box->release();
}

// Without a manager of its own every container kind answers its own shared default: a box
// the flow, the top-level window the column, the special containers the pile. A manager
// that was set wins.
TEST(GuiLayoutManagers, EachContainerKindHasItsDefaultManager) {
    plat::display::useHeadless();
    struct Case {
        const char* name;
        s::gui::IContainer* container;
        const char16_t* manager;
    };
    auto* window = s::thread::take<s::gui::win::Window>();
    ASSERT_NE(window, nullptr);
    const Case cases[] = {
        {"box", s::thread::take<Box>(), u"s_gui_layout_FlowH"},
        {"top-level window", window, u"s_gui_layout_Vertical"},
        {"tab box", s::thread::take<s::gui::win::TabBox>(), u"s_gui_layout_Pile"},
        {"group box", s::thread::take<s::gui::win::GroupBox>(), u"s_gui_layout_Pile"},
        {"scroll box", s::thread::take<s::gui::win::ScrollBox>(), u"s_gui_layout_Pile"},
        {"status bar", s::thread::take<s::gui::win::StatusBar>(), u"s_gui_layout_Pile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::u16string(c.container->getLayoutManager()->getClassName()), c.manager);
    }
    // A manager set on the window replaces its default, and the window answers the very pointer it
    // was given.
    auto* own = s::thread::take<s::gui::layout::Pile>();
    window->setLayoutManager(own);
    EXPECT_EQ(window->getLayoutManager(), own);
    for (const Case& c : cases)
        c.container->release();
}
