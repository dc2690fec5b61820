// Opening a top-level window: its interface thread and native window, a tree of about 150
// components shaped like the main window, and the first picture on the (headless) screen.
// Goal: at most 40 ms from taking the window to its first present.
#include <benchmark/benchmark.h>

#include "gui/events/IEventListener.h"
#include "gui/win/Box.h"
#include "gui/win/Window.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"

using s::gui::win::Box;
using s::gui::win::Window;
namespace w = plat::window;

namespace {

struct Builder {
    int32_t components = 0;

    Box* box(s::gui::IContainer* parent, uint8_t shade) {
        Box* b = s::thread::take<Box>();
        b->setBackgroundColor(shade, shade, shade, false);
        if (auto* p = dynamic_cast<Box*>(parent)) p->add(b);
        ++components;
        return b;
    }
    Box* fixed(Box* parent, int32_t width, int32_t height, uint8_t shade) {
        Box* b = box(parent, shade);
        b->setFixedWidth(width, false);
        b->setFixedHeight(height, false);
        return b;
    }
    Box* row(s::gui::IContainer* parent, int32_t height) {
        Box* b = box(parent, 248);
        b->setLayoutRow();
        b->setHorizontalGap(2);
        b->setPercentWidth(100, false);
        b->setFixedHeight(height, false);
        return b;
    }
    // Built before it joins the window, as the application does: one attachment for all.
    Box* build() {
        Box* root = s::thread::take<Box>();
        root->setFullSize();
        root->setVerticalGap(2);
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
        return root;
    }
};

// Paints what is pending and puts it on the screen, on the window's own thread.
struct Present : s::gui::events::IEventListener {
    Window* window = nullptr;
    void handleEvent(s::base::IObject*, int32_t) override {
        w::updateWindow(window->handle());
        w::present(window->handle());
    }
};

void BM_OpenWindowWithTreeAndFirstPresent(benchmark::State& state) {
    plat::display::useHeadless();
    int32_t components = 0;
    for (auto _ : state) {
        Window* window = s::thread::take<Window>();
        window->setBounds(100, 100, 650, 600);
        Builder b;
        window->add(b.build());
        components = b.components + 1;
        window->show(true, false);
        Present present;
        present.window = window;
        window->addListener(s::gui::IWindow::kRequest, &present);
        window->sendRequest(0, 0, 0, 0);
        state.PauseTiming();
        window->release();
        state.ResumeTiming();
    }
    state.counters["components"] = components;
}
BENCHMARK(BM_OpenWindowWithTreeAndFirstPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
