// Opening a top-level window: its interface thread and native window, a tree of about 150
// components shaped like the main window, and the first picture on the (headless) screen.
// Goal: at most 40 ms from taking the window to its first present.
//
// Switching the language of such a window from another thread: caption, menu bar with its
// pop-ups and about a hundred labels relabel on the window's thread, the changed parents lay
// out again and the window repaints and presents. Goal: at most 15 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "MainWindowShape.h"
#include "gui/events/IEventListener.h"
#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/Label.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Window.h"
#include "lang/Localizer.h"
#include "platform/display/Display.h"
#include "platform/window/Window.h"
#include "xml/Node.h"

using s::gui::win::Box;
using s::gui::win::Window;
namespace w = plat::window;

namespace {

struct Builder : kn::bench::MainWindowShape {
    // Built before it joins the window, as the application does: one attachment for all.
    Box* build() {
        Box* root = s::thread::take<Box>();
        root->setFullSize();
        fill(root);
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

// A pack of two languages with `count` texts (ids 1 ..), the caption's at 500000.
s::lang::Localizer* twoLanguages(int32_t count) {
    std::string xml = "<lang><languages>"
                      "<entry tagName=\"eng\" engName=\"English\" trueName=\"English\"/>"
                      "<entry tagName=\"deu\" engName=\"German\" trueName=\"Deutsch\"/>"
                      "</languages><entries>"
                      "<entry id=\"500000\"><eng>Viewer</eng><deu>Betrachter</deu></entry>";
    for (int32_t i = 1; i <= count; ++i)
        xml += "<entry id=\"" + std::to_string(i) + "\"><eng>Value " + std::to_string(i) +
               "</eng><deu>Wert Nummer " + std::to_string(i) + "</deu></entry>";
    xml += "</entries></lang>";
    auto* l = s::thread::take<s::lang::Localizer>();
    l->setSystemLanguageName(u"English");
    auto* doc = s::thread::take<s::xml::Node>();
    doc->parseUtf8(reinterpret_cast<const uint8_t*>(xml.data()), xml.size());
    l->load(doc);
    doc->release();
    l->selectLanguage(u"English");
    return l;
}

// The main window's shape with texts: a menu bar of three menus, then groups of lines of
// a localised name, a value and a unit.
struct TextBuilder {
    int32_t components = 0;
    int32_t nextId = 1;

    Box* box(Box* parent) {
        Box* b = s::thread::take<Box>();
        if (parent) parent->add(b);
        ++components;
        return b;
    }
    s::gui::win::Label* label(Box* parent, bool localised) {
        auto* l = s::thread::take<s::gui::win::Label>();
        if (localised)
            l->setTextId(nextId++);
        else
            l->setText(u"1920 × 1080");
        parent->add(l);
        ++components;
        return l;
    }
    Box* build(s::lang::Localizer* pack) {
        Box* root = box(nullptr);
        root->setFullSize();
        root->setVerticalGap(2);
        auto* bar = s::gui::win::MenuEx::newMenuBar(100);
        for (int m = 0; m < 3; ++m) {
            auto* menu = s::thread::take<s::gui::win::PopupMenu>();
            menu->setLocalizer(pack);
            menu->setTitleId(nextId++);
            for (int i = 0; i < 6; ++i)
                menu->addItem(
                    s::gui::menuitem::MenuItem::newMenuItem(nextId++, pack, 100 + m * 10 + i, i == 0));
            bar->addPopup(menu);
        }
        root->add(bar);
        ++components;
        for (int g = 0; g < 6; ++g) {
            Box* group = box(root);
            group->setPercentWidth(100, false);
            group->setMargins(4);
            label(group, true);
            for (int r = 0; r < 7; ++r) {
                Box* line = box(group);
                line->setLayoutRow();
                line->setHorizontalGap(4);
                label(line, true);
                label(line, false);
                label(line, true);
            }
        }
        return root;
    }
};

// On the window's thread: runs what the relabelling posted (the relayouts), paints every
// window left invalid and presents the picture.
struct LayOutPaintPresent : s::gui::events::IEventListener {
    Window* window = nullptr;
    void handleEvent(s::base::IObject*, int32_t) override {
        w::pumpPending();
        w::redrawWindow(window->handle(), nullptr, nullptr, plat::RDW_UPDATENOW | plat::RDW_ALLCHILDREN);
        w::present(window->handle());
    }
};

void BM_LanguageSwitchOfAWindow(benchmark::State& state) {
    plat::display::useHeadless();
    s::lang::Localizer* pack = twoLanguages(200);
    Window* window = s::thread::take<Window>();
    window->setBounds(100, 100, 650, 900);
    window->setLocalizer(pack);
    window->setTitleTextIds(500000, -1);
    TextBuilder b;
    window->add(b.build(pack));
    window->show(true, false);
    LayOutPaintPresent present;
    present.window = window;
    window->addListener(s::gui::IWindow::kRequest, &present);
    window->sendRequest(0, 0, 0, 0);
    bool german = false;
    for (auto _ : state) {
        german = !german;
        pack->selectLanguage(german ? u"German" : u"English");
        // The relayouts the relabelling posted run before this request; then the picture.
        window->sendRequest(0, 0, 0, 0);
    }
    state.counters["components"] = b.components + 1;
    window->release();
    pack->release();
}
BENCHMARK(BM_LanguageSwitchOfAWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
