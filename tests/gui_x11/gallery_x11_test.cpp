// The control gallery on a real X server, driven by xdotool: the test program starts its
// own Xvfb, makes it the display of the process, clicks and types into the gallery and
// checks what the controls and their listeners saw.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gui/drawer/Skinner.h"
#include "gui/win/Toolkit.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/Xvfb.h"
#include "tests/gui/Gallery.h"

namespace w = plat::window;
using guitest::Gallery;

namespace {

// Starts a program (no shell), ended with the test program at the latest.
pid_t spawn(const std::vector<std::string>& args, int outFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (outFd >= 0) dup2(outFd, 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs a client to its end (5 seconds at most).
void run(const std::vector<std::string>& args) {
    pid_t pid = spawn(args);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// An Xvfb on a free display number; empty when none could be started.
std::string startServer(pid_t* pid) {
    return kn::test::startXvfb(pid, "1024x768x24");
}

class ServerEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string name = startServer(&pid_);
        ASSERT_FALSE(name.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", name.c_str(), 1);
        ::setenv("KINOPTIC_DISPLAY", "x11", 1);
        ASSERT_NE(plat::display::current(), nullptr);
        ASSERT_STREQ(plat::display::current()->name(), "x11");
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = 0;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Runs this thread's messages until `done` holds (at most `ms`).
template <typename F> bool pumpUntil(F done, int ms = 5000) {
    uint64_t end = plat::thread::tickMs64() + uint64_t(ms);
    for (;;) {
        w::pumpPending();
        if (done()) return true;
        if (plat::thread::tickMs64() > end) return false;
        plat::thread::sleepMs(5);
    }
}

struct Counter : s::gui::events::IEventListener {
    int calls = 0;
    void handleEvent(s::base::IObject*, int32_t) override { ++calls; }
};

void clickOn(s::gui::IComponent* c, int32_t dx = 8) {
    run({"xdotool", "mousemove", std::to_string(c->getScreenX() + dx),
         std::to_string(c->getScreenY() + c->getHeight() / 2), "click", "1"});
}

TEST(GalleryOnX11, TheUserTypesTicksAndPicks) {
    ASSERT_TRUE(s::gui::win::Toolkit::ensureWindowClass());
    s::gui::drawer::Skinner* skinner = s::gui::drawer::Skinner::newThinWindowSkinner();
    auto* root = s::thread::take<s::gui::win::Box>();
    ASSERT_TRUE(root->createEx(0, s::gui::win::kWindowClassName, u"Gallery", plat::WS_POPUP,
                               plat::Rect{100, 100, 100 + Gallery::kWidth, 100 + Gallery::kHeight}, nullptr,
                               0));
    root->setBounds(0, 0, Gallery::kWidth, Gallery::kHeight);
    Gallery g;
    g.build(root, skinner);
    w::showWindow(root->handle(), plat::SW_SHOW);
    w::setActiveWindow(root->handle());
    Counter checks, changes, picks;
    g.check->addCheckListener(&checks);
    g.field->addChangeListener(&changes);
    g.combo->addSelectionListener(&picks);
    pumpUntil([] { return false; }, 300); // the server maps the window

    // Ticking the box enables the field linked to it.
    EXPECT_FALSE(g.field->isEnabled());
    clickOn(g.check);
    EXPECT_TRUE(pumpUntil([&] { return g.check->isChecked(); }));
    EXPECT_EQ(checks.calls, 1);
    EXPECT_TRUE(g.field->isEnabled());
    EXPECT_TRUE(g.disabledButton->isEnabled());

    // Typing into it reaches its change listeners.
    clickOn(g.field, g.field->getWidth() - 4);
    run({"xdotool", "type", "--delay", "20", "xyz"});
    EXPECT_TRUE(
        pumpUntil([&] { return std::u16string(g.field->getText()).find(u"xyz") != std::u16string::npos; }));
    EXPECT_GE(changes.calls, 3);

    // Picking the next combo item with the keyboard.
    w::setFocus(s::gui::win::nativeOf(g.combo));
    run({"xdotool", "key", "Down"});
    EXPECT_TRUE(pumpUntil([&] { return g.combo->getSelectedIndex() == 1; }));
    EXPECT_EQ(picks.calls, 1);
    EXPECT_EQ(std::u16string(g.combo->getSelectedItem()->getKey()), u"Fixed");

    // Unticking disables the field again.
    clickOn(g.check);
    EXPECT_TRUE(pumpUntil([&] { return !g.check->isChecked(); }));
    EXPECT_FALSE(g.field->isEnabled());

    root->release();
    w::pumpPending();
    skinner->release();
}

} // namespace
