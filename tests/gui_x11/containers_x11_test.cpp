// A window with a tab box and a scroll box on a real X server, driven by xdotool as a user
// would: a click switches tabs, dragging the scroll bar's thumb scrolls the content. The test
// program starts its own Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/drawer/scrollbar/win/Layout.h"
#include "gui/scrollbar/win/ScrollInfo.h"
#include "gui/win/Box.h"
#include "gui/win/ScrollBar.h"
#include "gui/win/ScrollBox.h"
#include "gui/win/TabBox.h"
#include "gui/win/Toolkit.h"
#include "platform/controls/Controls.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

using s::gui::win::Box;
using s::gui::win::ScrollBox;
using s::gui::win::TabBox;
namespace w = plat::window;

namespace {

using kn::test::pumpUntil;

// Runs a client to its end (10 seconds at most) while the window's messages keep flowing;
// false when it failed or hung.
bool run(const std::vector<std::string>& args) {
    return kn::test::runFor(args, 10000, kn::test::Errors::WithOutput, [] { w::pumpPending(); }).ok();
}

// The colour of a screen pixel as the server has it, "#RRGGBB".
std::string pixelAt(int32_t x, int32_t y) {
    std::string out =
        kn::test::runFor({"import", "-window", "root", "-crop",
                          "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "txt:-"},
                         10000)
            .out;
    size_t hash = out.find("  #"); // after the header line, the pixel's hex colour
    if (hash != std::string::npos) hash += 2;
    return hash == std::string::npos ? out : out.substr(hash, 7);
}

const auto* const server = kn::test::XServerEnvironment::add("800x600x24");

Box* swatch(uint8_t r, uint8_t g, uint8_t b, int32_t width, int32_t height) {
    Box* box = s::thread::take<Box>();
    box->setBackgroundColor(r, g, b, false);
    box->setFixedWidth(width, false);
    box->setFixedHeight(height, false);
    return box;
}

plat::Rect screenRect(const s::gui::IComponent* c) {
    plat::Rect r;
    w::getWindowRect(s::gui::win::nativeOf(c), &r);
    return r;
}

std::string str(int32_t v) {
    return std::to_string(v);
}

} // namespace

TEST(ContainersOnX11, AClickSwitchesTabsAndTheThumbDragsTheContent) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"Containers", plat::WS_POPUP,
                               plat::Rect{40, 40, 440, 400}, nullptr, 0));
    root->setBounds(40, 40, 400, 360);
    root->setMargins(8);
    root->setVerticalGap(8);
    TabBox* tabs = TabBox::newTabBox(100, -1);
    tabs->setFixedSize(-1, 150);
    root->add(tabs);
    for (int32_t i = 0; i < 3; ++i)
        tabs->add(swatch(uint8_t(60 * i), 120, 200, 100, 60));
    ScrollBox* scroll = ScrollBox::newScrollBox(100, -1);
    scroll->setFixedSize(-1, 170);
    scroll->add(swatch(230, 240, 250, 700, 900));
    root->add(scroll);
    root->doLayout();
    w::showWindow(root->handle(), plat::SW_SHOWNORMAL);
    ASSERT_TRUE(run({"xdotool", "sleep", "0.2"}));
    w::redrawWindow(root->handle(), nullptr, nullptr,
                    plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);

    // A click on the third tab.
    plat::Rect tab{};
    w::sendMessage(s::gui::win::nativeOf(tabs), plat::TCM_GETITEMRECT, 2,
                   reinterpret_cast<plat::LParam>(&tab));
    plat::Rect t = screenRect(tabs);
    ASSERT_TRUE(run({"xdotool", "mousemove", str(t.left + (tab.left + tab.right) / 2),
                     str(t.top + (tab.top + tab.bottom) / 2), "click", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return tabs->getSelectedIndex() == 2; }));
    EXPECT_TRUE(tabs->getPage(2)->isShown());
    EXPECT_FALSE(tabs->getPage(0)->isShown());
    // The page shows on the screen: the tab control's repaint of its strip leaves it alone.
    pumpUntil([] { return false; }, 200);
    plat::Rect page = screenRect(tabs->getPage(2));
    EXPECT_EQ(pixelAt(page.left + 10, page.top + 10), "#7878C8");

    // The vertical bar's thumb, dragged 50 pixels down.
    s::gui::win::ScrollBar* bar = scroll->getVerticalBar();
    auto* info = bar->getInfo();
    ASSERT_TRUE(info->isShown());
    plat::Rect b = screenRect(bar);
    plat::Rect thumb = s::gui::drawer::scrollbar::win::Layout::of(plat::Rect{0, 0, b.width(), b.height()},
                                                                  false, info->getTotal(), info->getPage(),
                                                                  info->getPosition(), false)
                           .thumb;
    int32_t x = b.left + b.width() / 2, y = b.top + thumb.top + 4;
    ASSERT_TRUE(run({"xdotool", "mousemove", str(x), str(y), "mousedown", "1"}));
    ASSERT_TRUE(run({"xdotool", "mousemove", str(x), str(y + 25), "sleep", "0.1", "mousemove", str(x),
                     str(y + 50), "sleep", "0.1", "mouseup", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return info->getPosition() > 0 && !bar->isDraggingThumb(); }));
    plat::Rect content = screenRect(scroll->getViewport()->getChild(0));
    plat::Rect viewport = screenRect(scroll->getViewport());
    EXPECT_EQ(content.top - viewport.top, -info->getPosition());
    // About 50 pixels of thumb travel over a track of the page's share.
    int32_t track = b.height() - 2 * b.width();
    int32_t expected = 50 * (info->getTotal() - info->getPage()) / std::max(track - thumb.height(), 1);
    EXPECT_NEAR(info->getPosition(), expected, expected / 5 + 2);
    std::filesystem::create_directories(KN_SCREENSHOT_DIR);
    ASSERT_TRUE(kn::test::screenshot("root", std::string(KN_SCREENSHOT_DIR) + "/containers_x11.png"));
    root->release();
    w::pumpPending();
}
