// The menu bar on a real X server, used through xdotool: a click opens a title's pop-up,
// the pointer moving onto the next title switches pop-ups, Left and Right move between
// menus, and the chosen item arrives as its command.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gui/menuitem/MenuItem.h"
#include "gui/win/Box.h"
#include "gui/win/MenuEx.h"
#include "gui/win/PopupMenu.h"
#include "gui/win/Toolkit.h"
#include "platform/controls/Controls.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Find.h"
#include "platform/window/Window.h"
#include "tests/support/Xvfb.h"

using s::gui::menuitem::MenuItem;
using s::gui::win::Box;
using s::gui::win::MenuEx;
using s::gui::win::PopupMenu;
namespace w = plat::window;

namespace {

pid_t spawn(const std::vector<std::string>& args, int outFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (outFd >= 0) {
            dup2(outFd, 1);
            dup2(outFd, 2);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs a client to its end, 5 seconds at most.
void run(const std::vector<std::string>& args) {
    pid_t pid = spawn(args);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

pid_t serverPid = 0;

class ServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string name = kn::test::startXvfb(&serverPid, "1024x768x24");
        ASSERT_FALSE(name.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", name.c_str(), 1);
        ::setenv("KINOPTIC_DISPLAY", "x11", 1);
        ASSERT_NE(plat::display::current(), nullptr);
        ASSERT_STREQ(plat::display::current()->name(), "x11");
    }
    void TearDown() override {
        if (serverPid > 0) {
            kill(serverPid, SIGTERM);
            waitpid(serverPid, nullptr, 0);
        }
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// What the window's thread publishes for the driving thread: the entry whose pop-up is
// shown below it (-1: none) and the commands chosen.
std::atomic<int> shownBelow{-1};
std::atomic<int> chosen{0};
MenuEx* watchedBar = nullptr;

struct Chosen : s::gui::events::IEventListener {
    void handleEvent(s::base::IObject* source, int32_t code) override {
        if (source == watchedBar && code == 0) chosen = watchedBar->getSelectedId();
    }
};

// Served by the pop-up's loop too: which entry the shown pop-up hangs from.
void publish(w::Hwnd, uint32_t, uintptr_t, uint32_t) {
    int below = -1;
    w::Hwnd popup = w::findWindow(plat::WC_POPUPMENU, nullptr);
    plat::Rect r{};
    if (popup && w::isWindowVisible(popup) && w::getWindowRect(popup, &r))
        for (int32_t i = 0; i < watchedBar->entryCount(); ++i) {
            plat::Rect e = watchedBar->entryRect(i);
            plat::Point at{e.left, e.bottom};
            w::clientToScreen(watchedBar->handle(), &at);
            if (r.left == at.x && r.top == at.y) below = i;
        }
    shownBelow = below;
}

bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    for (int waited = 0; waited <= ms; waited += 10) {
        if (done()) return true;
        usleep(10000);
    }
    return false;
}

TEST(MenuBarOnX11, ClickHoverArrowsAndChoice) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    Box* root = s::thread::take<Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"", plat::WS_POPUP,
                               plat::Rect{100, 100, 500, 300}, nullptr, 0));
    root->setBounds(100, 100, 400, 200);
    root->setBackgroundColor(250, 250, 250, false);
    w::showWindow(root->handle(), plat::SW_SHOWNA);

    MenuEx* bar = MenuEx::newMenuBar(100);
    PopupMenu* file = s::thread::take<PopupMenu>();
    file->setTitle(u"File");
    file->addItem(MenuItem::newTextItem(u"Open", 11));
    file->addItem(MenuItem::newTextItem(u"Exit", 12));
    PopupMenu* view = s::thread::take<PopupMenu>();
    view->setTitle(u"View");
    view->addItem(MenuItem::newTextItem(u"Keep on top", 21));
    view->addItem(MenuItem::newTextItem(u"Easy drag", 22));
    bar->addPopup(file);
    bar->addPopup(view);
    root->add(bar);
    watchedBar = bar;
    Chosen listener;
    bar->addListener(&listener);
    w::pumpPending();

    auto centre = [&](int32_t i) {
        plat::Rect r = bar->entryRect(i);
        plat::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        w::clientToScreen(bar->handle(), &p);
        return std::vector<std::string>{std::to_string(p.x), std::to_string(p.y)};
    };
    std::vector<std::string> fileAt = centre(0), viewAt = centre(1);
    std::vector<int> steps;
    std::atomic<bool> driverDone{false};
    // The user, on a thread of its own: the window's thread is inside the pop-up's loop.
    std::thread user([&] {
        usleep(300000);
        run({"xdotool", "mousemove", fileAt[0], fileAt[1], "click", "1"});
        steps.push_back(waitFor([] { return shownBelow == 0; }) ? 1 : 0);
        usleep(100000); // painted
        std::filesystem::create_directories(KN_SCREENSHOT_DIR);
        run({"import", "-window", "root", "-crop", "420x220+90+90",
             std::string(KN_SCREENSHOT_DIR) + "/menu_bar_open_x11.png"});
        run({"xdotool", "mousemove", viewAt[0], viewAt[1]});
        steps.push_back(waitFor([] { return shownBelow == 1; }) ? 1 : 0);
        run({"xdotool", "key", "Left"});
        steps.push_back(waitFor([] { return shownBelow == 0; }) ? 1 : 0);
        run({"xdotool", "key", "Right"}); // "Open" opens nothing: on to View
        steps.push_back(waitFor([] { return shownBelow == 1; }) ? 1 : 0);
        run({"xdotool", "key", "Down", "Down", "Return"});
        steps.push_back(waitFor([] { return chosen != 0; }) ? 1 : 0);
        driverDone = true;
    });
    uintptr_t timer = w::setTimer(nullptr, 0, 15, &publish);
    uint64_t end = plat::thread::tickMs64() + 30000;
    while (!driverDone && plat::thread::tickMs64() < end) {
        w::pumpPending();
        plat::thread::sleepMs(5);
        if (plat::thread::tickMs64() > end - 2000) plat::controls::endMenu();
    }
    plat::controls::endMenu();
    user.join();
    w::killTimer(nullptr, timer);
    w::pumpPending();
    EXPECT_EQ(steps, (std::vector<int>{1, 1, 1, 1, 1})) << "opened, hovered, left, right, chosen";
    EXPECT_EQ(chosen.load(), 22);
    EXPECT_FALSE(bar->isPopupOpen());
    root->release();
    w::pumpPending();
}

} // namespace
