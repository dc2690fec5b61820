#pragma once
// The X server a test program runs its windows on: an Xvfb of its own made the display of the
// process for all its tests, openbox on it where a window manager is wanted, and a wait that
// keeps the test thread's windows answering.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/XClients.h"
#include "tests/support/Xvfb.h"

namespace kn::test {

class XServerEnvironment : public ::testing::Environment {
  public:
    // `screen` as Xvfb takes it ("1280x1024x24"); with `windowManager`, openbox runs on the
    // server for all the tests.
    explicit XServerEnvironment(const char* screen, bool windowManager = false)
        : screen_(screen), windowManager_(windowManager) {}

    // Registers the server for the test program; call at namespace scope.
    static XServerEnvironment* add(const char* screen, bool windowManager = false) {
        return static_cast<XServerEnvironment*>(
            ::testing::AddGlobalTestEnvironment(new XServerEnvironment(screen, windowManager)));
    }

    // The display name (":N") once the server runs.
    const std::string& name() const { return name_; }

    void SetUp() override {
        name_ = startXvfb(&serverPid_, screen_);
        ASSERT_FALSE(name_.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", name_.c_str(), 1);
        ::setenv("KINOPTIC_DISPLAY", "x11", 1);
        ASSERT_NE(plat::display::current(), nullptr);
        ASSERT_STREQ(plat::display::current()->name(), "x11");
        if (!windowManager_) return;
        wmPid_ = spawn({"openbox", "--sm-disable"});
        // openbox is ready once it lists itself on the root window.
        bool ready = false;
        for (int tries = 0; tries < 100 && !ready; ++tries) {
            ready =
                run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
            if (!ready) usleep(100000);
        }
        ASSERT_TRUE(ready) << "openbox did not start";
    }
    void TearDown() override {
        stopChild(wmPid_);
        stopChild(serverPid_);
    }

  private:
    const char* screen_;
    bool windowManager_;
    std::string name_;
    pid_t serverPid_ = 0;
    pid_t wmPid_ = 0;
};

// Runs this thread's messages until `done` holds (at most `ms`).
template <typename F> bool pumpUntil(F done, int ms = 5000) {
    uint64_t end = plat::thread::tickMs64() + uint64_t(ms);
    for (;;) {
        plat::window::pumpPending();
        if (done()) return true;
        if (plat::thread::tickMs64() > end) return false;
        plat::thread::sleepMs(5);
    }
}

} // namespace kn::test
