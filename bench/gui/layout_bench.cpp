// Layout passes over a tree of about 150 components shaped like the main window (a menu
// row, tabs, five groups of rows of check box, name, value and copy button, a status bar),
// and the repaint of the result. Compare the repaint with the cairo floor of
// bench/platform (BM_CairoFloorSameRectanglesAndTexts): the goal is at most 1.5 times it.
// Goals: a pass that moves nothing at most 1 ms, one that resizes every component at most 3 ms.
#include <benchmark/benchmark.h>

#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"

using s::gui::win::Box;
namespace w = plat::window;

namespace {

struct Tree {
    Box* root = nullptr;
    int32_t components = 0;

    Box* box(Box* parent, uint8_t shade) {
        Box* b = s::thread::take<Box>();
        b->setBackgroundColor(shade, shade, shade, false);
        parent->add(b);
        ++components;
        return b;
    }
    Box* fixed(Box* parent, int32_t width, int32_t height, uint8_t shade) {
        Box* b = box(parent, shade);
        b->setFixedWidth(width, false);
        b->setFixedHeight(height, false);
        return b;
    }
    Box* row(Box* parent, int32_t height) {
        Box* b = box(parent, 248);
        b->setLayoutRow();
        b->setHorizontalGap(2);
        b->setPercentWidth(100, false);
        b->setFixedHeight(height, false);
        return b;
    }

    void build() {
        plat::display::useHeadless();
        s::gui::win::Toolkit::ensureWindowClass();
        root = s::thread::take<Box>();
        root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, plat::Rect{0, 0, 650, 600},
                       nullptr, 0);
        root->setBackgroundColor(240, 240, 240, false);
        root->setVerticalGap(2);
        w::showWindow(root->handle(), plat::SW_SHOWNA);
        Box* menu = row(root, 20);
        for (int i = 0; i < 3; ++i)
            fixed(menu, 70, 20, 250);
        Box* tabs = row(root, 22);
        fixed(tabs, 80, 22, 255);
        fixed(tabs, 80, 22, 230);
        Box* page = box(root, 255);
        page->setPercentWidth(100, false);
        page->setMargins(4);
        page->setVerticalGap(2);
        for (int g = 0; g < 5; ++g) {
            Box* group = box(page, 248);
            group->setPercentWidth(100, false);
            group->setMargins(4);
            fixed(group, 300, 16, 248);
            for (int r = 0; r < 5; ++r) {
                Box* line = row(group, 17);
                fixed(line, 16, 17, 255);
                fixed(line, 150, 17, 248);
                Box* value = box(line, 248);
                value->setZeroMinWidth(true);
                value->setPercentWidth(100, false);
                value->setFixedHeight(17, false);
                fixed(line, 60, 17, 225);
            }
        }
        Box* status = row(root, 22);
        fixed(status, 200, 22, 235);
        root->setBounds(0, 0, 650, 600);
        root->doLayout();
        root->doLayout();
        w::pumpPending();
    }
};

Tree& tree() {
    static Tree t = [] {
        Tree x;
        x.build();
        return x;
    }();
    return t;
}

void BM_LayoutPassMovingNothing(benchmark::State& state) {
    Tree& t = tree();
    for (auto _ : state)
        t.root->doLayout();
    state.counters["components"] = t.components;
}
BENCHMARK(BM_LayoutPassMovingNothing)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassResizingEveryComponent(benchmark::State& state) {
    Tree& t = tree();
    int32_t width = 650;
    for (auto _ : state) {
        width = width == 650 ? 700 : 650;
        t.root->setBounds(0, 0, width, 600);
        t.root->doLayout();
    }
    state.counters["components"] = t.components;
}
BENCHMARK(BM_LayoutPassResizingEveryComponent)->Unit(benchmark::kMicrosecond);

void BM_RepaintAndPresentTheTree(benchmark::State& state) {
    Tree& t = tree();
    t.root->setBounds(0, 0, 650, 600);
    t.root->doLayout();
    for (auto _ : state)
        w::redrawWindow(t.root->handle(), nullptr, nullptr,
                        plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);
    state.counters["components"] = t.components;
}
BENCHMARK(BM_RepaintAndPresentTheTree)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
