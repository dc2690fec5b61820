// The window system on a real X server, driven by real clients: the test program starts
// its own Xvfb, makes it the display of the process, and checks with xprop, xwininfo and
// xdotool what the server and other clients see. The platform demo runs as a child
// process for the cases that end a program or compare screenshots.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MessageBox.h"
#include "platform/display/X11Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/loader/Loader.h"
#include "platform/thread/Thread.h"
#include "platform/window/Find.h"
#include "platform/window/Window.h"
#include "resources/Resources.h"
#include "tests/support/Processes.h"
#include "tests/support/XClients.h"
#include "tests/support/XServer.h"
#include "tests/support/Xvfb.h"

// Xlib last: its macros would clash with the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/support/WindowManager.h"

using namespace plat;
using plat::window::Hwnd;

namespace {

using kn::test::hexId;
using kn::test::pumpUntil;
using kn::test::run;
using kn::test::spawn;
using kn::test::waitChild;

// ---- The display of the test program -----------------------------------------------

kn::test::XServerEnvironment* const server = kn::test::XServerEnvironment::add("1280x1024x24");

display::X11Display* x11() {
    return dynamic_cast<display::X11Display*>(display::current());
}

std::string xid(Hwnd top) {
    return hexId(x11()->windowOf(window::surfaceOf(top)));
}

// A symbol given to the last key that has none, for as long as the object lives, through a
// connection of its own (as xmodmap would).
class KeptKey {
  public:
    explicit KeptKey(unsigned long symbol) : dpy_(XOpenDisplay(nullptr)) {
        if (!dpy_) return;
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(dpy_, &first, &last);
        KeySym* map = XGetKeyboardMapping(dpy_, KeyCode(first), last - first + 1, &perCode);
        if (!map) return;
        for (int code = last; code >= first && !code_; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty &= map[(code - first) * perCode + i] == NoSymbol;
            if (empty) code_ = code;
        }
        XFree(map);
        if (!code_) return;
        KeySym sym = symbol;
        XChangeKeyboardMapping(dpy_, code_, 1, &sym, 1);
        XSync(dpy_, False);
    }
    ~KeptKey() {
        if (!dpy_) return;
        if (code_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(dpy_, code_, 1, &none, 1);
        }
        XCloseDisplay(dpy_);
    }
    KeptKey(const KeptKey&) = delete;
    KeptKey& operator=(const KeptKey&) = delete;
    bool made() const { return code_ != 0; }

  private:
    Display* dpy_;
    int code_ = 0;
};

// ---- A recording window class ---------------------------------------------------------

struct Seen {
    Hwnd hwnd;
    uint32_t message;
    WParam wParam;
};

std::mutex seenMutex;
std::vector<Seen> seen;

// The tallest a window may be made by dragging its edges (0: no limit).
int32_t heightLimit = 0;

LResult recordingProc(Hwnd h, uint32_t m, WParam w, LParam l) {
    switch (m) {
    case WM_SIZING:
        if (auto* r = reinterpret_cast<Rect*>(l); heightLimit && r->height() > heightLimit) {
            // The edge code says which side gives way.
            if (w == 3 || w == 4 || w == 5)
                r->top = r->bottom - heightLimit;
            else
                r->bottom = r->top + heightLimit;
        }
        return 1;
    case WM_LBUTTONDOWN:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_CLOSE:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSELEAVE:
    case WM_HOTKEY: {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(Seen{h, m, w});
        if (m == WM_CLOSE) return 0; // recorded, not obeyed
        break;
    }
    default:
        break;
    }
    return window::defWindowProc(h, m, w, l);
}

// A window that is moved by any point, as easy drag makes it: the whole window is caption.
LResult captionEverywhereProc(Hwnd h, uint32_t m, WParam w, LParam l) {
    if (m == WM_NCHITTEST) return HTCAPTION;
    if (m == WM_NCLBUTTONDOWN) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(Seen{h, m, w});
    }
    return recordingProc(h, m, w, l);
}

constexpr const char16_t* kClass = u"X11TestWindow";
constexpr const char16_t* kDoubleClickClass = u"X11TestDoubleClicks";

void registerOnce() {
    static bool done = [] {
        window::WindowClass c;
        c.name = kClass;
        c.proc = &recordingProc;
        c.hasBackground = true;
        c.background = rgb(250, 250, 250);
        bool plain = window::registerClass(c);
        c.name = kDoubleClickClass;
        c.style = CS_DBLCLKS;
        return plain && window::registerClass(c);
    }();
    (void)done;
}

std::vector<Seen> seenNow() {
    std::lock_guard<std::mutex> lock(seenMutex);
    return seen;
}

bool sawMessage(Hwnd h, uint32_t m) {
    for (const Seen& s : seenNow())
        if (s.hwnd == h && s.message == m) return true;
    return false;
}

// The value of one property as xprop prints it.
std::string prop(Hwnd top, const char* name) {
    return run({"xprop", "-id", xid(top), name});
}

class X11Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        registerOnce();
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.clear();
    }
    void TearDown() override {
        for (Hwnd h : made)
            window::destroyWindow(h);
        window::pumpPending();
    }
    Hwnd make(uint32_t style, uint32_t exStyle, Rect r, const char16_t* text = u"") {
        Hwnd h = window::createWindowEx(exStyle, kClass, text, style, r.left, r.top, r.width(), r.height(),
                                        nullptr, 0, nullptr);
        if (h) made.push_back(h);
        return h;
    }
    // Waits until the server shows the window (xwininfo says so).
    bool viewable(Hwnd top) {
        return pumpUntil([&] {
            return run({"xwininfo", "-id", xid(top)}).find("IsViewable") != std::string::npos;
        });
    }
    std::vector<Hwnd> made;
};

// Sends a client message from a client of its own, as another program would.
void sendClientMessage(unsigned long target, const char* type, long l0) {
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = target;
    ev.xclient.message_type = XInternAtom(dpy, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
}

long atomOf(const char* name) {
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    long a = long(XInternAtom(dpy, name, False));
    XCloseDisplay(dpy);
    return a;
}

} // namespace

TEST_F(X11Windows, OtherClientsSeeTheWindowsHints) {
    Hwnd top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{50, 60, 350, 260}, u"Fenêtre ✓");
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    std::string all = run({"xprop", "-id", xid(top)});
    EXPECT_NE(all.find("WM_CLASS(STRING) = \"kinoptic\", \"Kinoptic\""), std::string::npos) << all;
    EXPECT_NE(all.find("_NET_WM_PID(CARDINAL) = " + std::to_string(getpid())), std::string::npos) << all;
    EXPECT_NE(all.find("_NET_WM_NAME(UTF8_STRING) = \"Fenêtre ✓\""), std::string::npos) << all;
    EXPECT_NE(all.find("WM_CLIENT_MACHINE"), std::string::npos) << all;
    EXPECT_NE(all.find("WM_DELETE_WINDOW, _NET_WM_PING"), std::string::npos) << all;
    // A framed, resizable window with both boxes: every function, the whole frame.
    EXPECT_NE(all.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x3e, 0x7e"), std::string::npos) << all;

    // The name follows the text.
    window::setWindowText(top, u"Второй");
    EXPECT_NE(prop(top, "_NET_WM_NAME").find("\"Второй\""), std::string::npos);

    // Keep-on-top, also while shown, on and off again.
    window::setWindowPos(top, window::HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_NE(prop(top, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
    window::setWindowPos(top, window::HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(prop(top, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);

    // Opacity of a layered window, and back to opaque.
    window::setWindowLong(top, GWL_EXSTYLE, WS_EX_LAYERED);
    window::setLayeredWindowAttributes(top, 0, 128, LWA_ALPHA);
    EXPECT_NE(prop(top, "_NET_WM_WINDOW_OPACITY").find("= 2155905152"), std::string::npos)
        << prop(top, "_NET_WM_WINDOW_OPACITY");
    window::setLayeredWindowAttributes(top, 0, 255, LWA_ALPHA);
    EXPECT_NE(prop(top, "_NET_WM_WINDOW_OPACITY").find("not found"), std::string::npos);
}

TEST_F(X11Windows, FramesAndSizesFollowTheStyles) {
    struct Case {
        uint32_t style;
        const char* motif; // flags, functions, decorations
        bool fixedSize;
    } cases[] = {
        // Self-drawn: no frame; closed by the window manager only with a system menu.
        {WS_POPUP | WS_VISIBLE, "0x3, 0x4, 0x0, 0x0, 0x0", true},
        {WS_POPUP | WS_SYSMENU | WS_VISIBLE, "0x3, 0x24, 0x0, 0x0, 0x0", true},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, "0x3, 0x24, 0x1a, 0x0, 0x0", true},
        {WS_OVERLAPPEDWINDOW | WS_VISIBLE, "0x3, 0x3e, 0x7e, 0x0, 0x0", false},
    };
    for (const Case& c : cases) {
        Hwnd top = make(c.style, 0, Rect{100, 100, 300, 250});
        ASSERT_NE(top, nullptr);
        std::string all = run({"xprop", "-id", xid(top)});
        EXPECT_NE(all.find(std::string("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ") + c.motif + "\n"),
                  std::string::npos)
            << all;
        EXPECT_EQ(all.find("program specified maximum size: 200 by 150") != std::string::npos, c.fixedSize)
            << all;
    }
}

TEST_F(X11Windows, OwnedWindowsToolWindowsAndModality) {
    Hwnd owner = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{100, 100, 400, 300});
    ASSERT_NE(owner, nullptr);
    Hwnd dialog = window::createWindowEx(0, kClass, u"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 150, 150,
                                         200, 100, owner, 0, nullptr);
    ASSERT_NE(dialog, nullptr);
    made.insert(made.begin(), dialog);
    Hwnd tool = make(WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW, Rect{500, 100, 600, 200});
    ASSERT_NE(tool, nullptr);
    // The owner is disabled while its dialog is up: the dialog is modal and belongs to it.
    window::enableWindow(owner, false);
    window::showWindow(dialog, SW_SHOW);
    std::string all = run({"xprop", "-id", xid(dialog)});
    EXPECT_NE(all.find("WM_TRANSIENT_FOR(WINDOW): window id # " + xid(owner)), std::string::npos) << all;
    EXPECT_NE(all.find("_NET_WM_STATE_MODAL"), std::string::npos) << all;
    EXPECT_NE(all.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << all;
    window::enableWindow(owner, true);
    EXPECT_EQ(prop(dialog, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);
    // Tool windows have no task-bar button; ordinary ones do.
    EXPECT_NE(prop(tool, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
    EXPECT_EQ(prop(owner, "_NET_WM_STATE").find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos);
}

TEST_F(X11Windows, AWindowTakenIntoAFrameKnowsWhereItIsOnTheScreen) {
    // What a window manager does with a new window, played slowly by a client of the test's
    // own: the window is moved on the root, taken into a frame that starts at 0,0, and the
    // frame is moved into place a moment later. Nothing tells the window of that last move:
    // its place comes from the move it saw while still on the root.
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{100, 100, 300, 250});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    ::Display* wm = XOpenDisplay(nullptr);
    ASSERT_NE(wm, nullptr);
    ::Window root = DefaultRootWindow(wm);
    ::Window w = x11()->windowOf(window::surfaceOf(top));
    ::Window frame = XCreateSimpleWindow(wm, root, 0, 0, 200, 150, 0, 0, 0);
    XMapWindow(wm, frame);
    XMoveWindow(wm, w, 250, 260);
    XReparentWindow(wm, w, frame, 0, 0);
    XSync(wm, False);
    plat::thread::sleepMs(300); // the window reads its move meanwhile
    XMoveWindow(wm, frame, 250, 260);
    XSync(wm, False);
    Rect r;
    EXPECT_TRUE(pumpUntil([&] { return window::getWindowRect(top, &r) && r.left == 250 && r.top == 260; }))
        << r.left << "," << r.top;
    // The frame moving on: the window's configure events now give its place in the frame.
    XMoveWindow(wm, frame, 300, 320);
    XResizeWindow(wm, w, 210, 140);
    XSync(wm, False);
    EXPECT_TRUE(pumpUntil([&] {
        return window::getWindowRect(top, &r) && r.left == 300 && r.top == 320 && r.width() == 210;
    })) << r.left
        << "," << r.top << " " << r.width();
    XReparentWindow(wm, w, root, 300, 320);
    XDestroyWindow(wm, frame);
    XCloseDisplay(wm);
}

TEST_F(X11Windows, AWindowRegionShapesTheXWindow) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{200, 200, 400, 300});
    ASSERT_NE(top, nullptr);
    window::setWindowRgn(top, gdi::createRectRgn(10, 20, 110, 70), true);
    std::string shape = run({"xwininfo", "-shape", "-id", xid(top)});
    EXPECT_NE(shape.find("Window shape extents:  100x50+10+20"), std::string::npos) << shape;
    window::setWindowRgn(top, nullptr, true);
    shape = run({"xwininfo", "-shape", "-id", xid(top)});
    EXPECT_EQ(shape.find("Window shape extents"), std::string::npos) << "the whole window again: " << shape;
}

TEST_F(X11Windows, ClicksWheelAndTypingReachTheRightChildWindows) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{300, 300, 600, 500});
    ASSERT_NE(top, nullptr);
    Hwnd left =
        window::createWindowEx(0, kClass, u"", WS_CHILD | WS_VISIBLE, 10, 10, 130, 180, top, 1, nullptr);
    Hwnd right =
        window::createWindowEx(0, kClass, u"", WS_CHILD | WS_VISIBLE, 160, 10, 130, 180, top, 2, nullptr);
    ASSERT_TRUE(left && right);
    ASSERT_TRUE(viewable(top));
    run({"xdotool", "mousemove", "500", "400", "click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(right, WM_LBUTTONDOWN); }));
    EXPECT_FALSE(sawMessage(left, WM_LBUTTONDOWN));
    // Both wheels: buttons 4/5 turn the upright one, 6/7 the sideways one.
    window::setFocus(right);
    run({"xdotool", "click", "4", "click", "7"});
    EXPECT_TRUE(
        pumpUntil([&] { return sawMessage(right, WM_MOUSEWHEEL) && sawMessage(right, WM_MOUSEHWHEEL); }));
    for (const Seen& s : seenNow())
        if (s.message == WM_MOUSEWHEEL || s.message == WM_MOUSEHWHEEL) {
            EXPECT_EQ(int16_t(s.wParam >> 16), 120) << "away from the user, and to the right";
        }

    // Typing goes to the window with the focus, as characters and as keys. The server's map
    // has no key for é; xdotool would lend one for the moment of the press and take it back
    // at once, and a client that reads the map after that sees nothing there. A key that keeps
    // é, as a real layout has, takes the race out.
    KeptKey eacute(0xe9); // XK_eacute
    ASSERT_TRUE(eacute.made());
    window::setFocus(left);
    run({"xdotool", "windowfocus", xid(top)});
    run({"xdotool", "type", "--delay", "20", "Hé1"});
    auto typed = [&] {
        std::u16string t;
        for (const Seen& s : seenNow())
            if (s.hwnd == left && s.message == WM_CHAR) t += char16_t(s.wParam);
        return t;
    };
    EXPECT_TRUE(pumpUntil([&] { return typed() == u"Hé1"; })) << [&] {
        std::string codes;
        for (char16_t ch : typed())
            codes += " U+" + std::to_string(unsigned(ch));
        return "typed:" + codes;
    }();
    EXPECT_FALSE(sawMessage(right, WM_CHAR));
    // Letters come as their upper-case virtual key whatever the shift state.
    bool sawH = false;
    for (const Seen& s : seenNow())
        sawH |= s.hwnd == left && s.message == WM_KEYDOWN && s.wParam == 'H';
    EXPECT_TRUE(sawH);
}

TEST_F(X11Windows, OnlyTheWindowManagersCloseReachesTheWindowAndNotWhenItIsDisabled) {
    Hwnd top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{100, 100, 300, 200});
    ASSERT_NE(top, nullptr);
    unsigned long w = x11()->windowOf(window::surfaceOf(top));
    // A client message from another program carrying one of our message numbers, even in
    // the protocol's own type, is no close and no message.
    sendClientMessage(w, "WM_PROTOCOLS", long(WM_CLOSE));
    sendClientMessage(w, "_KINOPTIC_MESSAGE", long(WM_CLOSE));
    sendClientMessage(w, "_KINOPTIC_WAKE", 1);
    EXPECT_FALSE(pumpUntil([&] { return sawMessage(top, WM_CLOSE); }, 300));

    window::enableWindow(top, false);
    sendClientMessage(w, "WM_PROTOCOLS", atomOf("WM_DELETE_WINDOW"));
    EXPECT_FALSE(pumpUntil([&] { return sawMessage(top, WM_CLOSE); }, 300)) << "a disabled window stays";
    window::enableWindow(top, true);
    sendClientMessage(w, "WM_PROTOCOLS", atomOf("WM_DELETE_WINDOW"));
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(top, WM_CLOSE); }));
}

// Every window of the root, the program's own unmapped ones among them (any client can list
// them), sent client messages of every kind the program uses itself, and the message type a
// reader once stopped on: no reader stops and nothing ends.
TEST_F(X11Windows, NoMessageFromAnotherClientStopsAReader) {
    Hwnd top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{100, 100, 300, 200});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    const int32_t connections = x11()->connectionCount();
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(dpy, root, &root, &parent, &children, &count));
    for (const char* type : {"_KINOPTIC_WAKE", "_KINOPTIC_MESSAGE", "WM_PROTOCOLS", "XdndLeave"}) {
        for (long l0 : {0L, 1L}) {
            for (unsigned int i = 0; i < count; ++i) {
                XEvent ev{};
                ev.xclient.type = ClientMessage;
                ev.xclient.window = children[i];
                ev.xclient.message_type = XInternAtom(dpy, type, False);
                ev.xclient.format = 32;
                ev.xclient.data.l[0] = l0;
                XSendEvent(dpy, children[i], False, NoEventMask, &ev);
            }
        }
    }
    if (children) XFree(children);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    // The window still hears the window manager's close, so its reader still reads; the
    // service connection still answers.
    unsigned long w = x11()->windowOf(window::surfaceOf(top));
    sendClientMessage(w, "WM_PROTOCOLS", atomOf("WM_DELETE_WINDOW"));
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(top, WM_CLOSE); }));
    int32_t x = -1;
    EXPECT_TRUE(x11()->queryPointer(&x, nullptr, nullptr));
    EXPECT_EQ(x11()->connectionCount(), connections);
}

// Clicks, moves and keys another client sends with XSendEvent are not obeyed; the user's
// own, made by the server from the devices, are.
TEST_F(X11Windows, InputSentByAnotherClientIsNotObeyed) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{300, 300, 600, 500});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    window::setFocus(top);
    run({"xdotool", "windowfocus", xid(top)});
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window w = x11()->windowOf(window::surfaceOf(top));
    const int types[] = {MotionNotify, ButtonPress, ButtonRelease, KeyPress, KeyRelease};
    for (int type : types) {
        XEvent ev{};
        ev.type = type;
        if (type == KeyPress || type == KeyRelease) {
            ev.xkey.window = w;
            ev.xkey.root = DefaultRootWindow(dpy);
            ev.xkey.keycode = XKeysymToKeycode(dpy, 'a');
            ev.xkey.same_screen = True;
            XSendEvent(dpy, w, True, KeyPressMask | KeyReleaseMask, &ev);
        } else {
            // Button and motion events share their first fields.
            ev.xbutton.window = w;
            ev.xbutton.root = DefaultRootWindow(dpy);
            ev.xbutton.x = 50;
            ev.xbutton.y = 50;
            ev.xbutton.x_root = 350;
            ev.xbutton.y_root = 350;
            ev.xbutton.button = Button1;
            ev.xbutton.same_screen = True;
            XSendEvent(dpy, w, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, &ev);
        }
    }
    XSync(dpy, False);
    XCloseDisplay(dpy);
    // The real click and key come after the forged ones: once they are here, the forged ones
    // have been read.
    run({"xdotool", "mousemove", "450", "400", "click", "1"});
    ASSERT_TRUE(pumpUntil([&] { return sawMessage(top, WM_LBUTTONDOWN); }));
    run({"xdotool", "type", "b"});
    ASSERT_TRUE(pumpUntil([&] { return sawMessage(top, WM_CHAR); }));
    int clicks = 0;
    std::u16string typed;
    for (const Seen& s : seenNow()) {
        clicks += s.hwnd == top && s.message == WM_LBUTTONDOWN;
        if (s.message == WM_CHAR) typed += char16_t(s.wParam);
    }
    EXPECT_EQ(clicks, 1) << "only the real click";
    EXPECT_EQ(typed, u"b") << "only the real key";
}

// A ConfigureNotify another client sends (one of 30000 x 30000 at the screen's corner) neither
// resizes the window nor moves where it believes it is: the user's click still lands on it.
TEST_F(X11Windows, AForgedConfigureNotifyNeitherResizesNorMovesTheWindow) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{300, 300, 600, 500});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window w = x11()->windowOf(window::surfaceOf(top));
    XEvent ev{};
    ev.xconfigure.type = ConfigureNotify;
    ev.xconfigure.event = w;
    ev.xconfigure.window = w;
    ev.xconfigure.width = 30000;
    ev.xconfigure.height = 30000;
    XSendEvent(dpy, w, False, StructureNotifyMask, &ev);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    // The click comes after the forged event: once it is here, that was read.
    run({"xdotool", "mousemove", "450", "400", "click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(top, WM_LBUTTONDOWN); }));
    Rect r{};
    window::getWindowRect(top, &r);
    EXPECT_EQ(r, (Rect{300, 300, 600, 500}));
    std::string info = run({"xwininfo", "-id", xid(top)});
    EXPECT_NE(info.find("Width: 300"), std::string::npos) << info;
}

// A window manager check that another client wrote with the wrong type or item size is not
// read (it was read as a C long from a shorter block); a well-formed one is.
TEST_F(X11Windows, AWindowManagerCheckOfTheWrongShapeIsNotRead) {
    ::Display* dpy = XOpenDisplay(server->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ::Window root = DefaultRootWindow(dpy);
    ::Window check = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    Atom property = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    long id = long(check);
    XChangeProperty(dpy, check, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&id), 1);
    auto wellFormed = [&] {
        XChangeProperty(dpy, root, property, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&id), 1);
        XSync(dpy, False);
        return pumpUntil([&] { return x11()->hasWindowManager(); });
    };
    ASSERT_TRUE(wellFormed()) << "a well-formed check names a window manager";
    struct Case {
        const char* what;
        Atom type;
        int format;
    };
    const Case cases[] = {
        {"one byte", XA_WINDOW, 8},
        {"one 16-bit item", XA_WINDOW, 16},
        {"a number, not a window", XA_CARDINAL, 32},
    };
    for (const Case& c : cases) {
        // The low bytes of the window's number, in whatever item size the case has.
        XChangeProperty(dpy, root, property, c.type, c.format, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&id), 1);
        XSync(dpy, False);
        EXPECT_TRUE(pumpUntil([&] { return !x11()->hasWindowManager(); })) << c.what;
        ASSERT_TRUE(wellFormed()) << c.what;
    }
    XDeleteProperty(dpy, root, property);
    XDestroyWindow(dpy, check);
    XSync(dpy, False);
    EXPECT_TRUE(pumpUntil([&] { return !x11()->hasWindowManager(); }));
    XCloseDisplay(dpy);
}

TEST_F(X11Windows, TheIconGroupBecomesTheWindowManagersIcon) {
    Hwnd top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{60, 60, 300, 200});
    ASSERT_NE(top, nullptr);
    std::vector<window::Hicon> icons;
    for (const char16_t* type : {u"ICON16", u"ICON32"}) {
        size_t size = 0;
        const unsigned char* png = s::res::Resources::find(type, 128, &size);
        ASSERT_NE(png, nullptr);
        icons.push_back(window::createIconFromPng(png, size));
        ASSERT_NE(icons.back(), nullptr);
    }
    window::sendMessage(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LParam>(icons[0]));
    window::sendMessage(top, WM_SETICON, ICON_BIG, reinterpret_cast<LParam>(icons[1]));
    std::string icon = prop(top, "_NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos) << icon.substr(0, 200);
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 200);
    for (window::Hicon i : icons)
        window::destroyIcon(i);
}

TEST_F(X11Windows, HotKeysArriveFromAnywhereAndATakenChordFails) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{700, 700, 800, 760});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(window::registerHotKey(top, 7, MOD_CONTROL | MOD_ALT, 'K'));
    ASSERT_TRUE(window::registerHotKey(top, 8, MOD_WIN | MOD_SHIFT, VK_F4));
    // The keyboard is with nobody (the root window); Num Lock on does not matter.
    run({"xdotool", "key", "ctrl+alt+k"});
    run({"xdotool", "key", "Num_Lock", "super+shift+F4", "Num_Lock"});
    EXPECT_TRUE(pumpUntil([&] {
        int n = 0;
        for (const Seen& s : seenNow())
            n += s.hwnd == top && s.message == WM_HOTKEY && (s.wParam == 7 || s.wParam == 8);
        return n == 2;
    }));
    EXPECT_TRUE(window::unregisterHotKey(top, 7));
    EXPECT_TRUE(window::unregisterHotKey(top, 8));

    // Another program holds Ctrl+Shift+J: registering it fails with "already registered".
    ::Display* other = XOpenDisplay(server->name().c_str());
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, 'j'), ControlMask | ShiftMask, DefaultRootWindow(other), False,
             GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    loader::setLastError(0);
    EXPECT_FALSE(window::registerHotKey(top, 9, MOD_CONTROL | MOD_SHIFT, 'J'));
    EXPECT_EQ(loader::lastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
    XCloseDisplay(other);
    EXPECT_TRUE(window::registerHotKey(top, 9, MOD_CONTROL | MOD_SHIFT, 'J'))
        << "free once that program left";
    EXPECT_TRUE(window::unregisterHotKey(top, 9));
}

// The modifiers of a hot key are released while the hot key holds the keyboard: the
// program must not go on thinking them held (Return would become Alt+Return).
TEST_F(X11Windows, AfterAHotKeyNoModifierStaysHeld) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{700, 700, 800, 760});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    ASSERT_TRUE(window::registerHotKey(top, 7, MOD_CONTROL | MOD_ALT, 'K'));
    run({"xdotool", "mousemove", "750", "730"});
    run({"xdotool", "windowfocus", "--sync", xid(top)});
    run({"xdotool", "key", "ctrl+alt+k"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(top, WM_HOTKEY); }));
    run({"xdotool", "key", "x"});
    bool typed = pumpUntil([&] {
        for (const Seen& s : seenNow())
            if (s.hwnd == top && s.message == WM_KEYDOWN && s.wParam == 'X') return true;
        return false;
    });
    EXPECT_TRUE(typed) << "a plain key press, not one with Alt";
    EXPECT_GE(window::getKeyState(VK_CONTROL), 0);
    EXPECT_GE(window::getKeyState(VK_MENU), 0);
    EXPECT_TRUE(window::unregisterHotKey(top, 7));
}

TEST_F(X11Windows, SizesFromOutsideGoThroughTheSizingRules) {
    Hwnd top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{100, 500, 300, 600});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    heightLimit = 120;
    run({"xdotool", "windowsize", xid(top), "400", "300"});
    Rect r;
    EXPECT_TRUE(pumpUntil([&] { return window::getWindowRect(top, &r) && r.width() == 400; })) << r.width();
    EXPECT_EQ(r.height(), 120) << "the bottom edge gave way";
    // The X window follows the limit too.
    EXPECT_TRUE(pumpUntil([&] {
        return run({"xwininfo", "-id", xid(top)}).find("-geometry 400x120") != std::string::npos;
    })) << run({"xwininfo", "-id", xid(top)});
    heightLimit = 0;
}

TEST_F(X11Windows, TwoQuickClicksInOnePlaceAreADoubleClick) {
    Hwnd top = window::createWindowEx(0, kDoubleClickClass, u"", WS_POPUP | WS_VISIBLE, 900, 100, 100, 100,
                                      nullptr, 0, nullptr);
    ASSERT_NE(top, nullptr);
    made.push_back(top);
    ASSERT_TRUE(viewable(top));
    run({"xdotool", "mousemove", "950", "150", "click", "--repeat", "2", "--delay", "50", "1"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(top, WM_LBUTTONDBLCLK); }));
}

TEST_F(X11Windows, TheWindowManagersPingIsAnswered) {
    Hwnd top = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{100, 100, 200, 200});
    ASSERT_NE(top, nullptr);
    unsigned long w = x11()->windowOf(window::surfaceOf(top));
    // Played by a client of our own: it listens on the root window as a window manager does.
    ::Display* wm = XOpenDisplay(server->name().c_str());
    ASSERT_NE(wm, nullptr);
    XSelectInput(wm, DefaultRootWindow(wm), SubstructureNotifyMask);
    Atom protocols = XInternAtom(wm, "WM_PROTOCOLS", False), ping = XInternAtom(wm, "_NET_WM_PING", False);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(ping);
    ev.xclient.data.l[1] = 4242;
    ev.xclient.data.l[2] = long(w);
    XSendEvent(wm, w, False, NoEventMask, &ev);
    XSync(wm, False);
    bool answered = false;
    for (int waited = 0; waited < 5000 && !answered; waited += 10) {
        while (!answered && XPending(wm)) {
            XEvent got;
            XNextEvent(wm, &got);
            answered = got.type == ClientMessage && got.xclient.message_type == protocols &&
                       Atom(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == 4242 &&
                       got.xclient.data.l[2] == long(w);
        }
        if (!answered) usleep(10000);
    }
    XCloseDisplay(wm);
    EXPECT_TRUE(answered);
}

TEST_F(X11Windows, AThreadThatEndsTakesItsWindowsAndConnectionAlong) {
    std::string id;
    int32_t connections = x11()->connectionCount();
    for (int round = 0; round < 3; ++round) {
        std::thread t([&] {
            Hwnd w = window::createWindowEx(0, kClass, u"", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, nullptr, 0,
                                            nullptr);
            id = w ? xid(w) : std::string();
            window::pumpPending();
        });
        t.join();
        ASSERT_FALSE(id.empty());
        EXPECT_TRUE(pumpUntil([&] {
            return run({"xwininfo", "-id", id}).find("Bad Drawable") != std::string::npos;
        })) << "the X window of "
            << id << " is still there";
    }
    // Each thread had a connection of its own: none is left behind.
    EXPECT_EQ(x11()->connectionCount(), connections);
}

// A program whose window thread ended just before main returns ends only after that
// thread's connection is closed: a close still inside the X library while the process
// unloads it crashed about one exit in ten. The helper says at its very end whether a close
// was still running; run enough times that the race shows.
TEST_F(X11Windows, TheProcessEndsOnlyAfterItsConnectionsAreClosed) {
    std::string env = std::string("DISPLAY=") + std::getenv("DISPLAY");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(run({"env", env, "KINOPTIC_DISPLAY=x11", KN_DISPLAY_EXIT}), "shown\nclosed\n");
    }
    // Finished on purpose first (as the window program does), then a window thread that
    // ends: its connection stays open for the server to drop, no close begins.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(run({"env", env, "KINOPTIC_DISPLAY=x11", KN_DISPLAY_EXIT, "--finish-first"}),
                  "shown\nfinished\nshown\nclosed\n");
    }
}

// With a window open and nothing happening, the threads that read the server's events sleep
// until there is something to read: no thread of the process wakes up to look.
TEST_F(X11Windows, NothingWakesUpWhileNothingHappens) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        Hwnd w = window::createWindowEx(0, kClass, u"", WS_POPUP | WS_VISIBLE, 20, 20, 50, 50, nullptr, 0,
                                        nullptr);
        window::pumpPending();
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        window::destroyWindow(w);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long long before = kn::test::wakeUps(getpid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    long long after = kn::test::wakeUps(getpid());
    done = true;
    t.join();
    // This thread's sleep and the window thread's own (at most two) are all.
    EXPECT_LE(after - before, 5);
}

TEST_F(X11Windows, LeavingTheWindowEndsHoverTracking) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{600, 600, 700, 700});
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(viewable(top));
    run({"xdotool", "mousemove", "650", "650"});
    Point p;
    ASSERT_TRUE(pumpUntil([&] { return window::getCursorPos(&p) && p == Point{650, 650}; }));
    window::trackMouseEvent(top, TME_LEAVE);
    run({"xdotool", "mousemove", "1200", "50"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(top, WM_MOUSELEAVE); }));
}

TEST_F(X11Windows, KeysAndThePointerAreKnownOutsideOurWindows) {
    run({"xdotool", "mousemove", "17", "23"});
    Point p;
    EXPECT_TRUE(pumpUntil([&] { return window::getCursorPos(&p) && p == Point{17, 23}; }));
    run({"xdotool", "keydown", "shift"});
    EXPECT_NE(window::getAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(window::getAsyncKeyState(VK_LSHIFT) & 0x8000, 0);
    EXPECT_EQ(window::getAsyncKeyState(VK_RSHIFT), 0) << "left and right are told apart";
    run({"xdotool", "keyup", "shift"});
    EXPECT_EQ(window::getAsyncKeyState(VK_SHIFT), 0);
}

TEST_F(X11Windows, TheServersMonitorsAreTheMonitors) {
    EXPECT_EQ(window::getSystemMetrics(SM_CMONITORS), 1);
    window::MonitorInfo info;
    ASSERT_TRUE(window::getMonitorInfo(window::monitorFromPoint(Point{5, 5}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.monitor, (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(info.flags, MONITORINFOF_PRIMARY);
}

TEST_F(X11Windows, PopUpsBypassTheWindowManagerAndHoldThePointer) {
    Hwnd popup = make(WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, Rect{400, 400, 500, 450});
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(viewable(popup));
    EXPECT_NE(run({"xwininfo", "-id", xid(popup)}).find("Override Redirect State: yes"), std::string::npos);
    EXPECT_NE(prop(popup, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_POPUP_MENU"), std::string::npos);
    // A click far outside every window of ours still reaches the pop-up (a menu closes then).
    window::setCapture(popup);
    run({"xdotool", "mousemove", "1000", "900", "click", "1"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(popup, WM_LBUTTONDOWN); }));
    window::releaseCapture();
}

// ---- Controls, menus and message boxes driven by xdotool --------------------------------

// The visible pop-up of a class that was shown last (a sub-menu before its menu), or null.
Hwnd shownPopup(const char16_t* cls) {
    Hwnd w = window::findWindow(cls, nullptr);
    return w && window::isWindowVisible(w) ? w : nullptr;
}

// Waits on a driving thread (at most `ms`) until `done` holds.
template <typename F> bool waitFor(F done, int ms = 5000) {
    for (int waited = 0; waited <= ms; waited += 10) {
        if (done()) return true;
        thread::sleepMs(10);
    }
    return false;
}

// The middle of row `row` of a pop-up whose rows of `rowHeight` start `inset` pixels down.
std::vector<std::string> pointAtRow(const Rect& r, int32_t inset, int32_t rowHeight, int32_t row) {
    return {std::to_string(r.left + 20), std::to_string(r.top + inset + rowHeight * row + rowHeight / 2)};
}

// Ends what the driving left open (a failed step), so that the test thread's modal loop
// never waits for a user: Escape to the pop-up holding the keyboard, then a close request.
void endIfStillOpen(const char16_t* cls, const char16_t* title) {
    auto open = [&] {
        Hwnd w = window::findWindow(cls, title);
        return w && window::isWindowVisible(w) ? w : nullptr;
    };
    if (waitFor([&] { return !open(); }, 3000)) return;
    run({"xdotool", "key", "Escape"});
    if (waitFor([&] { return !open(); }, 1000)) return;
    if (Hwnd w = open()) (void)window::postMessage(w, WM_CLOSE, 0, 0); // a last resort: gone is as good
}

class X11Controls : public X11Windows {
  protected:
    void SetUp() override {
        X11Windows::SetUp();
        ASSERT_TRUE(controls::initCommonControls());
        // The pointer starts away from where the pop-ups open.
        run({"xdotool", "mousemove", "1200", "1000"});
        owner = make(WS_POPUP | WS_VISIBLE, 0, Rect{100, 100, 500, 400});
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(viewable(owner));
    }
    Hwnd owner = nullptr;
};

TEST_F(X11Controls, AComboListDropsDownAndAClickPicksAnItemOrClosesIt) {
    Hwnd combo = window::createWindowEx(0, WC_COMBOBOX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 20,
                                        160, 24, owner, 70, nullptr);
    ASSERT_NE(combo, nullptr);
    for (const char16_t* item : {u"Zero", u"One", u"Two", u"Three", u"Four"})
        window::sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(item));
    window::sendMessage(combo, CB_SETCURSEL, 0, 0);
    auto rowHeight = int32_t(window::sendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    struct Case {
        const char* name;
        int32_t row; // -1: a click on the bare screen
        int32_t selected;
    } cases[] = {{"a click on a row picks it", 3, 3}, {"a click outside keeps the selection", -1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> driven{false};
        std::string type, attributes;
        std::thread driver([&] {
            // On the arrow of the field, at (20, 20) in the window at (100, 100).
            run({"xdotool", "mousemove", "270", "132", "click", "1"});
            Hwnd list = nullptr;
            if (waitFor([&] { return (list = shownPopup(u"ComboLBox")) != nullptr; })) {
                type = prop(list, "_NET_WM_WINDOW_TYPE");
                attributes = run({"xwininfo", "-id", xid(list)});
                Rect r;
                window::getWindowRect(list, &r);
                auto at =
                    c.row >= 0 ? pointAtRow(r, 1, rowHeight, c.row) : std::vector<std::string>{"1000", "900"};
                run({"xdotool", "mousemove", at[0], at[1], "click", "1"});
            }
            endIfStillOpen(u"ComboLBox", nullptr);
            driven = true;
        });
        bool closed =
            pumpUntil([&] { return driven && !window::sendMessage(combo, CB_GETDROPPEDSTATE, 0, 0); }, 10000);
        driver.join();
        EXPECT_TRUE(closed);
        EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"), std::string::npos) << type;
        EXPECT_NE(attributes.find("Override Redirect State: yes"), std::string::npos) << attributes;
        EXPECT_EQ(window::sendMessage(combo, CB_GETCURSEL, 0, 0), c.selected);
        EXPECT_EQ(shownPopup(u"ComboLBox"), nullptr);
    }
}

TEST_F(X11Controls, APopUpMenuChoosesASubMenuItemByKeyboardAndByMouse) {
    controls::Hmenu sub = controls::createPopupMenu();
    controls::appendMenu(sub, MF_STRING, 21, u"Sub &A");
    controls::appendMenu(sub, MF_STRING, 22, u"Sub &B");
    controls::Hmenu menu = controls::createPopupMenu();
    controls::appendMenu(menu, MF_STRING, 11, u"&First");
    controls::appendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(sub), u"&Sub-menu");
    controls::appendMenu(menu, MF_STRING, 13, u"&Last");
    constexpr int32_t kRow = 22, kInset = 2; // the menu's rows, below its frame
    struct Case {
        const char* name;
        std::function<void(Hwnd menuWnd)> drive;
        int32_t chosen;
    } cases[] = {
        {"keyboard: down to the sub-menu, right into it, down, Return",
         [](Hwnd) {
             run({"xdotool", "key", "--delay", "60", "Down", "Down", "Right", "Down", "Return"});
         },
         22},
        {"mouse: hover the sub-menu, click its second row",
         [](Hwnd menuWnd) {
             Rect r;
             window::getWindowRect(menuWnd, &r);
             auto at = pointAtRow(r, kInset, kRow, 1);
             run({"xdotool", "mousemove", at[0], at[1]});
             Hwnd subWnd = nullptr;
             if (!waitFor([&] { return (subWnd = shownPopup(WC_POPUPMENU)) != menuWnd && subWnd; })) return;
             window::getWindowRect(subWnd, &r);
             at = pointAtRow(r, kInset, kRow, 1);
             run({"xdotool", "mousemove", at[0], at[1], "click", "1"});
         },
         22},
        {"Escape chooses nothing",
         [](Hwnd) {
             run({"xdotool", "key", "Escape"});
         },
         0},
        {"a click outside chooses nothing",
         [](Hwnd) {
             run({"xdotool", "mousemove", "1000", "900", "click", "1"});
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string type;
        std::thread driver([&] {
            Hwnd menuWnd = nullptr;
            if (!waitFor([&] { return (menuWnd = shownPopup(WC_POPUPMENU)) != nullptr; })) return;
            type = prop(menuWnd, "_NET_WM_WINDOW_TYPE");
            c.drive(menuWnd);
            endIfStillOpen(WC_POPUPMENU, nullptr);
        });
        int32_t chosen = controls::trackPopupMenu(menu, TPM_RETURNCMD, 200, 150, owner, nullptr);
        driver.join();
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_POPUP_MENU"), std::string::npos) << type;
        EXPECT_EQ(shownPopup(WC_POPUPMENU), nullptr);
        run({"xdotool", "mousemove", "1200", "1000"});
    }
    controls::destroyMenu(menu);
}

TEST_F(X11Controls, AMessageBoxAnswersReturnAndEscape) {
    struct Case {
        const char* key;
        int32_t answer;
    } cases[] = {{"Return", IDYES}, {"Escape", IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        bool ownerDisabled = false;
        std::thread driver([&] {
            Hwnd box = nullptr;
            if (waitFor([&] {
                    box = window::findWindow(nullptr, u"Question on X");
                    return box && window::isWindowVisible(box);
                })) {
                ownerDisabled = !window::isWindowEnabled(owner);
                // What a user types goes to the box (no window manager gives it the focus here).
                run({"xdotool", "windowfocus", "--sync", xid(box)});
                run({"xdotool", "key", c.key});
            }
            endIfStillOpen(nullptr, u"Question on X");
        });
        int32_t answer = controls::messageBox(owner, u"Go on with the next file?", u"Question on X",
                                              MB_YESNOCANCEL | MB_ICONQUESTION);
        driver.join();
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(ownerDisabled) << "the box is modal over its owner";
        EXPECT_TRUE(window::isWindowEnabled(owner));
    }
}

// The same windows under each window manager (openbox, icewm, fluxbox), which the fixture
// starts and stops.
class X11WithWindowManager : public X11Windows, public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        X11Windows::SetUp();
        bool managed = false;
        wm = kn::test::startWindowManager(server->name(), &managed, GetParam());
        ASSERT_TRUE(managed) << GetParam() << " did not start";
        ASSERT_TRUE(pumpUntil([] { return x11()->hasWindowManager(); })) << GetParam();
    }
    void TearDown() override {
        X11Windows::TearDown();
        kn::test::stopWindowManager(wm, GetParam());
    }
    std::string activeWindow() {
        std::string out = run({"xdotool", "getactivewindow"});
        unsigned long id = std::strtoul(out.c_str(), nullptr, 10);
        return hexId(id);
    }
    pid_t wm = 0;
};

TEST_P(X11WithWindowManager, ActivationMinimiseAndRestoreRoundTrip) {
    Hwnd a = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{100, 100, 400, 300}, u"A");
    Hwnd b = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, Rect{500, 100, 800, 300}, u"B");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(viewable(a) && viewable(b));
    // The window manager's frame is known.
    EXPECT_TRUE(pumpUntil([&] { return window::getFrameExtents(a).top > 0; }));

    window::setForegroundWindow(a);
    EXPECT_TRUE(pumpUntil([&] { return activeWindow() == xid(a); })) << activeWindow();
    window::setForegroundWindow(b);
    EXPECT_TRUE(pumpUntil([&] { return activeWindow() == xid(b); })) << activeWindow();

    // Minimised by the program: the window manager keeps an icon; restored from outside.
    window::showWindow(a, SW_MINIMIZE);
    EXPECT_TRUE(pumpUntil([&] { return prop(a, "WM_STATE").find("Iconic") != std::string::npos; }))
        << prop(a, "WM_STATE");
    run({"xdotool", "windowactivate", xid(a)});
    EXPECT_TRUE(pumpUntil([&] { return !window::isIconic(a); }));
    EXPECT_TRUE(window::isWindowVisible(a));

    // Minimised from outside: the program sees it; restored by the program.
    run({"xdotool", "windowminimize", xid(b)});
    EXPECT_TRUE(pumpUntil([&] { return window::isIconic(b); }));
    window::showWindow(b, SW_RESTORE);
    EXPECT_TRUE(pumpUntil([&] { return prop(b, "WM_STATE").find("Normal") != std::string::npos; }))
        << prop(b, "WM_STATE");

    // The window manager's close (Alt+F4 in openbox) is refused by a disabled window.
    window::setForegroundWindow(a);
    ASSERT_TRUE(pumpUntil([&] { return activeWindow() == xid(a); }));
    window::enableWindow(a, false);
    run({"xdotool", "key", "alt+F4"});
    EXPECT_FALSE(pumpUntil([&] { return sawMessage(a, WM_CLOSE); }, 500));
    window::enableWindow(a, true);
    run({"xdotool", "key", "alt+F4"});
    EXPECT_TRUE(pumpUntil([&] { return sawMessage(a, WM_CLOSE); }));

    // Moved by the window manager: the window follows.
    run({"xdotool", "windowmove", xid(b), "600", "400"});
    Rect r;
    EXPECT_TRUE(pumpUntil([&] { return window::getWindowRect(b, &r) && r.left != 500; })) << r.left;
}

// A press and release on a point that moves the window (its caption, or any free point with
// easy drag) without moving in between is a click: no window manager is left moving the
// window after the button is up. A drag past the drag distance moves it.
TEST_P(X11WithWindowManager, APlainClickOnAFreePointLeavesTheWindowInPlace) {
    Hwnd top = make(WS_POPUP | WS_VISIBLE, 0, Rect{200, 200, 500, 400});
    ASSERT_NE(top, nullptr);
    window::setWindowProc(top, &captionEverywhereProc);
    ASSERT_TRUE(viewable(top));
    Rect before{};
    ASSERT_TRUE(pumpUntil([&] { return window::getWindowRect(top, &before) && before.left == 200; }))
        << before.left;
    run({"xdotool", "mousemove", "300", "300", "click", "1"});
    ASSERT_TRUE(pumpUntil([&] { return sawMessage(top, WM_NCLBUTTONDOWN); }));
    run({"xdotool", "mousemove", "420", "360", "sleep", "0.1", "mousemove", "440", "380"});
    // The window manager reads the moves before a request sent after them: once it has
    // answered that one, a manager still moving the window would have moved it.
    window::setWindowPos(top, window::HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(pumpUntil([&] {
        return prop(top, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos;
    })) << GetParam()
        << " did not answer";
    Rect after{};
    window::getWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left) << GetParam() << " moved the window after a click";
    EXPECT_EQ(after.top, before.top) << GetParam();
    // A real drag (away from the click: a second press there would be a double click) moves
    // it by as much as the pointer went. The test's windows answer while
    // the user drags: a window manager takes a move only while the button is held.
    std::atomic<bool> dragged{false};
    std::thread user([&] {
        run({"xdotool", "mousemove", "260",       "260", "sleep",   "0.2",   "mousedown", "1",
             "sleep",   "0.2",       "mousemove", "290", "280",     "sleep", "0.2",       "mousemove",
             "320",     "300",       "sleep",     "0.3", "mouseup", "1"});
        dragged = true;
    });
    pumpUntil([&] { return dragged.load(); }, 10000);
    user.join();
    EXPECT_TRUE(pumpUntil([&] {
        return window::getWindowRect(top, &after) && after.left == before.left + 60 &&
               after.top == before.top + 40;
    })) << GetParam()
        << ": " << after.left << "," << after.top;
}

INSTANTIATE_TEST_SUITE_P(Managers, X11WithWindowManager, ::testing::ValuesIn(kn::test::windowManagers()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

namespace {

// The platform demo as a child on the test's server; its first lines tell where it is.
struct Demo {
    pid_t pid = 0;
    int out = -1;
    std::string text;

    bool start(const std::string& display) {
        const char* program = KN_PLAT_DEMO;
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::string env = "DISPLAY=" + display;
        pid = spawn({"env", env, "KINOPTIC_DISPLAY=x11", program, "/dev/null"}, fds[1]);
        close(fds[1]);
        out = fds[0];
        return readUntil("button 302");
    }
    // Reads its output until `what` has appeared (ten seconds at most).
    bool readUntil(const std::string& what) {
        char buf[1024];
        uint64_t end = thread::tickMs64() + 10000;
        while (text.find(what) == std::string::npos) {
            pollfd p{out, POLLIN, 0};
            if (thread::tickMs64() > end) return false;
            if (poll(&p, 1, 50) <= 0) continue;
            ssize_t n = read(out, buf, sizeof buf);
            if (n <= 0) return false;
            text.append(buf, size_t(n));
        }
        return true;
    }
    std::string window() const {
        size_t at = text.find("ready ");
        return at == std::string::npos ? std::string() : text.substr(at + 6, text.find(' ', at + 6) - at - 6);
    }
    ~Demo() {
        if (out >= 0) close(out);
        if (pid > 0 && waitChild(pid, 0) < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Pixels of a PNG, or empty.
std::vector<uint32_t> readPng(const std::string& path, int* w, int* h) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    std::vector<uint32_t> px;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        *w = cairo_image_surface_get_width(s);
        *h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        auto* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < *h; ++y)
            for (int x = 0; x < *w; ++x)
                px.push_back(reinterpret_cast<uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(s);
    return px;
}

} // namespace

TEST(X11Demo, LooksLikeItsHeadlessPictureAfterRealClicks) {
    std::string dir = KN_SCREENSHOTS;
    std::filesystem::create_directories(dir);
    // The headless run clicks the first button twice and the third once by itself.
    std::string headless = dir + "/plat_demo_headless.png";
    ASSERT_NE(run({"env", "KINOPTIC_DISPLAY=headless", KN_PLAT_DEMO, headless}).find("clicks: 2 0 1"),
              std::string::npos);
    Demo demo;
    ASSERT_TRUE(demo.start(server->name())) << demo.text;
    // The same clicks with the pointer of the X server (buttons at 120.., 420.. on y 600..650).
    run({"xdotool", "mousemove", "140", "620", "click", "1"});
    ASSERT_TRUE(demo.readUntil("click 300 1")) << demo.text;
    run({"xdotool", "mousemove", "145", "625", "click", "1"});
    ASSERT_TRUE(demo.readUntil("click 300 2")) << demo.text;
    run({"xdotool", "mousemove", "480", "625", "click", "1"});
    ASSERT_TRUE(demo.readUntil("click 302 1")) << demo.text;
    std::string shot = dir + "/plat_demo_x11.png";
    run({"import", "-window", demo.window(), shot});
    int w = 0, h = 0, hw = 0, hh = 0;
    auto x = readPng(shot, &w, &h);
    auto head = readPng(headless, &hw, &hh);
    ASSERT_EQ(w, 650);
    ASSERT_EQ(h, 600);
    ASSERT_EQ(hw, 670); // the headless picture has a margin of 10 pixels of desktop
    int differ = 0;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            differ += x[size_t(yy) * w + xx] != head[size_t(yy + 10) * hw + xx + 10];
    EXPECT_LT(differ, w * h / 100) << "pixels that differ: " << differ;
}

// The server going away ends the program through its usual path, at once and with status
// 1 (as X programs whose display broke do), every time: twenty times, under each window
// manager and without one. (A reader that made a round trip while holding the display's
// lock used to leave the end to a ten-second watchdog in about half the runs.)
TEST(X11Demo, EndsWithStatusOneWhenTheServerGoesAway) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kBoundMs = 3000; // the sanitizers slow the end down
#else
    constexpr int kBoundMs = 1000;
#endif
    std::vector<std::string> managers{""};
    managers.insert(managers.end(), kn::test::windowManagers().begin(), kn::test::windowManagers().end());
    int slowest = 0;
    for (int round = 0; round < 5; ++round) {
        for (const std::string& manager : managers) {
            const std::string what =
                (manager.empty() ? "no window manager" : manager) + ", round " + std::to_string(round + 1);
            pid_t server = 0;
            std::string name = kn::test::startXvfb(&server, "1280x1024x24");
            ASSERT_FALSE(name.empty()) << what;
            pid_t wm = 0;
            if (!manager.empty()) {
                bool managed = false;
                wm = kn::test::startWindowManager(name, &managed, manager);
                ASSERT_TRUE(managed) << what;
            }
            Demo demo;
            ASSERT_TRUE(demo.start(name)) << what << ": " << demo.text;
            // Ended as a system ends it; it takes its socket along, which the next round's
            // server needs free.
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            const uint64_t killed = thread::tickMs64();
            int status = waitChild(demo.pid, 15000);
            const int took = int(thread::tickMs64() - killed);
            demo.pid = 0;
            slowest = std::max(slowest, took);
            EXPECT_EQ(status, 1) << what << " (-1: still running after 15 seconds)";
            EXPECT_LE(took, kBoundMs) << what;
            kn::test::killChild(wm);
        }
    }
    std::printf("slowest end after the server went away: %d ms\n", slowest);
}
