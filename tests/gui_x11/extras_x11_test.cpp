// The window extras on a real X server: fading shows in the window's opacity property as time
// passes, a hot key fires on a chord typed with xdotool, and a chord the window manager holds
// is refused with the message naming it. The test program starts its own Xvfb and openbox.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gui/events/IEventListener.h"
#include "gui/win/Window.h"
#include "gui/win/WindowExtras.h"
#include "platform/display/Display.h"
#include "platform/thread/Thread.h"
#include "platform/window/Window.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"

using s::gui::win::Window;
namespace w = plat::window;

namespace {

using kn::test::pumpUntil;
using kn::test::spawn;

// Runs a client to its end (10 seconds at most) while the window's messages keep flowing;
// its standard output, or "" when it failed or hung.
std::string capture(const std::vector<std::string>& args, bool* ok = nullptr) {
    kn::test::Ran ran = kn::test::runFor(args, 10000, kn::test::Errors::Kept, [] { w::pumpPending(); });
    if (ok) *ok = ran.ok();
    return ran.ok() ? ran.out : std::string();
}

bool run(const std::vector<std::string>& args) {
    bool ok = false;
    capture(args, &ok);
    return ok;
}

const auto* const server = kn::test::XServerEnvironment::add("800x600x24");

struct Listener : s::gui::events::IEventListener {
    std::function<void(int32_t)> onEvent;
    void handleEvent(s::base::IObject*, int32_t code) override {
        if (onEvent) onEvent(code);
    }
};

// A shown top-level window of the toolkit, its title "KnExtrasX11".
struct Host {
    Host() {
        window = s::thread::take<Window>();
        window->setTitle(u"KnExtrasX11");
        window->setBounds(50, 50, 200, 150);
        window->show(true, false);
    }
    ~Host() {
        if (window) window->release();
    }
    Window* window = nullptr;
};

// A plain window with extras of its own, whose information texts the test reads (the
// toolkit window would show them in a box that waits for a user).
class CapturingHost : public s::gui::win::IExtrasHost {
  public:
    CapturingHost() {
        w::WindowClass cls;
        cls.proc = &CapturingHost::proc;
        cls.name = u"KnExtrasX11Window";
        cls.background = 0x00C08040;
        cls.hasBackground = true;
        (void)w::registerClass(cls); // a second host finds the class already there
        hwnd = w::createWindowEx(0, u"KnExtrasX11Window", u"KnExtrasX11", plat::WS_POPUP, 50, 50, 200, 150,
                                 nullptr, 0, nullptr);
        w::setWindowLong(hwnd, plat::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
        w::showWindow(hwnd, plat::SW_SHOWNORMAL);
    }
    ~CapturingHost() override {
        w::destroyWindow(hwnd);
        w::pumpPending();
    }
    w::Hwnd extrasWindow() const override { return hwnd; }
    bool extrasTopMost() const override { return false; }
    void extrasRaise(int32_t event) override { events.push_back(event); }
    void extrasInform(const char16_t* text) override { infos.emplace_back(text); }

    static plat::LResult proc(w::Hwnd hwnd, uint32_t message, plat::WParam wParam, plat::LParam lParam) {
        auto* self = reinterpret_cast<CapturingHost*>(w::getWindowLong(hwnd, plat::GWLP_USERDATA));
        if (self) {
            if (message == plat::WM_MOUSEMOVE) self->extras.onMouseMove();
            plat::LResult result = 0;
            if (self->extras.handle(message, wParam, lParam, result)) return result;
        }
        return w::defWindowProc(hwnd, message, wParam, lParam);
    }

    w::Hwnd hwnd = nullptr;
    std::vector<int32_t> events;
    std::vector<std::u16string> infos;
    s::gui::win::WindowExtras extras{*this};
};

// The window's _NET_WM_WINDOW_OPACITY as xprop shows it: the number, or "none".
std::string opacityOf(const std::string& xid) {
    std::string out = capture({"xprop", "-id", xid, "_NET_WM_WINDOW_OPACITY"});
    size_t eq = out.find(" = ");
    if (eq == std::string::npos) return "none";
    std::string value = out.substr(eq + 3);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

} // namespace

TEST(ExtrasOnX11, FadingChangesTheWindowOpacityOverTime) {
    Host host;
    std::string xid = capture({"xdotool", "search", "--sync", "--name", "^KnExtrasX11$"});
    while (!xid.empty() && xid.back() == '\n')
        xid.pop_back();
    ASSERT_FALSE(xid.empty());
    host.window->setHoverHide(true, 0, false, 1, 23, 23, false);
    EXPECT_EQ(opacityOf(xid), "none") << "an opaque window carries no opacity";

    // The pointer over the window starts the fade-out; it ends fully transparent.
    ASSERT_TRUE(run({"xdotool", "mousemove", "150", "125", "sleep", "0.05", "mousemove", "152", "127"}));
    EXPECT_TRUE(pumpUntil([&] { return opacityOf(xid) == "0"; }));
    EXPECT_TRUE(host.window->isFaded());

    // Off the window, after the second of delay, it fades back in step by step.
    ASSERT_TRUE(run({"xdotool", "mousemove", "600", "500"}));
    std::set<std::string> seen;
    uint64_t end = plat::thread::tickMs64() + 8000;
    while (plat::thread::tickMs64() < end) {
        std::string value = opacityOf(xid);
        seen.insert(value);
        if (value == "none") break;
    }
    EXPECT_TRUE(seen.count("none")) << "the window is opaque again";
    size_t between = 0;
    for (const std::string& v : seen)
        if (v != "none" && v != "0") ++between;
    EXPECT_GE(between, 1u) << "an opacity between transparent and opaque was shown on the way";
    EXPECT_TRUE(pumpUntil([&] { return !host.window->isHoverHidden(); }));
}

TEST(ExtrasOnX11, AHotKeyFiresOnItsChordAndATakenChordIsNamed) {
    Host host;
    Window* window = host.window;
    std::atomic<int32_t> pressed{0};
    std::atomic<bool> ours{false};
    Listener l;
    l.onEvent = [&](int32_t code) {
        if (code != s::gui::IWindow::kHotKey) return;
        ours = window->isHotKey(u"kn.x11.jump");
        ++pressed;
    };
    window->addListener(s::gui::IWindow::kHotKey, &l);
    ASSERT_TRUE(window->registerHotKey(true, true, false, false, 'J', u"kn.x11.jump", true));
    ASSERT_TRUE(run({"xdotool", "key", "ctrl+alt+j"}));
    ASSERT_TRUE(pumpUntil([&] { return pressed.load() > 0; }));
    EXPECT_TRUE(ours.load());

    // The window manager holds Ctrl+Shift+K for itself.
    std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("kn-extras-rc-" + std::to_string(getpid()) + ".xml");
    {
        std::ofstream rc(config);
        rc << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
              "<keyboard><keybind key=\"C-S-k\"><action name=\"NextWindow\"/></keybind></keyboard>\n"
              "</openbox_config>\n";
    }
    pid_t wm = spawn({"openbox", "--sm-disable", "--config-file", config.string()});
    // Taken once openbox has grabbed its keys: until then the chord registers and is let go.
    bool taken = false;
    uint64_t end = plat::thread::tickMs64() + 10000;
    while (!taken && plat::thread::tickMs64() < end) {
        if (window->registerHotKey(false, true, true, false, 'K', u"kn.x11.taken", false)) {
            window->unregisterHotKey(u"kn.x11.taken");
            pumpUntil([] { return false; }, 50);
        } else {
            taken = true;
        }
    }
    EXPECT_TRUE(taken) << "openbox did not take the chord";
    // The message that names the chord.
    {
        CapturingHost other;
        EXPECT_FALSE(other.extras.registerHotKey(false, true, true, false, 'K', u"kn.x11.taken", true));
        ASSERT_EQ(other.infos.size(), 1u);
        EXPECT_EQ(other.infos[0], u"(1409) HotKey Ctrl+Shift+75 has been occupied by another application.");
    }
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
    std::filesystem::remove(config);
    EXPECT_EQ(window->extras().hotKeys.names(), std::vector<std::u16string>{u"kn.x11.jump"});
    window->unregisterAllHotKeys();
    EXPECT_TRUE(window->extras().hotKeys.names().empty());
    host.window->release(); // before its listener goes
    host.window = nullptr;
}
