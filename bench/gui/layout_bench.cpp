// Layout passes over a tree of about 150 components shaped like the main window (a menu
// row, tabs, five groups of rows of check box, name, value and copy button, a status bar),
// and the repaint of the result. Compare the repaint with the cairo floor of
// bench/platform (BM_CairoFloorSameRectanglesAndTexts): the goal is at most 1.5 times it.
// Goals: a pass that moves nothing at most 1 ms, one that resizes every component at most 3 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "MainWindowShape.h"
#include "gui/win/Box.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"

using s::gui::win::Box;
namespace w = plat::window;

namespace {

struct Tree : kn::bench::MainWindowShape {
    Box* root = nullptr;

    void build() {
        plat::display::useHeadless();
        s::gui::win::Toolkit::ensureWindowClass();
        root = s::thread::take<Box>();
        if (!root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP, plat::Rect{0, 0, 650, 600},
                            nullptr, 0)) {
            std::fprintf(stderr, "layout_bench: the window could not be made\n");
            std::exit(1);
        }
        root->setBackgroundColor(240, 240, 240, false);
        w::showWindow(root->handle(), plat::SW_SHOWNA);
        fill(root);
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
