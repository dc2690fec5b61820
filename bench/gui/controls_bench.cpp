// The basic controls at the speeds a user notices.
// Goals: appending 1,000 lines one at a time to a text edit that shows the end, at most
// 100 ms in all; switching the language of 100 localised controls, at most 10 ms plus the
// repaint.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/combobox/ComboBoxItem.h"
#include "gui/win/Box.h"
#include "gui/win/CheckBox.h"
#include "gui/win/ComboBox.h"
#include "gui/win/Label.h"
#include "gui/win/TextEdit.h"
#include "gui/win/Toolkit.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"

using s::gui::win::Box;
using s::thread::take;
namespace sw = s::gui::win;
namespace w = plat::window;

namespace {

Box* topBox(int32_t width, int32_t height) {
    plat::display::useHeadless();
    sw::Toolkit::ensureWindowClass();
    Box* root = take<Box>();
    if (!root->createEx(0, sw::kWindowClassName, u"", plat::WS_POPUP, plat::Rect{0, 0, width, height},
                        nullptr, 0)) {
        std::fprintf(stderr, "controls_bench: the window could not be made\n");
        std::exit(1);
    }
    root->setBounds(0, 0, width, height);
    w::showWindow(root->handle(), plat::SW_SHOWNA);
    return root;
}

void BM_TextEditAppendThousandLinesAtTheEnd(benchmark::State& state) {
    Box* root = topBox(640, 480);
    for (auto _ : state) {
        state.PauseTiming();
        auto* edit = take<sw::TextEdit>();
        edit->setFixedWidth(600);
        edit->setFixedHeight(400);
        root->add(edit);
        w::pumpPending();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            edit->appendText(u"Stream #0:1: Audio: aac (LC), 48000 Hz, stereo, fltp, 128 kb/s\n", false);
        w::pumpPending();
        state.PauseTiming();
        root->remove(edit, true);
        w::pumpPending();
        state.ResumeTiming();
    }
    root->release();
}
BENCHMARK(BM_TextEditAppendThousandLinesAtTheEnd)->Unit(benchmark::kMillisecond);

const char kPack[] = "<lang><languages>"
                     "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                     "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                     "</languages><entries>"
                     "<entry id=\"1\"><eng>Show the file name</eng><deu>Dateinamen anzeigen</deu></entry>"
                     "<entry id=\"2\"><eng>Automatic</eng><deu>Automatisch</deu></entry>"
                     "<entry id=\"3\"><eng>Fixed</eng><deu>Fest</deu></entry>"
                     "</entries></lang>";

// A gallery of 100 localised controls (labels, check boxes and combo boxes in a flow);
// each iteration switches the language once and runs the window's messages: the one
// relayout and the repaint of the changed controls.
void BM_SwitchLanguageOfHundredControls(benchmark::State& state) {
    Box* root = topBox(800, 600);
    root->setLayoutFlow();
    auto* loc = s::lang::Localizer::loadFromBytes(reinterpret_cast<const uint8_t*>(kPack), sizeof kPack - 1,
                                                  u"English");
    for (int i = 0; i < 100; ++i) {
        switch (i % 3) {
        case 0: {
            auto* l = take<sw::Label>();
            l->setLocalizer(loc);
            l->setTextId(1);
            root->add(l);
            break;
        }
        case 1: {
            auto* c = take<sw::CheckBox>();
            c->setLocalizer(loc);
            c->setTextId(1);
            root->add(c);
            break;
        }
        default: {
            auto* c = take<sw::ComboBox>();
            c->setLocalizer(loc);
            c->addItem(s::gui::combobox::ComboBoxItem::make(2, loc, u"Auto"));
            c->addItem(s::gui::combobox::ComboBoxItem::make(3, loc, u"Fixed"));
            c->setSelectedIndex(0);
            root->add(c);
        }
        }
    }
    w::pumpPending();
    bool german = false;
    for (auto _ : state) {
        german = !german;
        loc->selectLanguage(german ? u"German" : u"English");
        w::pumpPending();
    }
    root->release();
    loc->release();
}
BENCHMARK(BM_SwitchLanguageOfHundredControls)->Unit(benchmark::kMillisecond);

} // namespace
