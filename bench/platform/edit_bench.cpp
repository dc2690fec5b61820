// A multi-line edit holding a long Detailed-like text (300 kB in 6,000 lines): setting the
// text and painting its first page, and scrolling it by one page and repainting.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/controls/Controls.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/window/Window.h"

using namespace plat;
using plat::window::Hwnd;

namespace {

// Builds 6,000 lines of exactly 52 code units each (a 24-wide name column, a 26-character value
// and \r\n), 312,000 in all, so the kB counter below reports 312 (code units divided by 1,000).
std::u16string longText() {
    std::u16string t;
    t.reserve(310000);
    // 6,000 lines of 50 characters with their line ends, as a Detailed text has them.
    for (int i = 0; i < 6000; ++i) {
        // The 30 spaces make every line longer than 24 before the resize cuts it, so the column is
        // always 24 wide: "Property 5999" is 13 characters, 43 with the padding.
        std::string line = "Property " + std::to_string(i) + "                              ";
        line.resize(24, ' ');
        line += ": 1 920 pixels, 25.000 FPS";
        // Widens each byte to one char16_t, which is exact only because every character here is
        // ASCII.
        t.append(line.begin(), line.end());
        t += u"\r\n";
    }
    return t;
}

struct Setup {
    Hwnd top = nullptr;
    Hwnd edit = nullptr;
    std::u16string text = longText();
    Setup() {
        display::useHeadless();
        controls::initCommonControls();
        window::WindowClass c;
        c.name = u"EditBenchTop";
        c.proc = &window::defWindowProc;
        c.hasBackground = true;
        c.background = rgb(240, 240, 240);
        (void)window::registerClass(c); // a later run finds it registered
        top = window::createWindowEx(0, u"EditBenchTop", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 620, nullptr,
                                     0, nullptr);
        edit = window::createWindowEx(
            0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY, 0,
            0, 800, 620, top, 1, nullptr);
        window::pumpPending();
    }
};

// Built on first use and never destroyed: one window pair and one text shared by both benchmarks,
// with the display made headless before any window exists.
Setup& setup() {
    static Setup* s = new Setup;
    return *s;
}

void BM_SetLongTextAndPaintFirstPage(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        window::setWindowText(s.edit, s.text.c_str());
        window::updateWindow(s.edit);
    }
    state.counters["lines"] = double(window::sendMessage(s.edit, EM_GETLINECOUNT, 0, 0));
    state.counters["kB"] = double(s.text.size()) / 1000;
}
BENCHMARK(BM_SetLongTextAndPaintFirstPage)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state) {
    Setup& s = setup();
    window::setWindowText(s.edit, s.text.c_str());
    window::updateWindow(s.edit);
    for (auto _ : state) {
        // Past position 5500 the edit goes back to the top, so each page-down still has a page to
        // move and the repaint never shrinks at the end of the text.
        if (window::getScrollPos(s.edit, SB_VERT) > 5500) window::sendMessage(s.edit, WM_VSCROLL, SB_TOP, 0);
        window::sendMessage(s.edit, WM_VSCROLL, SB_PAGEDOWN, 0);
        window::updateWindow(s.edit);
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
